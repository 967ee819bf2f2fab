// Voucher numbering: the serial inside a number, the next number and its cache, renumbering
// (with the refusal of colliding numbers and the bills and lines that follow a number), and
// voucher titles.
#include "core/kept_bulk.h"
#include "core/numbering.h"
#include "core/page_reads.h"
#include "core/voucher_io.h"
#include "tests/kit/company.h"
#include "tests/kit/vouchers.h"

#include <gtest/gtest.h>

#include <functional>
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

// The highest serial of each type kept in the company file: after each change below (most
// of them made by another connection) the copy that asked before, a new process and a new
// process that reads the type afresh all give the same next number.
struct SalesBooks {
    kit::Company co;
    Books& b = co.books();
    int64_t sales = kit::numbered_type(co, "Shop Sales", "Sales", "S/", 4);
    int64_t journal = kit::numbered_type(co, "Day Journal", "Journal", "J/", 3);
    int64_t s1 = kit::raw_voucher(co, sales, "S/0001");
    int64_t s9 = kit::raw_voucher(co, sales, "S/0009"); // the highest, not the newest
    int64_t s3 = kit::raw_voucher(co, sales, "S/0003");
    int64_t j1 = kit::raw_voucher(co, journal, "J/001");
    int64_t s5 = kit::raw_voucher(co, sales, "S/0005"); // the newest

    std::string kept(const std::string& what)
    {
        return co.text("SELECT " + what + " FROM number_tops WHERE vtype=" + std::to_string(sales));
    }
    // A new process: nothing cached.
    std::string asked_anew()
    {
        Books other;
        other.open(co.db_path());
        return next_voucher_number(other, sales);
    }
    // A new process that reads every number of the type.
    std::string scanned_anew()
    {
        Books other;
        other.open(co.db_path());
        sql_exec(other.db, "DELETE FROM number_tops");
        return next_voucher_number(other, sales);
    }
};

// Another copy's change, on its own connection.
void elsewhere(const std::string& path, const std::function<void(Db&)>& change)
{
    Db db;
    db.open(path);
    change(db);
}

void bulk_add(Db& db, const std::string& values)
{
    Tx tx(db);
    const int64_t first = begin_kept_bulk(db);
    sql_exec(db, "INSERT INTO vouchers(vtype,number,date) VALUES" + values);
    end_kept_bulk(db, first, false);
    tx.commit();
}

// `text` with {S}, {J} and {s3} replaced by the sales type, the journal type and a sale's id.
std::string with_ids(std::string text, const SalesBooks& t)
{
    const std::pair<const char*, int64_t> names[] = {{"{S}", t.sales}, {"{J}", t.journal}, {"{s3}", t.s3}};
    for (const auto& [name, id] : names)
        for (size_t at; (at = text.find(name)) != std::string::npos;)
            text.replace(at, std::string_view(name).size(), std::to_string(id));
    return text;
}

TEST(KeptHighest, EveryChangeIsFollowedOrForgotten)
{
    using Change = std::function<void(SalesBooks&)>;
    struct Case {
        const char* id;
        std::string elsewhere_sql; // run by another connection
        Change change;             // else made by this one
        const char* expected;
    };
    auto own = [](const char* sql) { return [sql](SalesBooks& t) { t.co.exec(with_ids(sql, t)); }; };
    const Case cases[] = {
        {"delete of the highest", "DELETE FROM vouchers WHERE number='S/0009'", {}, "S/0006"},
        {"delete of another", "DELETE FROM vouchers WHERE number='S/0003'", {}, "S/0010"},
        {"delete of the newest", "DELETE FROM vouchers WHERE number='S/0005'", {}, "S/0010"},
        {"the highest's number lowered", "UPDATE vouchers SET number='S/0002' WHERE number='S/0009'", {}, "S/0006"},
        {"another's number raised", "UPDATE vouchers SET number='S/0077' WHERE number='S/0003'", {}, "S/0078"},
        {"the highest moved to another type", "UPDATE vouchers SET vtype={J} WHERE number='S/0009'", {}, "S/0006"},
        {"an older voucher moved into the type", "UPDATE vouchers SET vtype={S}, number='S/0050' WHERE number='J/001'",
         {}, "S/0051"},
        {"a new voucher", "INSERT INTO vouchers(vtype,number,date) VALUES({S},'S/0100',20260411)", {}, "S/0101"},
        {"a new voucher of another type", "INSERT INTO vouchers(vtype,number,date) VALUES({J},'S/0100',20260411)", {},
         "S/0010"},
        {"a voucher written under an id already passed",
         "DELETE FROM vouchers WHERE number='S/0003'; "
         "INSERT INTO vouchers(id,vtype,number,date) VALUES({s3},{S},'S/0200',20260411)",
         {}, "S/0201"},
        {"the newest deleted and its id given again in bulk", "",
         [](SalesBooks& t) {
             elsewhere(t.co.db_path(), [&](Db& db) {
                 sql_exec(db, "DELETE FROM vouchers WHERE number='S/0005'");
                 bulk_add(db, with_ids("({S},'S/0042',20260411)", t));
                 EXPECT_EQ(db.scalar_int("SELECT id FROM vouchers WHERE number='S/0042'"), t.s5);
             });
         },
         "S/0043"},
        {"a bulk import", "",
         [](SalesBooks& t) {
             elsewhere(t.co.db_path(), [&](Db& db) {
                 bulk_add(db, with_ids("({J},'J/7',20260411),({S},'S/0300',20260411),({S},'S/0030',20260412)", t));
             });
         },
         "S/0301"},
        {"renumbered", "",
         [](SalesBooks& t) {
             t.co.exec(with_ids("UPDATE vtypes SET prefix='T/' WHERE id={S}", t));
             EXPECT_EQ(renumber_vouchers(t.b, t.sales, "S/", "", 4), 4);
         },
         "T/0010"},
        {"a new prefix", "", own("UPDATE vtypes SET prefix='' WHERE id={S}"), "0001"},
        {"a new suffix", "", own("UPDATE vtypes SET suffix='/26' WHERE id={S}"), "S/0010/26"},
        {"a new start", "", own("UPDATE vtypes SET start=100 WHERE id={S}"), "S/0100"},
        {"a new voucher rolled back", "",
         [](SalesBooks& t) {
             Tx tx(t.b.db);
             kit::raw_voucher(t.co, t.sales, "S/0500");
             EXPECT_EQ(next_voucher_number(t.b, t.sales), "S/0501");
         },
         "S/0010"},
        {"a raised number rolled back", "",
         [](SalesBooks& t) {
             Tx tx(t.b.db);
             sql_exec(t.b.db, "UPDATE vouchers SET number='S/0700' WHERE number='S/0003'");
             EXPECT_EQ(next_voucher_number(t.b, t.sales), "S/0701");
         },
         "S/0010"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SalesBooks t;
        EXPECT_EQ(next_voucher_number(t.b, t.sales), "S/0010");
        EXPECT_EQ(t.kept("highest||' '||top||' '||seen"), "9 " + std::to_string(t.s9) + " " + std::to_string(t.s5));
        if (c.change) c.change(t);
        else elsewhere(t.co.db_path(), [&](Db& db) { sql_exec(db, with_ids(c.elsewhere_sql, t)); });
        EXPECT_EQ(next_voucher_number(t.b, t.sales), c.expected);
        EXPECT_EQ(t.asked_anew(), c.expected);
        EXPECT_EQ(t.scanned_anew(), c.expected);
    }
}

// The kept highest is only written where it may be: a connection that cannot write, or a
// file of an earlier version opened read only, still gives the number.
TEST(KeptHighest, AReadOnlyConnectionOnlyWorksItOut)
{
    SalesBooks t;
    kit::Company& co = t.co;
    Books& b = t.b;
    const int64_t sales = t.sales;
    sql_exec(b.db, "DELETE FROM number_tops");
    const std::string path = co.db_path();
    Books r;
    r.open(path);
    r.db.open(path, OpenOptions{.create = false, .read_only = true});
    EXPECT_EQ(next_voucher_number(r, sales), "S/0010");
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM number_tops"), 0);
    r.db.close();
    kit::raw_sql(path, "DROP TABLE number_tops; DROP TRIGGER nt_vouchers_ai; DROP TRIGGER nt_vouchers_ad;"
                       "DROP TRIGGER nt_vouchers_au");
    r.db.open(path, OpenOptions{.create = false, .read_only = true});
    r.number_cache.clear();
    EXPECT_EQ(next_voucher_number(r, sales), "S/0010");
}

// A file that lost a trigger (an earlier version's) has it back on opening and forgets every
// kept row, which may have missed a change meanwhile.
TEST(KeptHighest, OpeningAFileWithoutItsTriggersForgetsTheRows)
{
    SalesBooks t;
    kit::Company& co = t.co;
    Books& b = t.b;
    const int64_t sales = t.sales;
    EXPECT_EQ(next_voucher_number(b, sales), "S/0010");
    const std::string path = co.db_path();
    co.close();
    kit::raw_sql(path, "DROP TRIGGER nt_vouchers_ad; DELETE FROM vouchers WHERE number='S/0009'");
    co.reopen();
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM sqlite_schema WHERE name='nt_vouchers_ad'"), 1);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM number_tops"), 0);
    EXPECT_EQ(next_voucher_number(co.books(), sales), "S/0006");
}

// Two copies saving vouchers of a type numbered "Multi-user Auto" in turn never give one
// number twice.
TEST(Numbering, CopiesSavingInTurnNeverShareANumber)
{
    kit::Company co;
    const int64_t type = kit::numbered_type(co, "Counter Sales", "Sales", "C/", 0, "", 1, "Multi-user Auto");
    Books other;
    other.open(co.db_path());
    Books* copies[] = {&co.books(), &other};
    for (int k = 0; k < 6; ++k) {
        Books& b = *copies[k % 2];
        const int64_t cash = b.ledger_by_name("Cash")->id, sales = b.ledger_by_name("Sales")->id;
        EXPECT_EQ(next_voucher_number(b, type), "C/" + std::to_string(k + 1));
        Voucher v = kit::voucher(b, "Counter Sales", 20260410, {kit::line_of(cash, 100), kit::line_of(sales, -100)});
        save_voucher(b, v);
        EXPECT_EQ(v.number, "C/" + std::to_string(k + 1));
    }
}

// A new process gives the next number from the kept highest and the vouchers after it, a
// few steps of SQLite however many vouchers the type has.
TEST(Numbering, ANewProcessReadsNotEveryNumberOfTheType)
{
    kit::Company co;
    const int64_t sales = kit::numbered_type(co, "Shop Sales", "Sales", "S/", 4);
    co.exec("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k+1 FROM n WHERE k<20000) "
            "INSERT INTO vouchers(vtype,number,date) SELECT " + std::to_string(sales) +
            ", 'S/'||k, CAST(strftime('%Y%m%d', '2026-04-01', '+'||(k*60/20001)||' days') AS INTEGER) FROM n");
    co.exec("ANALYZE"); // as the upgrade of a file leaves it
    const std::string path = co.db_path();
    co.close();
    auto steps_anew = [&](const char* expected) {
        Books b;
        b.open(path);
        const int64_t before = b.db.vm_steps();
        EXPECT_EQ(next_voucher_number(b, sales), expected);
        return b.db.vm_steps() - before;
    };
    EXPECT_GT(steps_anew("S/20001"), 20000); // the first reads the type whole
    EXPECT_LT(steps_anew("S/20001"), 300);
    // Another copy's new vouchers are read by id; a deletion below the highest forgets nothing.
    kit::raw_sql(path, "INSERT INTO vouchers(vtype,number,date) VALUES(" + std::to_string(sales) +
                           ",'S/20001',20260601),(" + std::to_string(sales) + ",'S/20002',20260601);"
                           "DELETE FROM vouchers WHERE number='S/17'");
    EXPECT_LT(steps_anew("S/20003"), 300);
    EXPECT_LT(steps_anew("S/20003"), 300);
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
