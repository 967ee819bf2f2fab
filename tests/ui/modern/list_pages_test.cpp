// The document lists read by the page: every window of rows, scrolled to anywhere and to
// the end, equals the same rows of a full read of the period, and the tiles equal the sums
// of the full read, with and without a search. Home painted after a sale is saved shows
// the figures of a Home built afresh on a new connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "core/save_masters.h"
#include "core/voucher_io.h"
#include "quick/doc_save.h"
#include "quick/documents.h"
#include "quick/extras.h"
#include "quick/lists.h"
#include "quick/open_bills.h"
#include "tests/app/shell_kit.h"
#include "tests/kit/program.h"
#include "tests/kit/vouchers.h"
#include "tests/ui/modern/modern_host.h"
#include "ui/modern/cash/cash_bank.h"
#include "ui/modern/entry/doc_form.h"
#include "ui/modern/home/home.h"
#include "ui/modern/home/sections.h"
#include "ui/modern/lists/periods.h"
#include "ui/modern/lists/txn_list.h"
#include "util/money.h"
#include "util/text.h"

namespace {

constexpr int kRowH = 38;

struct Books60 {
    test::ModernHost host;
    ::Books& b = host.app().books;
    int64_t sales = 0, purchase = 0, cash = 0;
    std::vector<int64_t> parties;

    Books60()
    {
        sales = b.ledger_by_name("Sales")->id;
        purchase = b.ledger_by_name("Purchase")->id;
        cash = b.ledger_by_name("Cash")->id;
        for (int i = 0; i < 7; ++i) {
            Ledger l;
            l.name = (i % 2 ? "Ravi " : "Mohan ") + std::to_string(i);
            l.grp = b.group_by_name(i < 5 ? "Sundry Debtors" : "Sundry Creditors")->id;
            l.billwise = true;
            parties.push_back(b.save_ledger(l));
        }
        // Sales over two months, several on a date, a few billed and partly paid, one to
        // cash, one cancelled, one optional; purchases, one of them saved as an expense.
        for (int i = 0; i < 61; ++i) {
            const int32_t date = i < 30 ? 20250501 + i / 4 : 20250601 + (i - 30) / 5;
            const int64_t party = i == 17 ? cash : parties[static_cast<size_t>(i % 5)];
            const int64_t paise = 10000 + i * 137;
            std::vector<BillAlloc> bills;
            if (i % 3 == 0 && party != cash) bills.push_back(kit::bill("New Ref", "S" + std::to_string(i), paise));
            Voucher v = kit::voucher(b, "Sales", date, {kit::line_of(party, paise, bills), kit::line_of(sales, -paise)},
                                     party, "INV " + std::to_string(i));
            v.cancelled = i == 23;
            v.optional = i == 41;
            const int64_t id = save_voucher(b, v);
            if (i % 6 == 0 && party != cash) {
                Voucher r = kit::voucher(b, "Receipt", date,
                                         {kit::line_of(cash, paise / 2),
                                          kit::line_of(party, -paise / 2, {kit::bill("Agst Ref", "S" + std::to_string(i), -paise / 2)})},
                                         party);
                save_voucher(b, r);
            }
            (void)id;
        }
        for (int i = 0; i < 9; ++i) {
            const int64_t party = parties[5 + static_cast<size_t>(i % 2)];
            Voucher p = kit::voucher(b, "Purchase", 20250520 + i,
                                     {kit::line_of(purchase, 5000 + i), kit::line_of(party, -5000 - i)}, party,
                                     "P" + std::to_string(i));
            const int64_t id = save_voucher(b, p);
            if (i == 4) b.meta_set("qexp." + std::to_string(id), "0|Rent");
        }
    }

    // The list as a full read of the period gives it.
    std::vector<quick::Txn> full(const std::string& key, const std::string& base, const std::string& period,
                                 const std::string& q)
    {
        int32_t from = 0, to = 0;
        mui::period_range(host.app(), period, &from, &to);
        const auto marks = quick::marks_by_id(b, "qexp.");
        std::vector<quick::Txn> out;
        for (quick::Txn& t : quick::txn_list(b, from, to, base, 0)) {
            if (marks.count(t.voucher)) continue;
            if (!q.empty() && lower(t.party + " " + t.number).find(q) == std::string::npos) continue;
            out.push_back(std::move(t));
        }
        (void)key;
        return out;
    }
};

void expect_same(const quick::Txn& got, const quick::Txn& want)
{
    EXPECT_EQ(got.voucher, want.voucher);
    EXPECT_EQ(got.date, want.date);
    EXPECT_EQ(got.number, want.number);
    EXPECT_EQ(got.party, want.party);
    EXPECT_EQ(got.amount, want.amount);
    EXPECT_EQ(got.pending, want.pending);
    EXPECT_EQ(got.status, want.status);
}

TEST(DocListPages, EveryWindowAndTheTilesEqualAFullRead)
{
    Books60 t;
    App& app = t.host.app();
    struct Case {
        const char* id;
        const char* key;
        const char* base;
        const char* period;
        const char* q;
    };
    const std::vector<Case> cases = {
        {"1 sales of the year", "sale", "Sales", "This Financial Year", ""},
        {"2 sales of this month", "sale", "Sales", "This Month", ""},
        {"3 sales, all", "sale", "Sales", "All", ""},
        {"4 sales searched", "sale", "Sales", "This Financial Year", "ravi"},
        {"5 sales by number", "sale", "Sales", "All", "inv 4"},
        {"6 purchases, the expense left out", "purchase", "Purchase", "This Financial Year", ""},
        {"7 nothing found", "sale", "Sales", "All", "nobody"},
        {"8 an empty period", "sale", "Sales", "Last Month", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::vector<quick::Txn> want = t.full(c.key, c.base, c.period, c.q);
        app.pop_all();
        auto* list = t.host.push(mui::open_section(app, c.key));
        auto* l = dynamic_cast<mui::TxnList*>(list);
        ASSERT_NE(l, nullptr);
        l->form.find("period")->value = c.period;
        l->loaded = false;
        t.host.paint();
        l->form.find("q")->value = c.q;
        t.host.paint();
        ASSERT_EQ(l->total_rows(), want.size());
        if (std::string(c.id) == "1 sales of the year") {
            // The fixture has what the list must get right: several pages, bills part paid.
            ASSERT_GT(want.size(), 50u);
            EXPECT_TRUE(std::any_of(want.begin(), want.end(), [](const quick::Txn& x) { return x.status == "Partial"; }));
            EXPECT_TRUE(std::any_of(want.begin(), want.end(), [](const quick::Txn& x) { return x.status == "Cash"; }));
        }

        int64_t total = 0, pending = 0;
        for (const quick::Txn& x : want) {
            total += x.amount;
            pending += x.pending;
        }
        const auto tiles = l->tiles();
        EXPECT_EQ(tiles[0], (std::pair<std::string, int64_t>{"Total (" + fmt_int(static_cast<int64_t>(want.size())) + ")", total}));
        if (tiles.size() == 3) {
            EXPECT_EQ(tiles[1].second, total - pending);
            EXPECT_EQ(tiles[2].second, pending);
        }
        // Windows at every start, of a few sizes, over the page boundaries and the end.
        for (size_t n : {1u, 5u, 13u, 40u})
            for (size_t first = 0; first < want.size(); first += n > 5 ? 3 : 1) {
                SCOPED_TRACE("window " + std::to_string(first) + "+" + std::to_string(n));
                l->read_rows(first, n);
                const size_t end = std::min(want.size(), first + n);
                ASSERT_LE(l->first, first);
                ASSERT_GE(l->first + l->rows.size(), end);
                for (size_t i = first; i < end; ++i) expect_same(l->rows[i - l->first], want[i]);
            }
        // Scrolled to the end by the screen: the last rows are held and drawn.
        l->scroll = 1 << 28;
        t.host.paint();
        if (!want.empty()) {
            ASSERT_GE(l->first + l->rows.size(), want.size());
            expect_same(l->rows.back(), want.back());
            EXPECT_EQ(l->max_scroll, l->scroll);
        }
    }
}

TEST(DocListPages, ASearchTypedOnTheListLooksTheRowsUpAgain)
{
    Books60 t;
    App& app = t.host.app();
    auto* l = dynamic_cast<mui::TxnList*>(t.host.push(mui::open_section(app, "sale")));
    ASSERT_NE(l, nullptr);
    const size_t all = l->total_rows();
    l->form.find("q")->value = "mohan 4";
    EXPECT_EQ(l->total_rows(), t.full("sale", "Sales", "This Financial Year", "mohan 4").size());
    EXPECT_LT(l->total_rows(), all);
    l->form.find("q")->value = "";
    EXPECT_EQ(l->total_rows(), all);
    // A sale saved while the list is open shows after the reload.
    Voucher v = kit::voucher(t.b, "Sales", 20250610, {kit::line_of(t.parties[0], 999), kit::line_of(t.sales, -999)},
                             t.parties[0], "INV new");
    save_voucher(t.b, v);
    l->reload();
    t.host.paint();
    EXPECT_EQ(l->total_rows(), all + 1);
    ASSERT_FALSE(l->rows.empty());
    EXPECT_EQ(l->rows[0].number, "INV new");
}

// Home's figures and rows on a new connection to the same file, read from scratch.
void expect_fresh(App& app, const mui::Home& home)
{
    test::ModernHost other;
    App& o = other.app();
    o.books.open(app.books.path);
    o.books.today = app.books.today;
    o.from = app.from;
    o.to = app.to;
    auto* fresh = other.push(mui::open_section(o, "home"));
    auto* f = dynamic_cast<mui::Home*>(fresh);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(home.figures, f->figures);
    EXPECT_EQ(f->figures, quick::home_summary(o.books, o.entry_date()));
    EXPECT_EQ(home.months, f->months);
    ASSERT_EQ(home.recent.size(), f->recent.size());
    for (size_t i = 0; i < home.recent.size(); ++i) expect_same(home.recent[i], f->recent[i]);
}

TEST(HomeAfterSave, FiguresEqualAHomeReadAfresh)
{
    Books60 t;
    App& app = t.host.app();
    Item it;
    it.name = "Widget";
    for (const Unit& u : t.b.units)
        if (u.symbol == "Nos") it.unit = u.id;
    it.reorder = 50;
    const int64_t widget = save_item(t.b, it);
    auto* home = dynamic_cast<mui::Home*>(t.host.push(mui::open_section(app, "home")));
    ASSERT_NE(home, nullptr);
    expect_fresh(app, *home);

    struct Step {
        const char* id;
        int32_t date;
        int64_t party;
        double qty;
        int64_t paid; // paise paid in cash with the bill
    };
    for (const Step& s : std::vector<Step>{{"1 sale today, part paid", 20250610, t.parties[1], 3, 5000},
                                           {"2 sale last month", 20250520, t.parties[2], 2, 0},
                                           {"3 cash sale", 20250605, 0, 1, 12000},
                                           {"4 sale in April", 20250402, t.parties[3], 4, 0}}) {
        SCOPED_TRACE(s.id);
        mui::open_doc_form(app, quick::Kind::Sale, 0);
        t.host.paint();
        quick::Doc d;
        d.kind = quick::Kind::Sale;
        d.party = s.party;
        d.date = s.date;
        d.rows.push_back({.item = widget, .qty = s.qty, .rate = 120});
        if (s.paid != 0) d.payments.push_back({.mode = "Cash", .amount = s.paid});
        quick::save_doc(t.b, d);
        app.pop();
        t.host.paint();
        ASSERT_EQ(app.top(), home);
        expect_fresh(app, *home);
    }
    // A voucher deleted; then an older sale of the month made larger while a new one is
    // saved, so that new vouchers alone do not explain the change.
    const auto recent = home->recent;
    ASSERT_FALSE(recent.empty());
    quick::delete_doc(t.b, recent.front().voucher);
    home->reload();
    t.host.paint();
    expect_fresh(app, *home);
    const int64_t older = t.b.db.scalar_int("SELECT MIN(v.id) FROM vouchers v JOIN vtypes t ON t.id=v.vtype "
                                            "WHERE t.base='Sales' AND v.date BETWEEN 20250601 AND 20250610 AND v.cancelled=0");
    ASSERT_GT(older, 0);
    sql_exec(t.b.db, "UPDATE entries SET amount=amount*2 WHERE voucher=" + std::to_string(older));
    Voucher more = kit::voucher(t.b, "Sales", 20250609, {kit::line_of(t.parties[4], 777), kit::line_of(t.sales, -777)},
                                t.parties[4], "INV more");
    save_voucher(t.b, more);
    home->reload();
    t.host.paint();
    expect_fresh(app, *home);
}

}

// A search of a long list is looked up on a worker behind the wait, which counts the
// documents and stops on Esc: what it finds is what the search of the whole list finds,
// and a search stopped leaves the list as it was.
TEST(DocListPages, ALongListIsSearchedBehindTheWait)
{
    constexpr int kSales = 24000;
    test::ModernHost host;
    App& app = host.app();
    ::Books& b = app.books;
    std::vector<int64_t> parties;
    for (const char* name : {"Ravi Traders", "Mohan Stores"}) {
        Ledger l;
        l.name = name;
        l.grp = b.group_by_name("Sundry Debtors")->id;
        parties.push_back(b.save_ledger(l));
    }
    const std::string sales = std::to_string(b.ledger_by_name("Sales")->id);
    sql_exec(b.db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + std::to_string(kSales) +
                       ") INSERT INTO vouchers(vtype,number,date,party) SELECT " +
                       std::to_string(b.vtype_by_name("Sales")->id) + ", 'S'||i, 20250401 + i % 28, CASE i % 2 WHEN 1 THEN " +
                       std::to_string(parties[0]) + " ELSE " + std::to_string(parties[1]) + " END FROM n");
    sql_exec(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) SELECT id, 0, party, 100 + id FROM vouchers; "
                   "INSERT INTO entries(voucher,seq,ledger,amount) SELECT id, 1, " + sales + ", -100 - id FROM vouchers");
    const auto settle = [&app] {
        return shellkit::pump(app, [&app] { return !app.waiting() && app.jobs_running() == 0; },
                              std::chrono::milliseconds(kit::scaled_ms(60000)));
    };
    auto* l = dynamic_cast<mui::TxnList*>(host.push(mui::open_section(app, "sale")));
    ASSERT_NE(l, nullptr);
    ASSERT_TRUE(settle());
    host.paint();
    ASSERT_EQ(l->total_rows(), size_t(kSales));

    l->form.find("q")->value = "Ravi";
    host.paint();
    EXPECT_TRUE(app.waiting());
    ASSERT_TRUE(settle());
    host.paint();
    const std::vector<quick::Txn> want = [&] {
        std::vector<quick::Txn> out;
        for (quick::Txn& t : quick::txn_list(b, 20250401, 20260331, "Sales", 0))
            if (lower(t.party + " " + t.number).find("ravi") != std::string::npos) out.push_back(std::move(t));
        return out;
    }();
    ASSERT_EQ(l->total_rows(), want.size());
    ASSERT_EQ(want.size(), size_t(kSales / 2));
    int64_t total = 0;
    for (const quick::Txn& t : want) total += t.amount;
    EXPECT_EQ(l->tiles()[0].second, total);
    l->read_rows(0, 5);
    ASSERT_GE(l->rows.size(), 5u);
    for (size_t i = 0; i < 5; ++i) expect_same(l->rows[i], want[i]);

    // Esc on the wait: the list and its search text stay as they were.
    l->form.find("q")->value = "Mohan";
    host.paint();
    ASSERT_TRUE(app.waiting());
    app.dispatch_key(Key{.vk = VK_ESCAPE});
    ASSERT_TRUE(settle());
    host.paint();
    EXPECT_EQ(app.status_line.text, "Stopped - the list is as it was");
    EXPECT_EQ(l->form.find("q")->value, "ravi");
    EXPECT_EQ(l->total_rows(), want.size());
}

// A list read whole (Payment-In here) of a long period is read on a worker behind the wait,
// which counts and stops on Esc; the rows are those of a reading at once, and a mode and
// what an entry settles are read only for the rows shown. Cash & Bank reads a long account
// the same way.
TEST(MoneyListPages, ALongPeriodIsReadBehindTheWait)
{
    constexpr int kReceipts = 101000;
    test::ModernHost host;
    App& app = host.app();
    ::Books& b = app.books;
    Ledger party;
    party.name = "Ravi Traders";
    party.grp = b.group_by_name("Sundry Debtors")->id;
    const int64_t ravi = b.save_ledger(party);
    const std::string cash = std::to_string(b.ledger_by_name("Cash")->id);
    sql_exec(b.db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + std::to_string(kReceipts) +
                       ") INSERT INTO vouchers(vtype,number,date,party) SELECT " +
                       std::to_string(b.vtype_by_name("Receipt")->id) + ", 'R'||i, 20250401 + i % 28, " +
                       std::to_string(ravi) + " FROM n");
    sql_exec(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) SELECT id, 0, " + cash + ", 100 + id FROM vouchers; "
                   "INSERT INTO entries(voucher,seq,ledger,amount) SELECT id, 1, party, -100 - id FROM vouchers");
    const auto settle = [&app] {
        return shellkit::pump(app, [&app] { return !app.waiting() && app.jobs_running() == 0; },
                              std::chrono::milliseconds(kit::scaled_ms(60000)));
    };
    auto* l = dynamic_cast<mui::TxnList*>(host.push(mui::open_section(app, "payin")));
    ASSERT_NE(l, nullptr);
    // The figures the bulk insert left to work out, then the list's own reading.
    for (int wait = 0; wait < 3 && app.waiting(); ++wait) {
        ASSERT_TRUE(settle());
        host.paint();
    }
    ASSERT_FALSE(app.waiting());
    ASSERT_EQ(l->rows.size(), size_t(kReceipts));
    const std::vector<quick::Txn> want = quick::txn_list(b, 20250401, 20260331, "Receipt", 0);
    ASSERT_EQ(want.size(), l->rows.size());
    for (size_t i : {size_t(0), size_t(1), want.size() / 2, want.size() - 1}) expect_same(l->rows[i], want[i]);
    EXPECT_GT(l->notes.size(), 0u);
    EXPECT_LT(l->notes.size(), 100u);

    // Esc on the wait of a reload: the list says it was not read.
    l->reload();
    host.paint();
    ASSERT_TRUE(app.waiting());
    app.dispatch_key(Key{.vk = VK_ESCAPE});
    ASSERT_TRUE(settle());
    EXPECT_EQ(app.status_line.text, "Stopped - the list was not read (Ctrl+R reads it)");
    EXPECT_TRUE(l->rows.empty());

    // Cash & Bank: the cash account's lines are read the same way, the newest first with
    // the balance after each, the first of them the card's balance.
    app.pop_all();
    auto* cb = dynamic_cast<mui::CashBank*>(host.push(mui::open_section(app, "cashbank")));
    ASSERT_NE(cb, nullptr);
    host.paint();
    EXPECT_TRUE(app.waiting());
    ASSERT_TRUE(settle());
    host.paint();
    ASSERT_EQ(cb->rows.size(), size_t(kReceipts));
    ASSERT_FALSE(cb->cards.empty());
    EXPECT_EQ(cb->rows.front().balance, cb->cards.front().balance);
    EXPECT_EQ(cb->rows.front().type, "Payment-In");
}
