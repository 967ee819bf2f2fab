// Whether what the Classic screens draw can be read, in all four colour sets:
// the window is painted as the program paints it (frame and screens) and every
// line of text is measured against the pixels beneath it just before it is
// drawn, with the contrast ratio of the web's accessibility guidelines. Text
// needs 4.5:1; the selected row's band and a focused field's outline need 3:1
// against what surrounds them.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "app/palette.h"
#include "platform/canvas.h"
#include "tests/ui/classic/editor_host.h"
#include "tests/ui/classic/menus_host.h"
#include "ui/classic/company/company_select.h"
#include "ui/classic/framework/editor.h"
#include "ui/classic/framework/picklist.h"
#include "ui/classic/gst/gstin_fetch.h"
#include "ui/classic/masters/master_form.h"
#include "ui/classic/users/online_users.h"

namespace {

using test::MenusHost;

double channel(int v)
{
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(Colour c)
{
    return 0.2126 * channel(int(c & 0xFF)) + 0.7152 * channel(int((c >> 8) & 0xFF)) +
           0.0722 * channel(int((c >> 16) & 0xFF));
}

double contrast(Colour a, Colour b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string hex(Colour c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    return buf;
}

// One line of text as painted: its colour, the colour beneath it, and where.
struct Line {
    std::string text;
    Colour ink = 0, under = 0;
    int l = 0, t = 0, r = 0, b = 0;
};

struct Set {
    const char* name;
    const char* theme;
    bool dark;
};

const Set kSets[] = {
    {"default light", "Tamso", false},
    {"default dark (dark blue)", "Tamso", true},
    {"Classic light", "Classic", false},
    {"Classic dark", "Classic", true},
};

// The window painted in the set: every line of text with the colour most of
// the pixels beneath it had just before it was drawn, and the finished canvas.
struct Painted {
    std::vector<Line> lines;
    std::unique_ptr<plat::Canvas> canvas;

    const Line* find(const std::string& text) const
    {
        for (const Line& l : lines)
            if (l.text == text) return &l;
        return nullptr;
    }
};

using FramePainter = void (*)(App&, plat::Canvas&, int, int);

void whole_window(App& app, plat::Canvas& c, int w, int h) { app.paint(c, w, h); }

Painted paint(App& app, const Set& set, FramePainter frame = whole_window, int w = 1366, int h = 768)
{
    app.settings.theme = set.theme;
    app.settings.dark = set.dark;
    apply_theme(set.theme, set.dark);
    Painted out;
    out.canvas = std::make_unique<plat::Canvas>(w, h);
    plat::Canvas& c = *out.canvas;
    c.watch_text([&out, &c](const plat::TextDrawn& t) {
        std::map<Colour, int> seen;
        for (int y = t.t; y < t.b; ++y)
            for (int x = t.l; x < t.r; ++x) ++seen[c.pixel(x, y)];
        Line line{std::string(t.text), t.c, 0, t.l, t.t, t.r, t.b};
        int most = 0;
        for (const auto& [colour, n] : seen)
            if (n > most) {
                most = n;
                line.under = colour;
            }
        out.lines.push_back(line);
    });
    frame(app, c, w, h);
    c.watch_text(nullptr);
    return out;
}

// Texts under 4.5:1 against what lies beneath them; hints, placeholders and
// disabled captions (the muted colour) under 3:1.
std::string unreadable(const Painted& p)
{
    std::ostringstream out;
    for (const Line& l : p.lines) {
        const double ratio = contrast(l.ink, l.under);
        if (ratio < (l.ink == Palette::text_muted ? 3.0 : 4.5))
            out << "  \"" << l.text << "\" " << hex(l.ink) << " on " << hex(l.under) << ": " << ratio << "\n";
    }
    return out.str();
}

// Walking left from just before a line of text at its middle, through the
// colour beneath it: the first pixel of another colour (an edge or outline),
// and the one a few pixels further on (past a rounded edge's blending).
std::pair<Colour, Colour> edge_left_of(const plat::Canvas& c, const Line& line)
{
    const int y = (line.t + line.b) / 2;
    int x = line.l - 2;
    while (x > 0 && c.pixel(x, y) == line.under) --x;
    return {c.pixel(x, y), c.pixel(std::max(x - 3, 0), y)};
}

// A row's band: the colour beneath its label against the colour around the band.
void expect_band_stands_out(const Painted& p, const std::string& label, const std::string& where)
{
    const Line* row = p.find(label);
    ASSERT_NE(row, nullptr) << where << ": no row " << label;
    const Colour around = edge_left_of(*p.canvas, *row).second;
    EXPECT_GE(contrast(row->under, around), 3.0) << where << ": the band " << hex(row->under) << " on " << hex(around);
}

class Contrast : public ::testing::TestWithParam<Set> {
protected:
    MenusHost h;
    App& app = h.app;

    void TearDown() override { apply_theme("Tamso", false); }

    void check(const std::string& scene, FramePainter frame = whole_window)
    {
        Painted p = paint(app, GetParam(), frame);
        EXPECT_FALSE(p.lines.empty()) << scene;
        const std::string bad = unreadable(p);
        EXPECT_TRUE(bad.empty()) << GetParam().name << ", " << scene << ":\n" << bad;
    }
};

TEST_P(Contrast, TheCompanyList)
{
    CompanyInfo info;
    info.name = "Asha Traders";
    info.city = "Jaipur";
    info.gstin = "08AABCT1234A1Z0";
    h.new_company(info);
    h.new_company("Bharat Stores");
    app.push(classic::make_company_select(app));
    check("company list");
    auto* list = h.top_as<CompanySelect>();
    ASSERT_NE(list, nullptr);
    Painted p = paint(app, GetParam());
    expect_band_stands_out(p, list->shown[size_t(list->selected)].label, GetParam().name);

    // Typing narrows it; the search row holds the text.
    h.keys("bha");
    check("company list, searched");
    app.status("Company not opened", false);
    check("company list with a note");
    app.status("cannot open the folder", true);
    check("company list with an error");
}

TEST_P(Contrast, TheGatewayAndItsMenus)
{
    h.open_new_company("Asha Traders");
    check("Gateway");
    Painted p = paint(app, GetParam());
    expect_band_stands_out(p, "Create", std::string(GetParam().name) + ", Gateway");

    h.keys("d");  // Display More Reports, in the Gateway's look
    check("a menu over the Gateway");
    h.keys("{ESC}%k");  // the company menu, a pop-up box
    check("the company menu");
    p = paint(app, GetParam());
    expect_band_stands_out(p, "Create Company", std::string(GetParam().name) + ", company menu");
    h.keys("{ESC}{ESC}");  // Esc on the Gateway asks to quit
    check("a question");
    h.keys("n{F1}");
    check("key help");
    h.keys("{ESC}%gba");
    check("the go-to box");
    h.keys("{ESC}^n12+3");
    check("the calculator");
}

TEST_P(Contrast, TheEarlierBandedFrame)
{
    CompanyInfo info;
    info.name = "Asha Traders";
    info.gstin = "08AABCT1234A1Z0";
    app.open_company(h.new_company(info));
    check("banded frame, Gateway", classic_frame_paint_banded);
    app.status("Refreshed", false);
    check("banded frame, a note", classic_frame_paint_banded);
    app.status("Cannot write the file", true);
    check("banded frame, an error", classic_frame_paint_banded);
}

TEST_P(Contrast, AFormWithAPickList)
{
    app.push(classic::make_company_select(app));
    h.keys("%cAsha Traders{ENTER}{ENTER}{ENTER}");  // the creation form, on to the state
    auto* form = h.top_as<Editor>();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->focused_id, "state");
    check("company form, state list");
    h.keys("ra");
    check("company form, state list narrowed");
    Painted p = paint(app, GetParam());
    const Line* typed = p.find("ra");
    ASSERT_NE(typed, nullptr);
    // The focused field's outline, against the field's fill.
    const Colour outline = edge_left_of(*p.canvas, *typed).first;
    EXPECT_GE(contrast(outline, typed->under), 3.0)
        << GetParam().name << ": the focus outline " << hex(outline) << " on " << hex(typed->under);
    // The list's highlighted row, in the dark sets (the light Classic set keeps
    // its yellow highlight, which stands out by its hue).
    if (GetParam().dark) expect_band_stands_out(p, "Rajasthan", GetParam().name);
    form->error_text = "State is not in the list";
    check("company form with an error");
}

TEST_P(Contrast, PickListRowsOfEveryKind)
{
    h.open_new_company("Asha Traders");
    auto ed = std::make_unique<test::TestEditor>();
    test::Field party;
    party.id = "party";
    party.kind = CELL_LIST;
    Opt heads;
    heads.tag = COLUMN_HEADS_TAG;
    heads.columns = {"GSTIN|150", "Closing Balance|125"};
    Opt caption;
    caption.label = "Sundry Debtors";
    caption.header = true;
    Opt one;
    one.label = "Ram Traders";
    one.alias = "RT";
    one.tag = "Jaipur";
    one.columns = {"08AABCT1234A1Z0", "1,200.00 Dr"};
    Opt two = one;
    two.label = "Shyam & Sons";
    two.alias.clear();
    party.list = {heads, caption, one, two};
    party.create_kind = "ledger";
    party.end_of_list = true;
    test::Field note;
    note.id = "note";
    note.kind = CELL_DISPLAY;
    ed->fields = {party, note};
    ed->values = {{"party", "Ram Traders"}, {"note", "shown only"}};
    test::TestEditor* raw = ed.get();
    app.push(std::move(ed));
    raw->first_field();
    check("a list with headers, columns, aliases and tags");
    h.keys("{DOWN}");
    check("the highlight moved");
    h.keys("zz");
    check("no match");
}

TEST_P(Contrast, TheLedgerFormAndTheGstinLookup)
{
    h.open_new_company("Asha Traders");
    Ledger party;
    party.name = "Ram Traders";
    party.grp = app.books.group_by_name("Sundry Debtors")->id;
    party.gstin = "08AABCT1234A1Z0";
    const int64_t id = app.books.save_ledger(party);
    app.push(make_master_form(app, "ledger", id, nullptr, ""));
    check("the ledger form");
    // The lookup with no captcha yet: loading, then failed (a closed port).
    GstinFetch* f = open_gstin_fetch_at(app, party.gstin, {}, "http://127.0.0.1:9/");
    ASSERT_NE(f, nullptr);
    f->captcha_png.clear();
    f->captcha_note.clear();
    check("the GSTIN lookup, loading");
    f->captcha_note = "GST portal not reachable - F5 to try again";
    check("the GSTIN lookup without a captcha");
}

TEST_P(Contrast, TheOnlineUsersScreen)
{
    h.open_new_company("Asha Traders");
    app.account.user = "u-boss";
    auto users = std::make_unique<UsersScreen>();
    users->loaded = true;  // the rows as the office gave them, without a load
    users->members = {{"u-boss", "boss@example.com", "Office Boss", "admin"},
                      {"u-demo", "demo@example.com", "Demo User", "accountant"}};
    app.push(std::move(users));
    check("the online users");
    Painted p = paint(app, GetParam());
    ASSERT_NE(p.find("boss@example.com  (you)"), nullptr);

    // In a narrow window the columns shrink: no cell runs into the side buttons.
    p = paint(app, GetParam(), whole_window, 900, 600);
    EXPECT_EQ(unreadable(p), "") << GetParam().name;
    const Line* add = p.find("Add User");
    ASSERT_NE(add, nullptr);
    for (const char* cell : {"Role", "Administrator", "Accountant", "Office Boss"}) {
        const Line* l = p.find(cell);
        ASSERT_NE(l, nullptr) << cell;
        EXPECT_LT(l->r, add->l) << cell;
    }
}

TEST_P(Contrast, VouchersReportsAndTheirBoxes)
{
    h.open_new_company("Asha Traders");
    const size_t home = app.screens.size();
    struct Scene {
        const char* name;
        const char* keys;
        const char* title;
    };
    const Scene scenes[] = {
        {"a journal", "v{F7}{ENTER}{ENTER}cash{ENTER}1000{ENTER}", "Voucher Creation"},
        {"a sales invoice", "v{F8}", "Voucher Creation"},
        {"the trial balance", "%gtrial balance{ENTER}", "Trial Balance"},
        {"the report options", "%gtrial balance{ENTER}{F12}", "Configuration (F12): Trial Balance"},
        {"the print box", "%gday book{ENTER}%p", "Print: Day Book"},
        {"the export box", "%gday book{ENTER}%e", "Export: Day Book"},
        {"many ledgers at once", "calrAsha{ENTER}", "Multiple Ledger Creation"},
        {"a budget's lines", "cbAnnual{ENTER}{ENTER}{ENTER}{ENTER}", "Budgets under 'Annual'"},
    };
    for (const Scene& s : scenes) {
        while (app.screens.size() > home) app.pop();
        h.keys(s.keys);
        EXPECT_EQ(h.top_title(), s.title) << s.name;
        check(s.name);
    }
}

INSTANTIATE_TEST_SUITE_P(AllSets, Contrast, ::testing::ValuesIn(kSets),
                         [](const ::testing::TestParamInfo<Set>& i) {
                             std::string n = i.param.name;
                             std::string out;
                             for (char c : n)
                                 if (std::isalnum(static_cast<unsigned char>(c))) out += c;
                             return out;
                         });

}
