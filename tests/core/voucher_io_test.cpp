// Saving and loading vouchers: every shape comes back equal, the history rows, automatic
// bills, numbers kept or filled in, and a failed save leaving nothing behind.
#include "core/voucher_io.h"
#include "tests/kit/company.h"
#include "tests/kit/vouchers.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A voucher as it should read back: row ids and stamps are the database's.
Voucher without_ids(Voucher v) {
    v.id = 0;
    v.created.clear();
    v.altered.clear();
    // Item lines can hang on an entry or on the voucher itself, so ids are cleared in both places;
    // one left over would make equal vouchers compare unequal.
    for (Entry& e : v.entries) {
        e.id = 0;
        for (BillAlloc& b : e.bills) b.id = 0;
        for (InvLine& l : e.inv) l.id = 0;
    }
    for (InvLine& l : v.inv) l.id = 0;
    return v;
}

// Saves vouchers to a new company for each test and reads them back, one at a time or by period.
// The ledgers, items and cost centres below are shared by the tests as ready-made ids; co comes
// first because the rest are initialized through it.
class VoucherIo : public ::testing::Test {
protected:
    kit::Company co;
    Books& b = co.books();
    int64_t cash = b.ledger_by_name("Cash")->id;
    int64_t sales = b.ledger_by_name("Sales")->id;
    // Thirty credit days: a bill of 10 April 2026 falls due on 10 May, the 20260510 expected in
    // the tests.
    int64_t ram = kit::party(co, "Ram Stores", 30);
    int64_t rent = co.ledger("Rent", "Indirect Expenses");
    int64_t widget = co.item("Widget");
    int64_t rice = kit::batch_item(co, "Rice");
    int64_t store = kit::godown(co, "Back Store");
    int64_t office = kit::cost_centre(co, "Head Office");
    int64_t branch = kit::cost_centre(co, "Branch");

    // Compares the stored voucher twice: with v as the save left it, so the caller's object agrees
    // with the database, and with the untouched copy, so the save altered nothing but the number.
    void expect_round_trip(Voucher v) {
        const Voucher given = v;
        const int64_t id = save_voucher(b, v);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(id, 0);
        EXPECT_EQ(v.id, id);
        const Voucher loaded = load_voucher(b, id);
        EXPECT_EQ(loaded.id, id);
        EXPECT_FALSE(loaded.created.empty());
        EXPECT_EQ(without_ids(loaded), without_ids(v));
        Voucher expected = given;
        expected.number = v.number; // filled in by the save
        EXPECT_EQ(without_ids(loaded), without_ids(expected));
    }
};

TEST_F(VoucherIo, AccountingVoucherRoundTrips) {
    Voucher v = kit::voucher(b, "Journal", 20260410, {kit::line_of(rent, 250075), kit::line_of(cash, -250075)});
    v.number = "J-1";
    v.ref_no = "R/88";
    v.ref_date = 20260409;
    // The line break has to come back as it was given.
    v.narration = "Rent for April, paid in cash\nsecond line";
    v.optional = true;
    v.postdated = true;
    v.addl_pct = 2.5;
    expect_round_trip(v);
}

TEST_F(VoucherIo, InvoiceWithItemsBillsAndCostCentresRoundTrips) {
    InvLine a = kit::stock(widget, 2.5, 400.0, 100000);
    a.godown = store;
    // The amount stays the given 100000 although a discount is set: the save must store it and not
    // work it out again from quantity, rate and discount.
    a.disc = 5;
    a.descr = "blue, boxed";
    a.due = 20260420;
    // Quantities such as 1.125 and 2.5 have exact binary forms, so comparing them for equality
    // after the round trip is sound.
    InvLine r = kit::stock(rice, 1.125, 1600.0, 180000, "B-12");
    r.mfg = 20260101;
    r.expiry = 20261231;
    // The parts add up to their lines: bills 200000 + 80000 = 280000 on the party, items 100000 +
    // 180000 = 280000 and cost centres -200000 - 80000 = -280000 on the sales line. Keep these
    // sums when changing a figure.
    Voucher v = kit::voucher(b, "Sales", 20260410,
                             {kit::line_of(ram, 280000,
                                           {kit::bill("New Ref", "INV-1", 200000, 20260510),
                                            kit::bill("Agst Ref", "OLD-7", 80000)}),
                              kit::line_of(sales, -280000)},
                             ram);
    v.entries[1].inv = {a, r};
    v.entries[1].cc_allocs = {{office, -200000}, {branch, -80000}};
    v.ship_name = "Ram Stores Godown";
    v.ship_addr = "Plot 4, Sitapura";
    v.ship_state = "Gujarat";
    v.ship_gstin = "24AAAAA0000A1Z5";
    v.rcm = true;
    v.eco = "08BBBBB1111B1Z2";
    expect_round_trip(v);
}

TEST_F(VoucherIo, StockVoucherWithOwnLinesRoundTrips) {
    InvLine from = kit::stock(widget, 3, 100, 30000);
    from.role = 1;
    InvLine to = kit::stock(rice, 3, 100, 30000, "B-1");
    to.role = 2;
    to.godown = store;
    // A stock journal has no entries here, so its item lines belong to the voucher itself and must
    // come back in v.inv, with their roles.
    Voucher v = kit::voucher(b, "Stock Journal", 20260410, {});
    v.inv = {from, to};
    expect_round_trip(v);
}

TEST_F(VoucherIo, HistoryRowsOfCreateAndAlter) {
    Voucher v = kit::voucher(b, "Sales", 20260410, {kit::line_of(ram, 100000), kit::line_of(sales, -100000)}, ram);
    // The id is 0 on this first save, which makes it a creation. The save writes the new id into
    // v, so the second save of the same object is an alteration.
    save_voucher(b, v);
    EXPECT_EQ(co.text("SELECT kind||'|'||action||'|'||name||'|'||info FROM history WHERE kind='Voucher'"),
              "Voucher|Created|Sales No. 1|10-Apr-26  Ram Stores");
    const int64_t id = v.id;
    save_voucher(b, v);
    EXPECT_EQ(v.id, id);
    EXPECT_EQ(kit::history_count(co, "Voucher", "Created"), 1);
    EXPECT_EQ(kit::history_count(co, "Voucher", "Altered"), 1);
    const Voucher again = load_voucher(b, id);
    EXPECT_FALSE(again.altered.empty());
    // An alteration replaces the child rows. If it only added them there would be four entries and
    // two bills.
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM entries"), 2);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM bills"), 1);

    Voucher journal = kit::voucher(b, "Journal", 20260411, {kit::line_of(rent, 100), kit::line_of(cash, -100)});
    save_voucher(b, journal);
    // Without a party the info is the date alone, with no trailing spaces.
    EXPECT_EQ(co.text("SELECT info FROM history WHERE name='Journal No. 1'"), "11-Apr-26");
}

TEST_F(VoucherIo, AutomaticBills) {
    // A receipt without bills: one nameless "On Account" bill.
    Voucher receipt = kit::voucher(b, "Receipt", 20260410, {kit::line_of(cash, 30000), kit::line_of(ram, -30000)}, ram);
    receipt.ref_no = "CHQ 1";
    save_voucher(b, receipt);
    // The bill takes the sign of its line, -30000, and the whole list is compared, so a second
    // bill would fail too.
    EXPECT_EQ(without_ids(load_voucher(b, receipt.id)).entries[1].bills,
              std::vector<BillAlloc>({kit::bill("On Account", "", -30000, 20260510)}));

    // A sale: a "New Ref" named after the reference (trimmed), else after the number,
    // due after the party's credit days.
    Voucher sale = kit::voucher(b, "Sales", 20260410, {kit::line_of(ram, 50000), kit::line_of(sales, -50000)}, ram);
    sale.ref_no = " PO-9 ";
    save_voucher(b, sale);
    std::vector<BillAlloc> bills = load_voucher(b, sale.id).entries[0].bills;
    // Stops the test here if no bill was made, since bills[0] on an empty vector is undefined.
    ASSERT_EQ(bills.size(), 1u);
    EXPECT_EQ(bills[0].kind, "New Ref");
    EXPECT_EQ(bills[0].name, "PO-9");
    EXPECT_EQ(bills[0].due, 20260510);
    EXPECT_EQ(bills[0].amount, 50000);

    Voucher numbered = kit::voucher(b, "Sales", 20260410, {kit::line_of(ram, 100), kit::line_of(sales, -100)}, ram);
    save_voucher(b, numbered);
    EXPECT_EQ(load_voucher(b, numbered.id).entries[0].bills[0].name, numbered.number);

    // A sale with neither number nor reference: a named bill of its own, never a nameless
    // "New Ref" lumped with the party's on-account amounts.
    kit::numbered_type(co, "Counter Sales", "Sales", "", 0, "", 1, "None");
    Voucher bare = kit::voucher(b, "Counter Sales", 20260410, {kit::line_of(ram, 700), kit::line_of(sales, -700)}, ram);
    save_voucher(b, bare);
    // The numbering method "None" leaves the number blank, so the bill has neither source for its
    // name.
    EXPECT_EQ(bare.number, "");
    bills = load_voucher(b, bare.id).entries[0].bills;
    ASSERT_EQ(bills.size(), 1u);
    EXPECT_EQ(bills[0].kind, "New Ref");
    EXPECT_EQ(bills[0].name, "On Account");

    // A ledger given bills keeps exactly those; no automatic bill while importing.
    b.importing = true;
    Voucher imported = kit::voucher(b, "Sales", 20260410, {kit::line_of(ram, 900), kit::line_of(sales, -900)}, ram);
    save_voucher(b, imported);
    // Switched off again at once, as the flag belongs to the books and would affect any later
    // save.
    b.importing = false;
    EXPECT_TRUE(load_voucher(b, imported.id).entries[0].bills.empty());
    // Five vouchers were saved but only four are recorded: the imported one writes no history row.
    EXPECT_EQ(kit::history_count(co, "Voucher", "Created"), 4);
}

TEST_F(VoucherIo, NumbersKeptTrimmedOrFilledIn) {
    // The last argument turns duplicate prevention on; the type made further down passes false.
    const int64_t manual = kit::numbered_type(co, "Manual Sales", "Sales", "", 0, "", 1, "Manual", true);
    Voucher first = kit::voucher(b, "Manual Sales", 20260410, {kit::line_of(cash, 100), kit::line_of(sales, -100)});
    first.vtype = manual;
    first.number = " 5 ";
    save_voucher(b, first);
    // Read straight from the table to show that the spaces are gone from what is stored, not
    // merely trimmed on loading.
    EXPECT_EQ(co.text("SELECT number FROM vouchers WHERE id=" + std::to_string(first.id)), "5");
    Voucher second = first;
    // With id 0 the copy is saved as a new voucher. Its "5 " trims to "5", which the first one
    // already holds, so the save is refused.
    second.id = 0;
    second.number = "5 ";
    EXPECT_THROW(save_voucher(b, second), std::runtime_error);

    // An automatic voucher altered with its number blanked keeps its stored number.
    Voucher v = kit::voucher(b, "Sales", 20260410, {kit::line_of(cash, 100), kit::line_of(sales, -100)});
    save_voucher(b, v);
    const std::string number = v.number;
    ASSERT_FALSE(number.empty());
    // v already has its id, so this is an alteration; the save fetches the stored number and puts
    // it back into v as well.
    v.number = "";
    save_voucher(b, v);
    EXPECT_EQ(v.number, number);
    EXPECT_EQ(load_voucher(b, v.id).number, number);

    // Under "Manual" without duplicate prevention a blanked number is saved blank.
    const int64_t free = kit::numbered_type(co, "Free Sales", "Sales", "", 0, "", 1, "Manual", false);
    Voucher m = kit::voucher(b, "Free Sales", 20260410, {kit::line_of(cash, 100), kit::line_of(sales, -100)});
    m.vtype = free;
    m.number = "F1";
    save_voucher(b, m);
    // Blanking counts as a deliberate change for this type, unlike the automatic one above, where
    // the old number returned.
    m.number = "";
    save_voucher(b, m);
    EXPECT_EQ(load_voucher(b, m.id).number, "");
}

TEST_F(VoucherIo, NotesAndOrdersNumberTheirOwnLines) {
    kit::numbered_type(co, "DN", "Delivery Note", "DN/", 0);
    // Numbering starts at 7, so the first order becomes SO/7.
    kit::numbered_type(co, "SO", "Sales Order", "SO/", 0, "", 7);
    Voucher note = kit::voucher(b, "DN", 20260410, {}, ram);
    // The lines are given no tracking number; the save fills each with the note's own number once
    // that is known.
    note.inv = {kit::stock(widget, 1, 10, 1000), kit::stock(widget, 2, 10, 2000)};
    save_voucher(b, note);
    EXPECT_EQ(note.number, "DN/1");
    for (const InvLine& l : load_voucher(b, note.id).inv) EXPECT_EQ(l.tracking_no, "DN/1");
    Voucher order = kit::voucher(b, "SO", 20260410, {}, ram);
    order.inv = {kit::stock(widget, 1, 10, 1000)};
    save_voucher(b, order);
    // An order's lines take its number as their order number, where a delivery note's take it as
    // tracking number.
    EXPECT_EQ(load_voucher(b, order.id).inv[0].order_no, "SO/7");
}

TEST_F(VoucherIo, FailedSaveLeavesNothing) {
    // The save breaks at the item line, so any voucher, entry or bill rows it wrote before that
    // have to be rolled back.
    sql_exec(b.db.handle(), "CREATE TEMP TRIGGER no_lines BEFORE INSERT ON inv BEGIN SELECT RAISE(ABORT,'boom'); END");
    Voucher v = kit::voucher(b, "Sales", 20260410, {kit::line_of(ram, 1000), kit::line_of(sales, -1000)}, ram);
    v.entries[1].inv = {kit::stock(widget, 1, 10, 1000)};
    try {
        save_voucher(b, v);
        FAIL() << "the save should fail";
    } catch (const std::runtime_error& e) {
        // The text is the trigger's own message behind the prefix "step: ".
        EXPECT_EQ(std::string(e.what()), "step: boom");
    }
    // The id must stay 0. With an id left over from the rolled-back insert, a retry would try to
    // alter a voucher that does not exist.
    EXPECT_EQ(v.id, 0);
    for (const char* table : {"vouchers", "entries", "bills", "inv", "cc_allocs"})
        EXPECT_EQ(co.scalar(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM history WHERE kind='Voucher'"), 0);
    sql_exec(b.db.handle(), "DROP TRIGGER no_lines");

    // Refused permission writes nothing either.
    b.perm_check = [](const std::string& p) {
        // Only this permission is refused; for others the check returns, which allows them.
        if (p == "enter_vouchers") throw std::runtime_error("Your role (Viewer) cannot enter vouchers in this company");
    };
    EXPECT_THROW(save_voucher(b, v), std::runtime_error);
    b.perm_check = nullptr;
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM vouchers"), 0);

    // Altering a voucher that is gone.
    v.id = 4242;
    // An unknown id is an error, not a reason to create the voucher, and no entries may be left
    // without a parent.
    EXPECT_THROW(save_voucher(b, v), std::runtime_error);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM entries"), 0);
}

TEST_F(VoucherIo, SavedEvenWhenHistoryCannotBeWritten) {
    // Any attempt to write history now fails. The voucher must be saved all the same, so that
    // failure may not reach the caller or undo the save.
    sql_exec(b.db.handle(), "DROP TABLE history");
    Voucher v = kit::voucher(b, "Journal", 20260410, {kit::line_of(rent, 100), kit::line_of(cash, -100)});
    EXPECT_NE(save_voucher(b, v), 0);
    EXPECT_EQ(load_voucher(b, v.id).entries.size(), 2u);
}

TEST_F(VoucherIo, LoadDropsStrayBillsAndRefusesMissingVouchers) {
    Voucher v = kit::voucher(b, "Journal", 20260410, {kit::line_of(rent, 100), kit::line_of(cash, -100)});
    save_voucher(b, v);
    // This bill names the voucher but no entry, so the loader has no line to put it on and must
    // leave it out.
    co.exec("INSERT INTO bills(ledger,voucher,entry,kind,name,amount) VALUES(" + std::to_string(ram) + "," +
            std::to_string(v.id) + ",NULL,'New Ref','X',5)");
    const Voucher loaded = load_voucher(b, v.id);
    for (const Entry& e : loaded.entries) EXPECT_TRUE(e.bills.empty());
    try {
        load_voucher(b, 99999);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Voucher not found");
    }
}

TEST_F(VoucherIo, PeriodReadMatchesOneByOne) {
    // Vouchers of several bases and dates, with every kind of child row.
    std::vector<int64_t> ids;
    // Takes the voucher by value, so the id filled in by the save never reaches the caller's
    // object. That is why the one sale below can be changed and saved repeatedly, each time as a
    // new voucher.
    auto save = [&](Voucher v) {
        ids.push_back(save_voucher(b, v));
        return ids.back();
    };
    Voucher sale = kit::voucher(b, "Sales", 20260412,
                                {kit::line_of(ram, 280000, {kit::bill("New Ref", "INV-1", 200000, 20260510),
                                                            kit::bill("Agst Ref", "OLD-7", 80000)}),
                                 kit::line_of(sales, -280000)},
                                ram);
    sale.entries[1].inv = {kit::stock(widget, 2, 400.0, 80000), kit::stock(rice, 1, 2000.0, 200000, "B-1")};
    sale.entries[1].cc_allocs = {{office, -200000}, {branch, -80000}};
    // Dated 12 April but saved first, so it has the lowest id. It must still come last in April,
    // which shows that the date is sorted before the id.
    const int64_t later_sale = save(sale);
    sale.date = 20260405;
    sale.number.clear();
    // From here on the sales carry no bills of their own, so the save makes the automatic one.
    sale.entries[0].bills.clear();
    const int64_t earlier_sale = save(sale);
    sale.date = 20260406;
    sale.number.clear();
    sale.optional = true;
    const int64_t optional_sale = save(sale);
    sale.optional = false;
    sale.cancelled = true;
    sale.number.clear();
    // Has the same date as the optional sale, so the order of the two rests on their ids.
    const int64_t cancelled_sale = save(sale);
    sale.cancelled = false;
    sale.date = 20260501; // after the period
    sale.number.clear();
    save(sale);
    const int64_t journal = save(kit::voucher(b, "Journal", 20260405, {kit::line_of(rent, 100), kit::line_of(cash, -100)}));
    Voucher stock_journal = kit::voucher(b, "Stock Journal", 20260407, {});
    InvLine from = kit::stock(widget, 3, 100, 30000);
    from.role = 1;
    InvLine to = kit::stock(rice, 3, 100, 30000, "B-1");
    to.role = 2;
    stock_journal.inv = {from, to};
    const int64_t stock = save(stock_journal);

    // Checks a period read against load_voucher for each wanted id, in order. Ids and stamps are
    // compared too, as both sides come from the same rows.
    auto expect_read = [&](const std::vector<Voucher>& read, std::vector<int64_t> wanted) {
        // Sizes must match before the loop, which indexes both lists by the same i.
        ASSERT_EQ(read.size(), wanted.size());
        for (size_t i = 0; i < read.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(read[i], load_voucher(b, wanted[i]));
        }
    };
    {
        SCOPED_TRACE("sales");
        // The sale of 1 May is left out, and the rest come by date: 5, 6, 6 and 12 April.
        expect_read(load_vouchers(b, 20260401, 20260430, {"Sales"}),
                    {earlier_sale, optional_sale, cancelled_sale, later_sale});
    }
    {
        SCOPED_TRACE("posted sales");
        // Skip drops the optional and the cancelled sale alike, leaving two of four.
        expect_read(load_vouchers(b, 20260401, 20260430, {"Sales"}, Unposted::Skip), {earlier_sale, later_sale});
    }
    {
        SCOPED_TRACE("every base");
        // An empty list of bases means no restriction. The sale and the journal of 5 April come in
        // id order.
        expect_read(load_vouchers(b, 20260401, 20260430, {}),
                    {earlier_sale, journal, optional_sale, cancelled_sale, stock, later_sale});
    }
    {
        SCOPED_TRACE("one day");
        // Both ends of the period count, so the same date twice reads that one day.
        expect_read(load_vouchers(b, 20260406, 20260406, {"Sales"}), {optional_sale, cancelled_sale});
    }
    {
        SCOPED_TRACE("two bases");
        // The order of the bases in the list has no effect: the sale of 5 April precedes the
        // journal.
        expect_read(load_vouchers(b, 20260401, 20260430, {"Journal", "Sales"}, Unposted::Skip),
                    {earlier_sale, journal, later_sale});
    }
    // Without allocations: the same vouchers, their bills and cost-centre allocations left out.
    const std::vector<Voucher> bare = load_vouchers(b, 20260401, 20260430, {"Sales"}, Unposted::Keep, Allocations::Skip);
    const std::vector<Voucher> whole = load_vouchers(b, 20260401, 20260430, {"Sales"});
    ASSERT_EQ(bare.size(), whole.size());
    for (size_t i = 0; i < bare.size(); ++i) {
        Voucher expected = whole[i];
        for (Entry& e : expected.entries) {
            e.bills.clear();
            e.cc_allocs.clear();
        }
        EXPECT_EQ(bare[i], expected);
    }
    // Makes sure the loop above had something to strip; without allocations in the full read, the
    // two lists would match even if Skip did nothing.
    EXPECT_FALSE(whole.back().entries[1].cc_allocs.empty());

    // Without texts, read at once or one voucher at a time: the same vouchers, the texts no
    // figure depends on left empty.
    auto without_texts = [](Voucher v) {
        // Fields not listed here, such as the voucher's number, must still be read. Bill texts
        // need no clearing because the lists compared carry no allocations.
        for (std::string* t : {&v.narration, &v.created, &v.altered, &v.ship_name, &v.ship_addr, &v.ship_state, &v.ship_gstin})
            t->clear();
        auto bare_line = [](InvLine& l) {
            for (std::string* t : {&l.batch, &l.order_no, &l.tracking_no, &l.descr}) t->clear();
        };
        for (Entry& e : v.entries)
            for (InvLine& l : e.inv) bare_line(l);
        for (InvLine& l : v.inv) bare_line(l);
        return v;
    };
    struct Case {
        const char* id;
        int32_t from, to;
        std::vector<std::string> bases;
        Unposted unposted;
        // Fixes how many vouchers the case yields, so two readers that both wrongly return nothing
        // cannot pass as equal.
        size_t count;
    };
    const std::vector<Case> cases = {
        {"sales", 20260401, 20260430, {"Sales"}, Unposted::Keep, 4},
        {"posted, two bases", 20260401, 20260430, {"Journal", "Sales"}, Unposted::Skip, 3},
        {"every base", 20260401, 20260430, {}, Unposted::Keep, 6},
        {"none", 20260430, 20260401, {}, Unposted::Keep, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::vector<Voucher> expected;
        // The expected list comes from the read with texts and is stripped afterwards; the read
        // without texts and the streamed one must both equal it.
        for (const Voucher& v : load_vouchers(b, c.from, c.to, c.bases, c.unposted, Allocations::Skip))
            expected.push_back(without_texts(v));
        ASSERT_EQ(expected.size(), c.count);
        EXPECT_EQ(load_vouchers(b, c.from, c.to, c.bases, c.unposted, Allocations::Skip, Texts::Skip), expected);
        std::vector<Voucher> streamed;
        // Returns true when the callback never asked to stop, which holds for the empty period as
        // well. Its vouchers come without allocations, like the expected ones.
        EXPECT_TRUE(for_each_voucher(b, c.from, c.to, c.bases, c.unposted, Texts::Skip, [&](const Voucher& v) {
            streamed.push_back(v);
            return true;
        }));
        EXPECT_EQ(streamed, expected);
    }
    // Shows that stripping changes a real voucher, so the comparisons above do test that the texts
    // are left out.
    EXPECT_NE(without_texts(whole[0]), whole[0]);
    int seen = 0;
    EXPECT_FALSE(for_each_voucher(b, 20260401, 20260430, {}, Unposted::Keep, Texts::Skip, [&](const Voucher&) {
        // Returns true for the first voucher and false for the second, so the walk ends after two
        // of the six and reports false.
        return ++seen < 2;
    }));
    EXPECT_EQ(seen, 2);
    EXPECT_TRUE(load_vouchers(b, 20260401, 20260430, {"Purchase"}).empty());
    // A period whose end lies before its start gives an empty list, not an error.
    EXPECT_TRUE(load_vouchers(b, 20260430, 20260401, {}).empty());
}

TEST_F(VoucherIo, PeriodReadDropsStrayRows) {
    Voucher v = kit::voucher(b, "Journal", 20260410, {kit::line_of(rent, 100), kit::line_of(cash, -100)});
    save_voucher(b, v);
    Voucher w = kit::voucher(b, "Journal", 20260411, {kit::line_of(rent, 200), kit::line_of(cash, -200)});
    save_voucher(b, w);
    // A bill without an entry, and a bill of one voucher naming another voucher's entry.
    co.exec("INSERT INTO bills(ledger,voucher,entry,kind,name,amount) VALUES(" + std::to_string(ram) + "," +
            std::to_string(v.id) + ",NULL,'New Ref','X',5)");
    // The entry named is the first line of w, while the bill's voucher is v. Matching by entry id
    // alone would hang it on w, so both ids have to agree.
    co.exec("INSERT INTO bills(ledger,voucher,entry,kind,name,amount) VALUES(" + std::to_string(ram) + "," +
            std::to_string(v.id) + ",(SELECT MIN(id) FROM entries WHERE voucher=" + std::to_string(w.id) +
            "),'New Ref','Y',5)");
    const std::vector<Voucher> read = load_vouchers(b, 20260401, 20260430, {"Journal"});
    ASSERT_EQ(read.size(), 2u);
    // The period read and the single load must drop the same stray rows, or a voucher would look
    // different depending on how it was read.
    EXPECT_EQ(read[0], load_voucher(b, v.id));
    EXPECT_EQ(read[1], load_voucher(b, w.id));
    for (const Voucher& x : read)
        for (const Entry& e : x.entries) EXPECT_TRUE(e.bills.empty());
}

} // namespace
