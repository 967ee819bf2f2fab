// The go-to box: its field and list by mode, its keys, what a chosen name
// opens, and its own drawing (shared by the pickers).
#include "ui/classic/framework/goto_box.h"

#include <algorithm>

#include "app/app.h"
#include "app/painter.h"
#include "core/books.h"
#include "core/voucher.h"
#include "ui/classic/framework/form_editor.h"
#include "reports/catalogue.h"
#include "reports/gst_reports.h"
#include "reports/report.h"
#include "ui/classic/company/company_form.h"
#include "ui/classic/company/features_form.h"
#include "ui/classic/framework/picklist.h"
#include "ui/classic/reports/report_screen.h"
#include "ui/classic/vouchers/voucher_screen.h"
#include "ui/classic/masters/master_form.h"
#include "util/utf16.h"
#include "ui/classic/menus/master_lists.h"

namespace {

// Only Ctrl and Alt are tested, so any other modifier held with Enter or Esc does not stop
// GoTo::key from acting.
bool plain(const Key& k) { return !k.ctrl && !k.alt; }

// Decides both is_popup and the geometry in paint, so the two cannot disagree. A mode not named
// here, such as "voucher" or "pick", is a pop-up at the right edge.
bool full_page(const std::string& mode)
{
    return mode == "goto" || mode == "create" || mode == "alter" || mode == "display";
}

Opt row(const std::string& label, const std::string& tag = {})
{
    Opt o;
    o.label = label;
    o.tag = tag;
    return o;
}

Opt header(const std::string& label)
{
    Opt o;
    o.label = label;
    o.header = true;
    return o;
}

// The account books that ask for one record first: title, kind to pick, picker title, report.
struct AccountBook {
    const char* title;
    // Shown at the right of the row in the box, to tell that a choice of record follows.
    const char* tag;
    const char* kind;
    const char* pick_title;
    // The query kind opened with the picked id. It can differ from the kind picked: "Ledger
    // Outstanding" picks a "ledger" but opens "receivable".
    const char* report;
};

const AccountBook kAccountBooks[] = {
    {"Ledger Vouchers", "pick ledger", "ledger", "Select Ledger", "ledger"},
    {"Group Summary", "pick group", "group", "Select Group", "group"},
    {"Stock Item Vouchers", "pick item", "item", "Select Stock Item", "item"},
    {"Ledger Outstanding", "pick ledger", "ledger", "Select Ledger", "receivable"},
    {"Budget Variance", "pick budget", "budget", "Select Budget", "budget"},
    {"Pay Slip", "pick employee", "employee", "Select Employee", "payslip"},
    {"Cost Centre Breakup", "pick cost centre", "cc", "Select Cost Centre", "cc"},
};

// Catalogue reports pass id 0; account books pass the id of the record just picked.
void open_report(App& app, const std::string& kind, const std::string& vtype, int64_t id)
{
    RQuery q;
    q.kind = kind;
    q.vtype = vtype;
    q.id = id;
    q.from = app.from;
    q.to = app.to;
    // Called once the app's period is in the query; called earlier, any dates it set would be
    // overwritten.
    open_on_return_period(q, app.books, app.entry_date());
    app.push(make_report_screen(app, q));
}

bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

}

std::string GoTo::title() const
{
    if (mode == "goto") return "Go To";
    if (mode == "voucher") return "Change Voucher Type";
    if (mode == "display") return "Display More Reports";
    if (mode == "create") return "Master Creation";
    if (mode == "alter") return "Master Alteration";
    return "Select";
}

bool GoTo::is_popup() const { return !full_page(mode); }

// The cell's get and set work straight on `choice` through `this`, so key() finds the committed
// name there and the cell must not outlive the box.
Cell GoTo::field(const std::string& label, std::function<std::vector<Opt>()> list, const std::string& list_title)
{
    Cell c;
    c.id = "v";
    c.kind = CELL_LIST;
    c.chooser = true;
    c.label = label;
    c.label_x = 60;
    c.value_x = 240;
    c.y = 44;
    c.width = 300;
    c.align = 'l';
    c.focusable = true;
    c.get = [this] { return choice; };
    c.set = [this](const std::string& v) { choice = v; };
    c.list = std::move(list);
    c.list_title = list_title;
    return c;
}

void GoTo::layout(std::vector<Cell>& out)
{
    std::string list_title = "List of Reports";
    if (mode == "voucher") list_title = "List of Voucher Types";
    if (mode == "create" || mode == "alter") list_title = "List of Masters";
    out.push_back(field(title(), [this] { return box_list(); }, list_title));
}

// The labels double as commands: go() finds what to open by comparing their exact text, so a label
// changed here must be changed there too.
std::vector<Opt> GoTo::box_list()
{
    std::vector<Opt> rows;
    if (mode == "voucher") {
        if (!app) return rows;
        const Books& b = app->books;
        // The outer loop sets the order: types of one base stand together, in the order of the
        // books. An inactive type, or one whose base is not in voucher_bases(), gets no row. The
        // tag names the base only where it differs: a type "Cash Sale" of base "Sales" is tagged
        // "Sales", the type "Sales" itself is not.
        for (const std::string& base : voucher_bases())
            for (const VoucherType& t : b.vtypes)
                if (t.active && t.base == base) rows.push_back(row(t.name, t.base != t.name ? t.base : std::string()));
        return rows;
    }
    if (mode == "create" || mode == "alter") {
        const auto& kinds = master_kinds();
        for (size_t i = 0; i < kinds.size(); ++i) {
            // The headings go by position in master_kinds(): 0 to 4 accounting, 5 to 9 inventory,
            // 10 onward payroll. A kind inserted or moved there needs these numbers adjusted.
            if (i == 0) rows.push_back(header("Accounting Masters"));
            if (i == 5) rows.push_back(header("Inventory Masters"));
            if (i == 10) rows.push_back(header("Payroll Masters"));
            rows.push_back(row(kinds[i].caption));
        }
        return rows;
    }
    std::string section;
    bool first = true;
    for (const ReportEntry& e : report_catalogue()) {
        // A heading is added whenever the section changes, so entries of one section must be
        // adjacent or its heading repeats. `first` gives the first entry a heading even if its
        // section is empty.
        if (first || e.section != section) rows.push_back(header(e.section));
        first = false;
        section = e.section;
        rows.push_back(row(e.title));
    }
    rows.push_back(header("Account Books"));
    for (const AccountBook& a : kAccountBooks) rows.push_back(row(a.title, a.tag));
    // "display" ends here with reports and account books; the command rows below belong to "goto"
    // alone.
    if (mode != "goto") return rows;

    rows.push_back(header("Vouchers"));
    if (app)
        for (const VoucherType& t : app->books.vtypes)
            if (t.active) rows.push_back(row("Create Voucher: " + t.name));
    rows.push_back(header("Masters"));
    // Both prefixes, with the colon and space, must match the strings go() strips off.
    for (const MasterKind& k : master_kinds()) {
        rows.push_back(row("Create Master: " + k.caption));
        rows.push_back(row("Alter Master: " + k.caption));
    }
    rows.push_back(header("Company"));
    rows.push_back(row("Alter Company"));
    rows.push_back(row("Features (F11)"));
    rows.push_back(row("Backup Company"));
    return rows;
}

// Handles plain Esc and Enter itself, because Enter here closes the box and opens the choice;
// other keys go to the Editor for typing and moving through the list.
bool GoTo::key(const Key& k)
{
    if (k.ch == 0 && k.vk == VK_ESCAPE && plain(k)) {
        app->pop();
        return true;
    }
    if (k.ch == 0 && k.vk == VK_RETURN && plain(k)) {
        // commit works on the focused cell, so one is focused first in case Enter comes before
        // anything has set the focus.
        if (!focused_cell()) first_field();
        // A refused commit leaves the box open, and the key still counts as handled.
        if (!commit(false)) return true;
        // The mode, name and app are copied out before the pop, because this box may no longer
        // exist after it. go() is static for the same reason.
        const std::string m = mode, name = choice;
        App* a = app;
        a->pop();
        go(*a, m, name);
        return true;
    }
    return Editor::key(k);
}

// Tries the name in a fixed order: the voucher and master modes first, then report titles, account
// books, and last the prefixed and fixed commands. The first match wins, so an account book titled
// like a report would never be reached. A name that matches nothing opens nothing.
void GoTo::go(App& app, const std::string& mode, const std::string& name)
{
    if (name.empty()) return;
    if (mode == "voucher") {
        app.push(make_voucher_screen(app, name, 0));
        return;
    }
    if (mode == "create" || mode == "alter") {
        // Masters are found by caption, the text the list shows, but opened by key.
        for (const MasterKind& k : master_kinds())
            if (k.caption == name) {
                if (mode == "create")
                    app.push(make_master_form(app, k.key, 0, nullptr, ""));
                else
                    open_alter_list(app, k.key);
                return;
            }
        return;
    }
    for (const ReportEntry& e : report_catalogue())
        if (e.title == name) {
            // A register needs only its voucher type and has its own opener; other kinds are
            // opened over the app's period.
            if (e.kind == "register")
                open_register(app, e.vtype);
            else
                open_report(app, e.kind, e.vtype, 0);
            return;
        }
    for (const AccountBook& book : kAccountBooks)
        if (name == book.title) {
            // The callback may run after go() has returned, so it holds the app's address and its
            // own copy of the report name, not the reference parameter or the local.
            App* a = &app;
            const std::string report = book.report;
            open_pick(app, book.kind, book.pick_title, [a, report](int64_t id) { open_report(*a, report, "", id); });
            return;
        }
    static const std::string create_voucher = "Create Voucher: ", create_master = "Create Master: ",
                             alter_master = "Alter Master: ";
    // "Create Voucher: Payment" loses its 16-character prefix and opens a voucher of type
    // "Payment".
    if (starts_with(name, create_voucher)) {
        app.push(make_voucher_screen(app, name.substr(create_voucher.size()), 0));
    } else if (starts_with(name, create_master)) {
        // Goes through the "create" branch above to share its caption lookup. That branch always
        // returns, so the recursion is one level deep.
        go(app, "create", name.substr(create_master.size()));
    } else if (starts_with(name, alter_master)) {
        go(app, "alter", name.substr(alter_master.size()));
    } else if (name == "Alter Company") {
        app.push(make_company_form(app, true));
    } else if (name == "Features (F11)") {
        app.push(make_features(app));
    } else if (name == "Backup Company") {
        backup_company(app);
    }
}

void GoTo::paint(Painter& p, const Rect& r)
{
    body = r;
    // The first paint can come before any layout; focusing the first field gives list_rows() a
    // field to work from.
    if (cells.empty()) first_field();
    const int W = r.width(), H = r.height();
    int w, x, y, h;
    if (full_page(mode)) {
        p.fill(r.left, r.top, W, H, Palette::page);
        // With W = 1000 the page panel is 560 wide and starts 220 from the left; a pop-up would be
        // 440 wide, ending 8 short of the right edge.
        w = std::min(W - 40, 560);
        x = r.left + (W - w) / 2;
        y = r.top + 24;
        h = H - 48;
    } else {
        w = std::min(W - 40, 440);
        x = r.right - w - 8;
        y = r.top + 8;
        h = H - 16;
    }
    p.fill(x + 3, y + 3, w, h, Palette::shadow);
    p.fill(x, y, w, h, Palette::panel);
    p.frame(x, y, w, h, Palette::accent);
    p.fill(x, y, w, 30, Palette::accent);
    p.text(x, y, w, 30, title(), Palette::on_accent, kFontBodyBold, 'c');
    p.text(x + 18, y + 40, w - 36, 18, mode == "goto" ? "Type a report, voucher or master name" : "Type to search",
           Palette::text_secondary, kFontSmall, 'l');

    const std::string typed = u16_to_utf8(edit);
    p.fill(x + 18, y + 60, w - 36, 26, Palette::editing);
    p.hline(x + 18, x + w - 18, y + 85, Palette::cursor);
    p.text(x + 26, y + 60, w - 52, 26, typed, Palette::text, kFontBody, 'l');
    // The caret follows the typed text but stops at w - 60, so a long entry cannot push it out of
    // the input strip.
    p.fill(x + 27 + std::min(p.text_width(typed, kFontBody), w - 60), y + 65, 1, 16, Palette::text);

    const std::vector<Opt> rows = list_rows();
    const int n = int(rows.size());
    // Of the height, 96 lies above the rows and 8 below. A panel 600 high fits 496 / 24 = 20 rows;
    // a very low one still counts one, so the scrolling below never works with zero or fewer.
    const int fit = h - 104 >= 48 ? (h - 104) / 24 : 1;
    // Scrolls just enough to keep the highlight in view. With 20 rows fitting, top 0 and highlight
    // 25, the top becomes 6 and the highlighted row is the last shown.
    if (list_highlight < list_top) list_top = list_highlight;
    if (list_highlight >= list_top + fit) list_top = list_highlight - fit + 1;
    list_top = std::max(0, list_top);
    // Tells the Editor where the rows are. The offset 96, the row height 24 and the count must
    // agree with the loop below.
    list_drawn_at(Rect{x, y, x + w, y + h}, 96, std::max(std::min(fit, n - list_top), 0), 24);

    int ry = y + 96;
    for (int i = list_top; i < n && i < list_top + fit; ++i, ry += 24) {
        const Opt& o = rows[size_t(i)];
        const bool lit = i == list_highlight;
        if (o.header) {
            p.text(x + 18, ry + 4, w - 36, 16, o.label, lit ? Palette::accent_hover : Palette::accent_border,
                   kFontSmallBold, 'l');
            const int from = x + 26 + p.text_width(o.label, kFontSmallBold);
            if (from < x + w - 18) p.hline(from, x + w - 18, ry + 15, Palette::border);
            continue;
        }
        if (lit) p.fill(x + 8, ry + 1, w - 16, 22, Palette::selection);
        const Colour ink = lit ? Palette::selection_text : Palette::text;
        const Colour side = lit ? Palette::selection_text_secondary : Palette::text_secondary;
        if (is_create_row(o)) {
            p.text(x + 40, ry, w - 60, 24, "Create  (Alt+C)", lit ? ink : Palette::accent_hover, kFontSmallBold, 'l');
        } else if (is_end_row(o)) {
            p.text(x + 40, ry, w - 60, 24, "End of List", side, kFontItalic, 'l');
        } else {
            // The tag takes its width plus 8, at most 180, off the label's room: a tag 60 wide
            // reserves 68, one 300 wide reserves 180.
            const int s = o.tag.empty() ? 0 : std::min(p.text_width(o.tag, kFontSmall) + 8, 180);
            p.text(x + 40, ry, w - 60 - s, 24, o.label, ink, kFontBody, 'l');
            if (!o.alias.empty()) {
                const int ax = x + 46 + p.text_width(o.label, kFontBody);
                // The alias is drawn only if more than 30 pixels remain between the label and the
                // tag.
                if (ax < x + w - s - 60)
                    p.text(ax, ry, x + w - s - 30 - ax, 24, "(" + o.alias + ")", side, kFontSmall, 'l');
            }
            if (s > 0) p.text(x + w - s - 18, ry, s, 24, o.tag, side, kFontSmall, 'r');
        }
    }
    if (n == 0) p.text(x + 40, y + 96, w - 60, 24, "(no match)", Palette::text_muted, kFontItalic, 'l');
    if (n > fit)
        p.text(x + 18, y + h - 22, w - 36, 18, std::to_string(list_highlight + 1) + " / " + std::to_string(n),
               Palette::text_muted, kFontSmall, 'r');

    if (!error_text.empty()) {
        // A full page has a free band under its panel for the message. A pop-up almost fills the
        // height, so there the message replaces the hint line above the input.
        if (full_page(mode)) {
            p.text(x + 18, y + h + 8, w - 36, 20, error_text, Palette::error, kFontBodyBold, 'l');
        } else {
            p.fill(x + 18, y + 40, w - 36, 18, Palette::panel);
            p.text(x + 18, y + 40, w - 36, 18, error_text, Palette::error, kFontSmallBold, 'l');
        }
    }
}
