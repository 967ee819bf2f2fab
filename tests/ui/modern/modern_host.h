// A Modern test screen on an offscreen App: a company opened from a new books
// file, its working date set to 10 June 2025, the Modern frame, and helpers to
// type texts key by key and to paint.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "app/app.h"
#include "core/company.h"
#include "tests/kit/app_kit.h"
#include "ui/modern/framework/mscreen.h"
#include "util/utf16.h"

namespace test {

struct ModernHost {
    kit::OffscreenApp t;

    explicit ModernHost(int w = 1366, int h = 768) : t(w, h)
    {
        App& a = t.app();
        a.settings.classic = false;
        CompanyInfo info;
        info.name = "Test Traders";
        info.books_from = 20250401;
        a.books.open(create_books(a.settings.data_dir, info, 0));
        a.company_open = true;
        a.books.today = 20250610;
        a.from = 20250401;
        a.to = 20260331;
    }

    App& app() { return t.app(); }

    template <class S>
    S* push(std::unique_ptr<S> s)
    {
        S* raw = s.get();
        app().push(std::move(s));
        paint();
        return raw;
    }

    void paint() { t.paint(); }

    // Every UTF-16 unit of the text as a typed character, then a paint.
    void type(std::string_view utf8)
    {
        for (char16_t c : utf8_to_u16(utf8)) {
            Key k;
            k.ch = c;
            app().dispatch_key(k);
        }
        paint();
    }

    void press(int32_t vk, bool shift = false, bool ctrl = false, bool alt = false)
    {
        Key k;
        k.vk = vk;
        k.shift = shift;
        k.ctrl = ctrl;
        k.alt = alt;
        app().dispatch_key(k);
        paint();
    }
};

}
