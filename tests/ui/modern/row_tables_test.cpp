// The Modern forms whose tables show a part of their rows: the item rows of a
// document, the serial numbers of a row, the bills of a receipt and the lines
// of a journal. Every row is in the Tab / Enter order whether it is shown or
// not, the row with the caret is painted, and the wheel over a table scrolls it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/voucher_io.h"
#include "tests/kit/vouchers.h"
#include "tests/ui/modern/entry_host.h"
#include "tests/ui/modern/picture_checks.h"
#include "ui/modern/entry/doc_form.h"
#include "ui/modern/entry/journal_form.h"
#include "ui/modern/entry/serial_form.h"

namespace {

using test::EntryHost;

mui::MScreen* top(EntryHost& h) { return dynamic_cast<mui::MScreen*>(h.app().top()); }

// A sale of Plain to P One in `lines` rows, open for editing.
mui::MScreen* sale_of(EntryHost& h, int lines, std::vector<std::string>& order)
{
    quick::Doc d;
    d.kind = quick::Kind::Sale;
    d.party = h.p_one;
    d.date = 20250601;
    for (int i = 1; i <= lines; ++i) d.rows.push_back({.item = h.plain, .qty = static_cast<double>(i), .rate = 10});
    mui::open_doc_form(h.app(), quick::Kind::Sale, quick::save_doc(h.books(), d));
    h.paint();
    h.type("e");
    // Item, quantity and price of each row, then the blank row that ends the list.
    for (int n = 0; n < lines; ++n)
        for (const char* prefix : {"i", "q", "p"}) order.push_back(mui::row_key(prefix, n));
    order.push_back(mui::row_key("i", lines));
    return top(h);
}

// A sale of Plain to P One paid in `ways` cash lines, open for editing.
mui::MScreen* payments_of(EntryHost& h, int ways, std::vector<std::string>& order)
{
    quick::Doc d;
    d.kind = quick::Kind::Sale;
    d.party = h.p_one;
    d.date = 20250601;
    d.rows.push_back({.item = h.plain, .qty = 1, .rate = 1000});
    for (int i = 0; i < ways; ++i) d.payments.push_back({.mode = "Cash", .account = h.cash, .ref = "R" + std::to_string(i), .amount = 10000});
    mui::open_doc_form(h.app(), quick::Kind::Sale, quick::save_doc(h.books(), d));
    h.paint();
    h.type("e");
    // Way, account, reference and amount of each line, then the blank way that ends them.
    for (int n = 0; n < ways; ++n)
        for (const char* prefix : {"pm", "pl", "pr", "pa"}) order.push_back(mui::row_key(prefix, n));
    order.push_back(mui::row_key("pm", ways));
    return top(h);
}

mui::MScreen* serials_of(EntryHost& h, int pieces, std::vector<std::string>& order)
{
    h.app().push(std::make_unique<mui::SerialForm>(h.app(), h.plain, pieces, "", false, nullptr));
    h.paint();
    for (int i = 0; i < pieces; ++i) order.push_back(mui::row_key("s", i));
    return top(h);
}

mui::MScreen* bills_of(EntryHost& h, int bills, std::vector<std::string>& order)
{
    for (int i = 1; i <= bills; ++i) h.doc(h.p_one, 100, std::to_string(i));
    mui::MoneyForm* f = h.money("in", 0, h.p_one);
    for (const quick::OpenBill& b : f->bills) order.push_back("al_" + b.name);
    return f;
}

// A stored journal of `lines` expense lines against Cash, open for editing.
mui::MScreen* journal_of(EntryHost& h, int lines, std::vector<std::string>& order)
{
    Books& b = h.books();
    std::vector<Entry> entries;
    for (int i = 1; i <= lines; ++i) entries.push_back(kit::line_of(h.ledger("Expense " + std::to_string(i), "Indirect Expenses"), 10000));
    entries.push_back(kit::line_of(h.cash, -10000 * lines));
    Voucher v = kit::voucher(b, "Journal", 20250605, entries);
    const int64_t id = save_voucher(b, v);
    mui::open_journal(h.app(), false, id);
    h.paint();
    h.type("e");
    for (int n = 0; n <= lines; ++n)
        for (const char* prefix : {"l", "dr", "cr"}) order.push_back(mui::row_key(prefix, n));
    order.push_back(mui::row_key("l", lines + 1));
    return top(h);
}

struct RowCase {
    const char* id;
    std::function<mui::MScreen*(EntryHost&, std::vector<std::string>&)> open;
    int widest = 1366; // the widest window whose table cannot show them all
};

const RowCase kCases[] = {
    {"item rows", [](EntryHost& h, std::vector<std::string>& o) { return sale_of(h, 12, o); }},
    {"serial numbers", [](EntryHost& h, std::vector<std::string>& o) { return serials_of(h, 40, o); }},
    {"bills of a receipt", [](EntryHost& h, std::vector<std::string>& o) { return bills_of(h, 9, o); }},
    {"journal lines", [](EntryHost& h, std::vector<std::string>& o) { return journal_of(h, 14, o); }},
    {"payment lines", [](EntryHost& h, std::vector<std::string>& o) { return payments_of(h, 4, o); }, 900},
};

struct Size {
    int w, h;
};
const Size kSizes[] = {{1366, 768}, {1024, 768}, {900, 600}};

// The first of the keys painted in the last paint (-1: none).
int first_painted(mui::Form& form, const std::vector<std::string>& keys)
{
    for (size_t i = 0; i < keys.size(); ++i)
        if (const mui::Field* f = form.find(keys[i]); f && f->drawn) return static_cast<int>(i);
    return -1;
}

TEST(RowTables, TabAndEnterReachEveryRowAndTheRowWithTheCaretIsPainted)
{
    for (const Size& size : kSizes)
        for (const RowCase& c : kCases) {
            if (size.w > c.widest) continue;
            SCOPED_TRACE(std::string(c.id) + " at " + std::to_string(size.w) + "x" + std::to_string(size.h));
            EntryHost h(size.w, size.h);
            std::vector<std::string> order;
            mui::MScreen* s = c.open(h, order);
            ASSERT_NE(s, nullptr);
            int hidden = 0;
            for (const std::string& key : order) hidden += s->form.find(key) && !s->form.find(key)->drawn;
            EXPECT_GT(hidden, 0) << "the table shows all its rows: the case shows nothing";

            s->form.focus_key(order[0]);
            h.paint();
            for (size_t i = 1; i < order.size(); ++i) {
                h.press(i % 2 ? VK_TAB : VK_RETURN);
                const mui::Field* f = s->form.focused_field();
                ASSERT_NE(f, nullptr) << "after " << order[i - 1];
                ASSERT_EQ(f->key, order[i]);
                EXPECT_TRUE(f->drawn) << f->key << " has the caret but is not on the screen";
                if (i == order.size() / 2) // a picture half way, when TAMSO_GALLERY_DIR asks for them
                    test::paint_and_cuts(h, std::string("rows-") + c.id + "-" + std::to_string(size.w) + "x" + std::to_string(size.h));
            }
        }
}

TEST(RowTables, TheWheelOverATableScrollsItsRows)
{
    for (const RowCase& c : kCases) {
        SCOPED_TRACE(c.id);
        EntryHost h(900, 600);
        std::vector<std::string> order;
        mui::MScreen* s = c.open(h, order);
        s->form.focus_key(order.back());
        h.paint();
        const int at_end = first_painted(s->form, order);
        ASSERT_GT(at_end, 0);
        ASSERT_EQ(s->form.wheel_areas.size(), 1u);
        const mui::WheelArea a = s->form.wheel_areas[0];
        App& app = h.app();
        // The pointer over the table, in window units, and the wheel turned up by a notch.
        app.mouse_move(app.sidebar_w + app.screen_x + (a.left + a.right) / 2, (a.top + a.bottom) / 2);
        app.wheel(120);
        h.paint();
        const int up = first_painted(s->form, order);
        EXPECT_LT(up, at_end);
        EXPECT_EQ(s->form.focused_field()->key, order.back()); // the wheel moves no caret
        for (int i = 0; i < 40; ++i) app.wheel(120);
        h.paint();
        EXPECT_EQ(first_painted(s->form, order), 0);
        app.wheel(-120);
        h.paint();
        EXPECT_GT(first_painted(s->form, order), 0);
        // A key brings the row with the caret back into view.
        h.press(VK_LEFT);
        EXPECT_EQ(s->form.focused_field()->key, order.back());
        EXPECT_TRUE(s->form.focused_field()->drawn);
    }
}

}
