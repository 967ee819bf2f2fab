// Voucher numbering: the serial inside a number, the next number and its cache, renumbering
// (with the refusal of colliding numbers and the bills and lines that follow a number), and
// voucher titles.
#include "core/numbering.h"
#include "core/page_reads.h"
#include "core/voucher_io.h"
#include "tests/kit/company.h"
#include "tests/kit/vouchers.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(Numbering, NumberPart) {
    struct Row {
        const char* id;
        const char* number;
        const char* prefix;
        const char* suffix;
        int64_t expected;
    };
    const Row rows[] = {
        {"1.1", "S/0042", "S/", "", 42},
        {"1.2", "0042", "", "", 42},
        {"1.3", "INV/7", "S/", "", -1},
        {"1.4", "S/7/26", "S/", "/26", 7},
        {"1.5", "S//26", "S/", "/26", -1},
        {"1.6", "/26", "", "/26", -1},
        {"1.7", "", "", "", -1},
        {"1.8", "X-5", "A", "", -1},
        {"1.9", "7", "A", "", 7},
        {"1.10", "S/12345", "S/", "", 12345},
        {"1.11", "99999999999999999999", "", "", -1},
        {"1.12", "12a", "", "", -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(number_part(r.number, r.prefix, r.suffix), r.expected);
    }
}

TEST(Numbering, NextNumber) {
    struct Row {
        const char* id;
        int width;
        int start;
        std::vector<std::string> existing;
        const char* numbering;
        const char* expected;
    };
    const Row rows[] = {
        {"2.1", 4, 1, {}, "Automatic", "S/0001"},
        {"2.2", 4, 1, {"S/0001", "S/0009"}, "Automatic", "S/0010"},
        {"2.3", 12, 1, {"S/0009"}, "Automatic", "S/000000010"},
        {"2.4", -3, 1, {"S/0009"}, "Automatic", "S/10"},
        {"2.5", 4, 1, {"X-5", "S/12345"}, "Automatic", "S/12346"},
        {"2.6", 0, 100, {"S/1", "S/2", "S/5"}, "Automatic", "S/100"},
        {"2.7", 0, 100, {"S/1", "S/150"}, "Automatic", "S/151"},
        {"2.8", 4, 1, {"S/0003"}, "None", ""},
        {"2.9", 4, 1, {"S/0003"}, "Manual", "S/0004"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        kit::Company co;
        const int64_t type = kit::numbered_type(co, "Shop Sales", "Sales", "S/", r.width, "", r.start, r.numbering);
        for (const std::string& n : r.existing) kit::raw_voucher(co, type, n);
        EXPECT_EQ(next_voucher_number(co.books(), type), r.expected);
    }
    kit::Company co;
    EXPECT_EQ(next_voucher_number(co.books(), 987654), "");
}

// The next number of a type without vouchers, among many vouchers of others, reads the type's
// index and not the vouchers: asked again and again, also after a voucher of another type.
TEST(Numbering, ATypeWithoutVouchersReadsNoVoucherRows) {
    count_page_reads();
    kit::Company co;
    const int64_t sales = kit::numbered_type(co, "Shop Sales", "Sales", "S/", 4);
    const int64_t journal = kit::numbered_type(co, "Day Journal", "Journal", "J/", 3);
    co.exec("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k+1 FROM n WHERE k<20000) "
            "INSERT INTO vouchers(vtype,number,date,narration) SELECT " + std::to_string(sales) +
            ", 'S/'||k, 20260401+k%28, 'a narration long enough to fill the rows of many pages' FROM n");
    co.exec("ANALYZE"); // as the upgrade of a file leaves it
    const std::string path = co.db_path();
    co.close();
    Books b;
    b.open(path);
    const int page_size = static_cast<int>(b.db.scalar_int("PRAGMA page_size"));
    auto pages_for = [&](auto&& what) {
        const size_t before = pages_read(path, page_size).size();
        what();
        return pages_read(path, page_size).size() - before;
    };
    EXPECT_LT(pages_for([&] {
                  for (int k = 0; k < 3; ++k) EXPECT_EQ(next_voucher_number(b, journal), "J/001");
              }),
              20u);
    sql_exec(b.db, "INSERT INTO vouchers(vtype,number,date) VALUES(" + std::to_string(sales) + ",'S/20001',20260430)");
    EXPECT_LT(pages_for([&] { EXPECT_EQ(next_voucher_number(b, journal), "J/001"); }), 20u);
    EXPECT_GT(b.db.scalar_int("SELECT COUNT(*) FROM vouchers"), 20000);
}

// The next number after a save (the cache still true) costs a few steps of SQLite however
// many days the books hold: the later ids are looked up by id, not day by day (a busy
// shop's books, a few hundred vouchers a day, lead the planner to the date index).
TEST(Numbering, TheCachedNextNumberTakesNoStepPerDayBooked) {
    kit::Company co;
    const int64_t sales = kit::numbered_type(co, "Shop Sales", "Sales", "S/", 4);
    co.exec("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k+1 FROM n WHERE k<20000) "
            "INSERT INTO vouchers(vtype,number,date) SELECT " + std::to_string(sales) +
            ", 'S/'||k, CAST(strftime('%Y%m%d', '2026-04-01', '+'||(k*60/20001)||' days') AS INTEGER) FROM n");
    co.exec("ANALYZE"); // as the upgrade of a file leaves it
    const std::string path = co.db_path();
    co.close();
    Books b;
    b.open(path);
    EXPECT_EQ(next_voucher_number(b, sales), "S/20001");
    const int64_t before = b.db.vm_steps();
    EXPECT_EQ(next_voucher_number(b, sales), "S/20001");
    EXPECT_LT(b.db.vm_steps() - before, 100);
}

TEST(Numbering, SavedVouchersFollowOneAnother) {
    kit::Company co;
    Books& b = co.books();
    const int64_t type = kit::numbered_type(co, "Shop Sales", "Sales", "S/", 4);
    const int64_t cash = b.ledger_by_name("Cash")->id;
    const int64_t sales = b.ledger_by_name("Sales")->id;
    for (const char* expected : {"S/0001", "S/0002", "S/0003"}) {
        Voucher v = kit::voucher(b, "Shop Sales", 20260410, {kit::line_of(cash, 5000), kit::line_of(sales, -5000)});
        v.number = "   "; // blanks only count as no number
        save_voucher(b, v);
        EXPECT_EQ(v.number, expected);
        EXPECT_EQ(load_voucher(b, v.id).number, expected);
    }
    // The save moved the cache on, so the next number needs no rescan.
    ASSERT_TRUE(b.number_cache.count(type));
    EXPECT_EQ(b.number_cache[type].highest, 3);
    EXPECT_EQ(next_voucher_number(b, type), "S/0004");
}

TEST(Numbering, CacheAnswersOnlyWhileNoVoucherOrTypeChanged) {
    kit::Company co;
    Books& b = co.books();
    const int64_t type = kit::numbered_type(co, "Shop Sales", "Sales", "S/", 4);
    kit::raw_voucher(co, type, "S/0007");
    EXPECT_EQ(next_voucher_number(b, type), "S/0008");
    // A cache entry that still matches is believed (shown by planting a higher serial)...
    b.number_cache[type].highest = 41;
    EXPECT_EQ(next_voucher_number(b, type), "S/0042");
    // ...through writes that touch no voucher (the working date, a setting)...
    b.meta_set("some_key", "x");
    b.meta_set("today", "20260420");
    EXPECT_EQ(next_voucher_number(b, type), "S/0042");
    // ...while any write to a voucher makes the next request rescan...
    co.exec("UPDATE vouchers SET narration='n' WHERE vtype=" + std::to_string(type));
    EXPECT_EQ(next_voucher_number(b, type), "S/0008");
    // ...and so does a change of the type's numbering.
    b.number_cache[type].highest = 41;
    co.exec("UPDATE vtypes SET prefix='T/' WHERE id=" + std::to_string(type));
    EXPECT_EQ(next_voucher_number(b, type), "T/0001");
    co.exec("UPDATE vtypes SET prefix='S/' WHERE id=" + std::to_string(type));
    EXPECT_EQ(next_voucher_number(b, type), "S/0008");
    // A save rolled back leaves the change count moved and the highest id back: rescan.
    {
        Tx tx(b.db);
        kit::raw_voucher(co, type, "S/0100");
        EXPECT_EQ(next_voucher_number(b, type), "S/0101");
    }
    EXPECT_EQ(next_voucher_number(b, type), "S/0008");

    // Saving a voucher of another type keeps this type's entry true.
    b.number_cache[type].highest = 41;
    const int64_t cash = b.ledger_by_name("Cash")->id;
    Voucher receipt = kit::voucher(b, "Receipt", 20260410, {kit::line_of(cash, 100), kit::line_of(b.ledger_by_name("Sales")->id, -100)});
    save_voucher(b, receipt);
    EXPECT_EQ(next_voucher_number(b, type), "S/0042");
}

class Renumber : public ::testing::Test {
protected:
    kit::Company co;
    Books& b = co.books();
    int64_t type = kit::numbered_type(co, "Shop Sales", "Sales", "A", 0, "", 1, "Manual", false);
    int64_t ram = kit::party(co, "Ram Stores");
    int64_t sales = b.ledger_by_name("Sales")->id;
    int64_t cash = b.ledger_by_name("Cash")->id;

    // A sale whose automatic bill takes its number.
    int64_t sale(const std::string& number, int64_t amount = 100000) {
        Voucher v = kit::voucher(b, "Shop Sales", 20260410, {kit::line_of(ram, amount), kit::line_of(sales, -amount)},
                                 ram, number);
        return save_voucher(b, v);
    }
    int64_t receipt_against(const std::string& bill_name, int64_t amount) {
        Voucher v = kit::voucher(b, "Receipt", 20260412,
                                 {kit::line_of(cash, amount),
                                  kit::line_of(ram, -amount, {kit::bill("Agst Ref", bill_name, -amount)})},
                                 ram);
        return save_voucher(b, v);
    }
    void new_style(const std::string& prefix, int width, const std::string& suffix = "") {
        co.exec("UPDATE vtypes SET prefix='" + prefix + "', width=" + std::to_string(width) + ", suffix='" + suffix +
                "' WHERE id=" + std::to_string(type));
    }
    std::string number_of(int64_t id) { return load_voucher(b, id).number; }
    std::string bill_names(int64_t voucher) {
        return co.text("SELECT group_concat(name, ',') FROM (SELECT name FROM bills WHERE voucher=" +
                       std::to_string(voucher) + " ORDER BY id)");
    }
};

TEST_F(Renumber, KeepsSerialsAndCarriesBillsAlong) {
    const int64_t a7 = sale("A7");
    const int64_t x5 = sale("X-5");
    const int64_t rcpt = receipt_against("A7", 40000);
    new_style("B", 3);
    EXPECT_EQ(renumber_vouchers(b, type, "A", "", 0), 1);
    EXPECT_EQ(number_of(a7), "B007");
    EXPECT_EQ(number_of(x5), "X-5");
    EXPECT_EQ(bill_names(a7), "B007");
    EXPECT_EQ(bill_names(rcpt), "B007");
    EXPECT_EQ(co.text("SELECT info FROM history WHERE action='Renumbered'"), "1 voucher(s) to prefix 'B' suffix ''");
    EXPECT_EQ(co.text("SELECT name FROM history WHERE action='Renumbered'"), "Shop Sales");
}

TEST_F(Renumber, DigitsOnlyNumbersAreRenumberedAndNothingChangedStillLogs) {
    const int64_t seven = sale("7");
    new_style("B", 3);
    EXPECT_EQ(renumber_vouchers(b, type, "A", "", 0), 1);
    EXPECT_EQ(number_of(seven), "B007");
    EXPECT_EQ(renumber_vouchers(b, type, "B", "", 3), 0);
    EXPECT_EQ(kit::history_count(co, "Voucher Type", "Renumbered"), 2);
}

TEST_F(Renumber, RefusesNumbersThatWouldCollide) {
    const int64_t a7 = sale("A7");
    const int64_t seven = sale("7");
    const int64_t b007 = sale("B007"); // kept as it is: not of the old style
    new_style("B", 3);
    try {
        renumber_vouchers(b, type, "A", "", 0);
        FAIL() << "renumbering should be refused";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot renumber: vouchers 'A7' and '7' would both be numbered 'B007'");
    }
    EXPECT_EQ(number_of(a7), "A7");
    EXPECT_EQ(number_of(seven), "7");
    EXPECT_EQ(number_of(b007), "B007");
    EXPECT_EQ(kit::history_count(co, "Voucher Type", "Renumbered"), 0);

    // A new number equal to a number that stays is refused as well.
    co.exec("DELETE FROM vouchers WHERE id=" + std::to_string(seven));
    EXPECT_THROW(renumber_vouchers(b, type, "A", "", 0), std::runtime_error);
    EXPECT_EQ(number_of(a7), "A7");
}

TEST_F(Renumber, RefusesToMergeWithABillThatStays) {
    const int64_t a7 = sale("A7");
    co.exec("INSERT INTO bills(ledger,kind,name,date,amount) VALUES(" + std::to_string(ram) +
            ",'New Ref','B007',20250301,500)");
    new_style("B", 3);
    try {
        renumber_vouchers(b, type, "A", "", 0);
        FAIL() << "renumbering should be refused";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot renumber: Ram Stores already has a bill named 'B007'");
    }
    EXPECT_EQ(number_of(a7), "A7");
    EXPECT_EQ(bill_names(a7), "A7");
}

TEST_F(Renumber, NeverMergesAnotherVouchersBills) {
    // Old style: no prefix. New style: prefix 1. Voucher 5 becomes 15 while voucher 15
    // becomes 115; the bills of each must stay its own.
    co.exec("UPDATE vtypes SET prefix='' WHERE id=" + std::to_string(type));
    const int64_t five = sale("5", 50000);
    const int64_t fifteen = sale("15", 150000);
    const int64_t paid15 = receipt_against("15", 150000);
    const int64_t paid5 = receipt_against("5", 20000);
    new_style("1", 0);
    EXPECT_EQ(renumber_vouchers(b, type, "", "", 0), 2);
    EXPECT_EQ(number_of(five), "15");
    EXPECT_EQ(number_of(fifteen), "115");
    EXPECT_EQ(bill_names(five), "15");
    EXPECT_EQ(bill_names(fifteen), "115");
    EXPECT_EQ(bill_names(paid15), "115");
    EXPECT_EQ(bill_names(paid5), "15");
}

TEST_F(Renumber, RefusedPermissionChangesNothing) {
    const int64_t a7 = sale("A7");
    new_style("B", 3);
    b.perm_check = [](const std::string& p) {
        if (p == "alter_vouchers") throw std::runtime_error("Your role (Clerk) cannot alter vouchers in this company");
    };
    EXPECT_THROW(renumber_vouchers(b, type, "A", "", 0), std::runtime_error);
    b.perm_check = nullptr;
    EXPECT_EQ(number_of(a7), "A7");
}

TEST(Numbering, RenumberingAnOrderCarriesItsNumberIntoNotesNotOtherOrders) {
    kit::Company co;
    Books& b = co.books();
    const int64_t ram = kit::party(co, "Ram Stores");
    const int64_t item = co.item("Widget");
    const int64_t so = kit::numbered_type(co, "Orders", "Sales Order", "SO", 0, "", 1, "Manual", false);
    const int64_t dn = kit::numbered_type(co, "Notes", "Delivery Note", "", 0, "", 1, "Manual", false);

    Voucher order = kit::voucher(b, "Orders", 20260405, {}, ram, "SO5");
    order.inv = {kit::stock(item, 10, 100, 100000)};
    save_voucher(b, order);
    // A note numbered 5 that fulfils order SO5.
    Voucher note = kit::voucher(b, "Notes", 20260406, {}, ram, "5");
    note.inv = {kit::stock(item, 4, 100, 40000)};
    note.inv[0].order_no = "SO5";
    save_voucher(b, note);

    co.exec("UPDATE vtypes SET prefix='SO/', width=3 WHERE id=" + std::to_string(so));
    EXPECT_EQ(renumber_vouchers(b, so, "SO", "", 0), 1);
    EXPECT_EQ(load_voucher(b, order.id).inv[0].order_no, "SO/005");
    EXPECT_EQ(load_voucher(b, note.id).inv[0].order_no, "SO/005");

    // Renumbering the notes moves their tracking numbers, never the order number they carry.
    co.exec("UPDATE vtypes SET prefix='DN-' WHERE id=" + std::to_string(dn));
    EXPECT_EQ(renumber_vouchers(b, dn, "", "", 0), 1);
    const Voucher moved = load_voucher(b, note.id);
    EXPECT_EQ(moved.number, "DN-5");
    EXPECT_EQ(moved.inv[0].tracking_no, "DN-5");
    EXPECT_EQ(moved.inv[0].order_no, "SO/005");
}

TEST(Numbering, VoucherTitle) {
    kit::Company co;
    Books& b = co.books();
    const int64_t vora = co.ledger("Vora Durod", "Sundry Debtors");
    co.exec("INSERT INTO vouchers(id,vtype,number,date,party) VALUES(12," + std::to_string(kit::vtype_id(b, "Sales")) +
            ",'12',20260401," + std::to_string(vora) + ")");
    co.exec("INSERT INTO vouchers(id,vtype,number,date) VALUES(13," + std::to_string(kit::vtype_id(b, "Receipt")) +
            ",'3',20250615)");
    EXPECT_EQ(voucher_title(b, 12), "Sales No. 12  1-Apr-26  Vora Durod");
    EXPECT_EQ(voucher_title(b, 13), "Receipt No. 3  15-Jun-25");
    EXPECT_EQ(voucher_title(b, 14), "");
}

} // namespace
