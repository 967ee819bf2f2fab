// A headless App for the tests of the menus, the Gateway, the company list
// and the other Classic screens: its program folder is a temporary folder
// (settings file, Data/), the PC's clock is fixed on 15-Apr-26, keys are
// given as key scripts and screens are painted on an offscreen canvas.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/confirm_box.h"
#include "app/painter.h"
#include "core/books.h"
#include "platform/canvas.h"
#include "tests/kit/recording_screens.h"
#include "tests/kit/tempdir.h"
#include "ui/classic/classic_screens.h"

namespace test {

// The Classic screens, with plain recorded screens in place of the Modern ones.
class ClassicOnly : public ClassicScreens {
public:
    std::unique_ptr<Screen> open_section(App&, const std::string& section) override
    {
        return std::make_unique<kit::RecordedScreen>(section, true, section == "home");
    }
    bool modern_vkey(App&, const Key&) override { return false; }
    bool icon(Painter&, int, int, int, char16_t, Colour) override { return false; }
};

class MenusHost {
public:
    static constexpr int kToday = 20260415;

    MenusHost();
    ~MenusHost();
    MenusHost(const MenusHost&) = delete;
    MenusHost& operator=(const MenusHost&) = delete;

    App app;
    kit::TempDir dir;

    void keys(const std::string& script);
    void key(const Key& k) { app.dispatch_key(k); }
    // The top screen's title; a question box (titled "Confirm") by its question.
    std::string top_title() const
    {
        if (auto* q = dynamic_cast<ConfirmBox*>(app.top())) return q->question;
        return app.top() ? app.top()->title() : std::string();
    }
    template <class T> T* top_as() const { return dynamic_cast<T*>(app.top()); }

    // Creates a company in the data folder; returns its books.db path.
    std::string new_company(CompanyInfo info);
    std::string new_company(const std::string& name);
    // Creates a company and opens it the way the company list does (the Gateway on top).
    void open_new_company(const std::string& name = "Test Traders");

    // Paints one screen into a canvas of w by h (units = pixels).
    void paint(Screen& s, int w = 1366, int h = 690);
    // Paints the whole window (frame and stack).
    void paint_window(int w = 1366, int h = 768);
};

// Typed-key helpers.
Key ch(char16_t c);
Key vk(int32_t code, bool ctrl = false, bool alt = false, bool shift = false);

// The labels of menu rows.
template <class Rows> std::vector<std::string> labels(const Rows& rows)
{
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.label);
    return out;
}

}
