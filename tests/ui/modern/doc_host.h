// The document form on an offscreen App over the Modern test company: open a
// document, put a party into the party field (its list is filled elsewhere),
// type into fields by key, and read the books with sqlite3.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/kit/modern_company.h"
#include "tests/kit/run_tool.h"
#include "tests/ui/modern/modern_host.h"
#include "ui/modern/entry/doc_form.h"

namespace test {

struct DocHost : ModernHost {
    kit::ModernMasters m;

    explicit DocHost(int w = 1366, int h = 768) : ModernHost(w, h) { m = kit::add_modern_masters(app().books); }

    mui::DocForm* doc() { return dynamic_cast<mui::DocForm*>(app().top()); }

    mui::DocForm* open(quick::Kind kind, int64_t voucher = 0)
    {
        mui::open_doc_form(app(), kind, voucher);
        paint();
        return doc();
    }

    // The party as a pick from its list would leave it, and the focus moved on.
    void pick_party(int64_t ledger)
    {
        mui::DocForm* d = doc();
        mui::Field* f = d->form.find("party");
        f->id = ledger;
        f->value = app().books.ledger_name(ledger);
        d->party_changed();
        d->form.focused = d->form.index_of("party");
        d->form.close_list();
        d->form.next_field(+1);
        paint();
    }

    // Focuses the field by key, types the text over it and commits it with Tab.
    void fill(const std::string& key, const std::string& text)
    {
        mui::DocForm* d = doc();
        d->form.focus_key(key);
        paint();
        type(text);
        press(VK_TAB);
    }

    std::string db_path()
    {
        for (const auto& e : std::filesystem::recursive_directory_iterator(app().settings.data_dir))
            if (e.path().filename() == "books.db") return e.path().string();
        return {};
    }

    // sqlite3's answer to the query, rows on lines, columns joined by "|".
    std::string sql(const std::string& query)
    {
        std::string out;
        EXPECT_EQ(kit::run_tool("sqlite3 '" + db_path() + "' \"" + query + "\"", &out), 0);
        return out;
    }

    std::string toast() { return doc() ? doc()->form.toast : std::string("<no form>"); }
};

}
