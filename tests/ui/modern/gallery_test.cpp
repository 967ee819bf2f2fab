// A gallery of the kit painted offscreen in both colour sets and at the
// largest and the smallest window: fields (one focused with its side list
// open, a drop-down open, a read-only one), the six button styles, pills, the
// toast and the view badge. The pictures are written as PNG files into
// TAMSO_GALLERY_DIR when it is set, to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/painter.h"
#include "platform/canvas.h"
#include "tests/ui/modern/modern_host.h"
#include "ui/modern/framework/fixed_lists.h"
#include "ui/modern/framework/kit.h"

namespace {

using mui::FK;

// A screen that puts one of each form widget at fixed places, so a single paint shows them
// together. The constructor fills the form with keyed fields, draw finds them again by the same
// keys, and shoot decides before painting whether a list is open or the form is in view mode. A
// key changed in the constructor must change in draw and in shoot too.
class Gallery : public mui::MScreen {
public:
    bool drop = false;

    Gallery()
    {
        title_text = "Gallery";
        // The returned pointer is for use before the next add, since a further push_back may move
        // the earlier fields.
        auto add = [this](FK kind, const char* key, const char* label, const char* value) {
            form.fields.push_back(mui::make_field(kind, key, label, value));
            return &form.fields.back();
        };
        add(FK::text, "name", "Name", "Mango Depot");
        add(FK::date, "date", "Date", "10-Jun-25");
        add(FK::number, "amount", "Amount", "1250.5")->align = 'r';
        add(FK::text, "note", "Note", "")->hint = "Anything to remember";
        add(FK::text, "pin", "Password", "secret")->masked = true;
        add(FK::text, "ro", "Read only", "Fixed")->read_only = true;
        auto* kind = add(FK::pick, "ptype", "Party type", "Finance company");
        kind->choices = [] { return mui::party_kind_choices(); };
        auto* party = add(FK::pick_or_text, "party", "Party", "");
        party->choices = [] {
            // Typing "ma" in shoot meets these texts in different places: at the start of a name
            // (Mango Depot), at the start of a later word (Hotel Mayur) and inside a word (Gamma).
            // Cash does not contain it.
            return mui::ChoiceList{{"Cash", "Cash-in-hand", 1, ""}, {"Mango Depot", "\xE2\x82\xB9 1,250.00 Dr", 2, ""},
                                   {"Hotel Mayur", "Sundry Debtors", 3, ""}, {"Gamma", "", 4, "Ma Stores"}};
        };
        party->create_label = "Create party";
        party->on_create = [](const std::string&) {};
        auto* mode = add(FK::pick, "mode", "Payment mode", "Cash");
        mode->side_list = false;
        mode->choices = [] { return mui::settlement_choices(); };
        form.toast = "Invalid date: 31-Feb";
    }

    void draw(Painter& p, const Rect& a) override
    {
        const int x0 = 24, y0 = a.top + 16;
        mui::card(p, x0, y0, 560, 300);
        const char* keys[] = {"name", "date", "amount", "note", "pin", "ro", "ptype", "party", "mode"};
        // Two columns 270 apart and rows 56 apart. The ninth field, i = 8, lands in the left
        // column at y0 + 236 and ends at y0 + 270, inside the card's height of 300. The bound 9
        // must match the number of keys.
        for (int i = 0; i < 9; ++i) form.labelled(p, keys[i], x0 + 16 + (i % 2) * 270, y0 + 12 + (i / 2) * 56, 250, 34);
        const char* labels[] = {"Save", "Outline", "Delete", "Cancel", "Received", "Remove"};
        for (int i = 0; i < 6; ++i)
            form.button(p, x0 + (i % 3) * 130, y0 + 320 + (i / 3) * 46, 120, 36, labels[i], i, [] {});
        int px = x0;
        const std::pair<const char*, mui::Tone> pills[] = {
            {"Paid", mui::Tone::green}, {"Partial", mui::Tone::amber}, {"Unpaid", mui::Tone::red}, {"Cancelled", mui::Tone::neutral}};
        for (auto [text, tone] : pills) px += mui::pill(p, px, y0 + 420, text, tone) + 10;
        form.link(p, x0, y0 + 452, 200, 24, "Show all bills", [] {});
        p.text(x0 + 220, y0 + 452, 200, 24, mui::money(-125000, true), mui::red(), kFontBodyBold, 'l');
        std::vector<mui::Col> cols = {{"Date", 90, 'l'}, {"Party", 0, 'l'}, {"Amount", 120, 'r'}};
        // Party is declared with width 0: the fixed 90 and 120 leave 210 of the 420 for it. This
        // has to run before table_head uses the columns.
        mui::fit_columns(cols, 420);
        p.fill(x0, y0 + 484, 420, 32, mui::table_head_bg());
        mui::table_head(p, x0, y0 + 484, cols);
        p.hline(x0, x0 + 420, y0 + 516, mui::grid_line());
    }
};

void shoot(const char* name, int w, int h, bool dark, bool view, bool drop)
{
    // The theme is set for the whole process, not for one host, so it is chosen before the host
    // exists and put back at the end for later tests.
    apply_theme("Default", dark);
    test::ModernHost host(w, h);
    auto* g = host.push(std::make_unique<Gallery>());
    if (view) {
        g->view_first("alter_vouchers");
    } else {
        // Focus alone is expected to open the drop-down of "mode", while "party" also gets typed
        // text before its list is checked.
        g->form.focus_key(drop ? "mode" : "party");
        if (!drop) host.type("ma");
        EXPECT_TRUE(g->form.list_open);
    }
    host.paint();
    if (const char* dir = std::getenv("TAMSO_GALLERY_DIR")) {
        EXPECT_TRUE(host.t.paint().save_png(std::string(dir) + "/" + name + ".png")) << name;
    }
    apply_theme("Default", false);
}

TEST(Gallery, PaintsInBothSetsAndSizes)
{
    shoot("light-1366", 1366, 768, false, false, false);
    shoot("dark-1366", 1366, 768, true, false, false);
    shoot("light-900", 900, 600, false, false, true);
    shoot("dark-900", 900, 600, true, false, true);
    shoot("dark-view", 1366, 768, true, true, false);
}

}
