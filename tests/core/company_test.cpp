// A company's life on real files: creation with the default chart, numbering of
// company folders, the company list, opening (particulars, working date, seeding)
// and altering the particulars.
#include "core/capture.h"
#include "core/company.h"
#include "tests/kit/company.h"
#include "tests/kit/tempdir.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Makes a company through create_books and returns the path of its books.db. Number 0 leaves the
// folder number to create_books, which starts at 10000; any other number names the folder to use.
// create_books also writes the path into the CompanyInfo it is given, but that object is local
// here, so the returned string is all a caller gets.
std::string make_company(const std::string& data, const std::string& name, int number = 0)
{
    CompanyInfo info = kit::company_info(name);
    return create_books(data, info, number);
}

// Runs statements on a company file outside any Books.
void exec_file(const std::string& path, const std::string& sql)
{
    // The connection lives only for this call, so a test makes its edits between two openings of
    // Books rather than beside one. Opening also creates a file that is not there yet, which the
    // list test uses to plant foreign databases in empty folders.
    Db db;
    db.open(path);
    sql_exec(db.handle(), sql);
}

// Returns the message of the std::exception that f throws, or "" when f returns normally. An empty
// result therefore means no error, and tests that don't care about the wording just check that the
// result is not empty. Anything thrown that is not a std::exception passes through and fails the
// test.
std::string thrown(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(CreateBooks, NewCompanyHoldsTheDefaultChart)
{
    kit::TempDir dir;
    // Only a path: the folder does not exist yet, so create_books has to make the data folder as
    // well as 10000 inside it.
    const std::string data = dir.file("Data");
    CompanyInfo info = kit::company_info("Shree Ganesh Traders");
    info.gstin = "08ABCDE1234F1Z5";
    info.gst_comp_rate = 1.5;
    const std::string path = create_books(data, info, 0);
    EXPECT_EQ(path, data + "/10000/books.db");
    EXPECT_EQ(info.path, path);
    EXPECT_TRUE(fs::exists(path));
    // The books are built under the name books.db.new, and a finished creation must leave none of
    // it behind.
    EXPECT_FALSE(fs::exists(data + "/10000/books.db.new"));

    Db db;
    db.open(path);
    auto count = [&](const std::string& sql) { return db.scalar_int(sql); };
    auto text = [&](const std::string& sql) {
        Stmt st(db, sql);
        return st.step() ? st.column_text(0) : std::string("<none>");
    };
    EXPECT_EQ(count("SELECT COUNT(*) FROM groups"), 28);
    EXPECT_EQ(count("SELECT COUNT(*) FROM groups WHERE reserved=1"), 28);
    EXPECT_EQ(count("SELECT COUNT(*) FROM vtypes"), 23);
    // A type whose name equals its base is a base type. The other two of the 23 are built on a
    // base of another name, as Asset Purchase is on Purchase, checked further down.
    EXPECT_EQ(count("SELECT COUNT(*) FROM vtypes WHERE name=base"), 21);
    EXPECT_EQ(count("SELECT COUNT(*) FROM units"), 45);
    EXPECT_EQ(count("SELECT COUNT(*) FROM godowns"), 1);
    EXPECT_EQ(text("SELECT name FROM godowns"), "Main Location");
    // The inner query sorts before group_concat joins the names. Cash comes before CGST only when
    // case is ignored: compared byte by byte, 'G' (71) sorts before 'a' (97) and CGST would lead.
    EXPECT_EQ(text("SELECT group_concat(name,'|') FROM (SELECT name FROM ledgers ORDER BY name)"),
              "Cash|CGST|IGST|Profit & Loss A/c|Purchase|Round Off|Sales|SGST");
    EXPECT_EQ(text("SELECT v FROM meta WHERE k='cfg.data_ver'"), "4");
    EXPECT_EQ(text("SELECT v FROM meta WHERE k='seed_units'"), "1");
    EXPECT_EQ(text("SELECT v FROM meta WHERE k='seed_types2'"), "1");
    EXPECT_EQ(text("SELECT v FROM meta WHERE k='name'"), "Shree Ganesh Traders");
    EXPECT_EQ(text("SELECT v FROM meta WHERE k='gstin'"), "08ABCDE1234F1Z5");
    // The rate is kept as text in its shortest form, so 1.5 must read "1.5" and not "1.500000".
    EXPECT_EQ(text("SELECT v FROM meta WHERE k='gst_comp_rate'"), "1.5");
    EXPECT_EQ(text("SELECT v FROM meta WHERE k='state'"), "Rajasthan");

    // The system uids that make built-in masters the same record in every company.
    struct Uid {
        const char* table;
        const char* where;
        const char* uid;
    };
    // The uid is "sys-", a short mark for the table and the name in lower case, with spaces and
    // punctuation kept: the unit Sq.Ft gives sys-u-sq.ft. The godown is the exception, ending in
    // "main" although its name is Main Location. Changing how a uid is formed would make the same
    // built-in master a different record from one company to the next.
    const std::vector<Uid> uids = {
        {"groups", "name='Capital Account'", "sys-g-capital account"},
        {"groups", "name='Sundry Debtors'", "sys-g-sundry debtors"},
        {"ledgers", "name='Cash'", "sys-l-cash"},
        {"ledgers", "name='Profit & Loss A/c'", "sys-l-profit & loss a/c"},
        {"ledgers", "name='Sales'", "sys-l-sales"},
        {"ledgers", "name='Purchase'", "sys-l-purchase"},
        {"ledgers", "name='CGST'", "sys-l-cgst"},
        {"ledgers", "name='SGST'", "sys-l-sgst"},
        {"ledgers", "name='IGST'", "sys-l-igst"},
        {"ledgers", "name='Round Off'", "sys-l-round off"},
        {"vtypes", "name='Payment'", "sys-v-payment"},
        {"vtypes", "name='Manufacturing Journal'", "sys-v-manufacturing journal"},
        {"vtypes", "name='Asset Purchase'", "sys-v-asset purchase"},
        {"vtypes", "name='Expense Purchase'", "sys-v-expense purchase"},
        {"units", "symbol='Sq.Ft'", "sys-u-sq.ft"},
        {"godowns", "name='Main Location'", "sys-gd-main"},
    };
    for (const Uid& u : uids) {
        SCOPED_TRACE(u.uid);
        EXPECT_EQ(text(std::string("SELECT uid FROM ") + u.table + " WHERE " + u.where), u.uid);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM groups WHERE uid NOT LIKE 'sys-g-%'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM units WHERE uid NOT LIKE 'sys-u-%'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM vtypes WHERE uid NOT LIKE 'sys-v-%'"), 0);
    // Built-in rows are not changes of the user's: only the company's particulars wait
    // for sync, and there is no history.
    EXPECT_EQ(text("SELECT group_concat(kind||':'||uid) FROM sync_outbox"), "meta:company");
    // The seeded rows must leave no audit entries, unlike ledgers added later by
    // ensure_tax_ledgers, which are recorded in history.
    EXPECT_EQ(count("SELECT COUNT(*) FROM history"), 0);
    EXPECT_EQ(count("SELECT applying FROM sync_ctl"), 0);

    // Voucher types, their abbreviations and single entry mode.
    EXPECT_EQ(text("SELECT abbr||'/'||single_entry||'/'||numbering FROM vtypes WHERE name='Receipt'"),
              "Rece/1/Automatic");
    EXPECT_EQ(text("SELECT abbr||'/'||single_entry FROM vtypes WHERE name='Journal'"), "Jour/0");
    EXPECT_EQ(text("SELECT abbr||'/'||base||'/'||single_entry||'/'||inv_mode FROM vtypes WHERE name='Asset Purchase'"),
              "APur/Purchase/0/Accounting Invoice");
    // The tax and trading ledgers the invoices use.
    EXPECT_EQ(text("SELECT g.name||'/'||l.inventory FROM ledgers l JOIN groups g ON g.id=l.grp WHERE l.name='Sales'"),
              "Sales Accounts/1");
    EXPECT_EQ(text("SELECT g.name||'/'||l.tax_type||'/'||l.duty_head FROM ledgers l JOIN groups g ON g.id=l.grp "
                   "WHERE l.name='SGST'"),
              "Duties & Taxes/GST/SGST/UTGST");
    EXPECT_EQ(text("SELECT g.name||'/'||l.roundoff FROM ledgers l JOIN groups g ON g.id=l.grp "
                   "WHERE l.name='Round Off'"),
              "Indirect Expenses/1");
    EXPECT_EQ(text("SELECT v FROM meta WHERE k='f_discount'"), "0");
    EXPECT_EQ(text("SELECT v FROM meta WHERE k='f_billwise'"), "1");
    // In LIKE a bare underscore matches any character, so 'f_%' would also count keys such as
    // fy_from. The escape makes it a literal underscore; the doubled backslash in C++ reaches SQL
    // as a single one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM meta WHERE k LIKE 'f\\_%' ESCAPE '\\'"), 16); // 15 + f_inventory
}

// Automatic numbering passes over any entry that already bears the number, whether a plain file
// (10002) or an empty folder (10004). An explicit number is less strict: an existing folder is
// accepted as long as it holds no books.db.
TEST(CreateBooks, NumbersNamesAndFolders)
{
    kit::TempDir dir;
    const std::string data = dir.path();
    EXPECT_EQ(make_company(data, "One"), data + "/10000/books.db");
    EXPECT_EQ(make_company(data, "Two"), data + "/10001/books.db");
    ASSERT_TRUE(kit::write_file(data + "/10002", "not a folder"));
    EXPECT_EQ(make_company(data, "Three"), data + "/10003/books.db");
    fs::create_directory(data + "/10004");
    EXPECT_EQ(make_company(data, "Four"), data + "/10005/books.db");

    // An explicit number: a folder without books.db is used, one with it refused.
    fs::create_directory(data + "/20000");
    EXPECT_EQ(make_company(data, "Given", 20000), data + "/20000/books.db");
    EXPECT_EQ(thrown([&] { make_company(data, "Again", 20000); }), "Data folder 20000 is already in use");
    EXPECT_EQ(make_company(data, "Fresh", 30000), data + "/30000/books.db");

    // A blank name is refused before anything is made.
    const std::string other = dir.file("Other");
    // A name of blanks and tabs counts as blank, just like an empty one. The check has to come
    // before any folder is made, which is why the data folder itself must still be missing
    // afterwards.
    EXPECT_EQ(thrown([&] { make_company(other, " \t "); }), "Company name cannot be blank");
    EXPECT_EQ(thrown([&] { make_company(other, ""); }), "Company name cannot be blank");
    EXPECT_FALSE(fs::exists(other));

    // The name is stored as typed.
    const std::string padded = make_company(data, "  Padded  ");
    Books b;
    b.open(padded);
    EXPECT_EQ(b.info.name, "  Padded  ");
}

// A creation that fails part-way (here: the disk refuses to grow the file) leaves no
// company folder behind and nothing that the company list shows.
TEST(CreateBooks, FailurePartWayLeavesNothingListed)
{
    kit::TempDir dir;
    const std::string data = dir.path();
    const std::string first = make_company(data, "Kept");

    // The limit applies to the whole test process, so the old value is kept and put back before
    // anything else writes a file.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored the write fails with an error instead, and that error can travel up through
    // SQLite to create_books.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again without privileges. At 48 KiB (49152 bytes) the file can be started but not
    // completed.
    small.rlim_cur = 48 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    // No ASSERT may stand between lowering and restoring the limit: a failed one returns from the
    // test at once and would leave the small limit in force for the tests that follow.
    try {
        make_company(data, "Broken");
    } catch (const std::exception& e) {
        error = e.what();
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(error.empty());
    // 10000 belongs to "Kept", so 10001 is the folder the failed creation would have taken.
    EXPECT_FALSE(fs::exists(data + "/10001"));
    const auto list = list_companies(data);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "Kept");
    // The number is free again for the next company.
    EXPECT_EQ(make_company(data, "Next"), data + "/10001/books.db");
}

// Here the folder was there before the call, so a failed creation must leave it and its contents
// alone, unlike an automatically numbered folder, which goes away with the failure.
TEST(CreateBooks, FailureInAGivenFolderKeepsTheFolder)
{
    kit::TempDir dir;
    // books.db.new is made as a directory, which SQLite can't open as a database file. The entry
    // inside keeps it from being removed as an empty directory. The same call creates folder 40000
    // itself.
    const std::string data = dir.path();
    // A stale entry in the way of the file being built: the open fails.
    fs::create_directories(data + "/40000/books.db.new/blocked");
    EXPECT_FALSE(thrown([&] { make_company(data, "Blocked", 40000); }).empty());
    EXPECT_TRUE(fs::exists(data + "/40000/books.db.new/blocked"));
    EXPECT_FALSE(fs::exists(data + "/40000/books.db"));
    EXPECT_TRUE(list_companies(data).empty());
}

// Builds a data folder with good companies, an old one and several kinds of entry that are not
// companies, then checks both results of list_companies: the sorted list, and the skipped entries
// with their reasons.
TEST(ListCompanies, SortsAndSkipsWhatIsNotACompany)
{
    kit::TempDir dir;
    const std::string data = dir.path();
    EXPECT_TRUE(list_companies(data).empty());
    EXPECT_TRUE(list_companies(dir.file("missing")).empty());

    make_company(data, "beta");                              // 10000
    const std::string alpha = make_company(data, "Alpha");   // 10001
    make_company(data, "gamma");                             // 10002
    fs::create_directory(data + "/10003");                   // no books.db
    ASSERT_TRUE(kit::write_file(data + "/10004", "a file")); // a file, not a folder
    fs::create_directory(data + "/abc");
    // Creation leaves everything in books.db with no side files, so copying that one file gives a
    // complete company. The folder name is then the only reason left to skip it.
    fs::copy_file(alpha, data + "/abc/books.db");            // a company in a folder not named by a number
    fs::create_directory(data + "/10005");
    ASSERT_TRUE(kit::write_file(data + "/10005/books.db", "this is not a database at all, just text"));
    fs::create_directory(data + "/10006");
    fs::create_directory(data + "/10007");
    exec_file(data + "/10006/books.db", "CREATE TABLE other(x)"); // a database without meta
    // Holds only a name and a start of year, with no data version, state or vouchers table, so
    // each of those has to be filled in or tolerated by the list.
    exec_file(data + "/10007/books.db", "CREATE TABLE meta(k TEXT PRIMARY KEY, v TEXT);"
                                        "INSERT INTO meta VALUES('name','Old Firm'),('fy_from','20240401')");
    // The entries 10003 to 10007 are all taken by now, by folders and by one plain file, so the
    // next number is 10008.
    const std::string delta = make_company(data, "Delta");   // 10008
    // The later of the two voucher dates, 20260502, should become last_date. The meta rows are
    // written as upserts because a key such as state is already there from creation, and a plain
    // INSERT would fail on it.
    exec_file(delta, "INSERT INTO vouchers(vtype,date) VALUES(1,20260420),(1,20260502);"
                     "INSERT INTO meta(k,v) VALUES('state','Gujarat') ON CONFLICT(k) DO UPDATE SET v=excluded.v;"
                     "INSERT INTO meta(k,v) VALUES('sync_company','oc-77') ON CONFLICT(k) DO UPDATE SET v=excluded.v");

    struct Row {
        std::string name;
        int number;
        bool needs_upgrade;
        std::string state;
        int last_date;
        int fy_from;
    };
    // The order is by name with case ignored. A byte order would put Delta and Old Firm ahead of
    // beta. Old Firm's file has no state, yet the list shows Rajasthan; opening books without a
    // state gives an empty one instead, so the two readers differ on purpose in these tests.
    const std::vector<Row> expected = {
        {"Alpha", 10001, false, "Rajasthan", 0, 20260401},
        {"beta", 10000, false, "Rajasthan", 0, 20260401},
        {"Delta", 10008, false, "Gujarat", 20260502, 20260401},
        {"gamma", 10002, false, "Rajasthan", 0, 20260401},
        // No data version: an older release's company; no vouchers table: date 0.
        {"Old Firm", 10007, true, "Rajasthan", 0, 20240401},
    };
    std::vector<SkippedCompany> skipped;
    auto list = list_companies(data, &skipped);
    // Only numbered folders are companies; entries without books.db are no companies at all.
    std::vector<std::string> skipped_entries;
    // Each entry becomes one "entry: reason" string, so a single comparison covers the contents,
    // the count and the order. The empty folder 10003 and the plain file 10004 must appear in
    // neither result.
    for (const SkippedCompany& s : skipped) skipped_entries.push_back(s.entry + ": " + s.reason);
    EXPECT_EQ(skipped_entries, (std::vector<std::string>{"10005: file is not a database",
                                                         "10006: not a company book (no meta table)",
                                                         "abc: not a numbered company folder"}));
    // Stops the test on a wrong count, since the loop below indexes list by the size of expected.
    ASSERT_EQ(list.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Row& e = expected[i];
        const CompanyInfo& c = list[i];
        SCOPED_TRACE(e.name + " " + std::to_string(e.number));
        EXPECT_EQ(c.name, e.name);
        EXPECT_EQ(c.number, e.number);
        EXPECT_EQ(c.needs_upgrade, e.needs_upgrade);
        EXPECT_EQ(c.state, e.state);
        EXPECT_EQ(c.last_date, e.last_date);
        EXPECT_EQ(c.fy_from, e.fy_from);
        EXPECT_EQ(fs::path(c.path).filename(), "books.db");
    }
    // Index 2 is Delta, the company given this value above; it holds only for the sorted order
    // just checked.
    EXPECT_EQ(list[2].sync_company, "oc-77");
}

// The working date is taken from the stored "today" if there is one, else from the latest voucher,
// else from the books-from date. The test adds these sources one at a time, weakest first, and
// opens the file anew after each step.
TEST(OpenBooks, ParticularsNumberAndWorkingDate)
{
    kit::TempDir dir;
    const std::string data = dir.path();
    CompanyInfo info = kit::company_info("Open Test");
    // Later than the start of the year (20260401 in the kit's particulars), so the working date
    // below shows which of the two was used.
    info.books_from = 20260501;
    info.city = "Jaipur";
    const std::string path = create_books(data, info, 0);

    {
        Books b;
        b.open(path);
        EXPECT_EQ(b.path, path);
        EXPECT_EQ(b.info.path, path);
        EXPECT_EQ(b.info.number, 10000);
        EXPECT_EQ(b.info.name, "Open Test");
        EXPECT_EQ(b.info.city, "Jaipur");
        EXPECT_EQ(b.info.gst_comp_rate, 1.0);
        EXPECT_TRUE(b.info.f_inventory);
        EXPECT_EQ(b.today, 20260501); // no "today", no vouchers: the books-from date
        EXPECT_EQ(b.groups.size(), 28u);
        EXPECT_EQ(b.vtypes.size(), 23u);
        EXPECT_EQ(b.units.size(), 45u);
    }
    // The later date goes in first, so taking the date of the last row added would give 20260520
    // and fail.
    exec_file(path, "INSERT INTO vouchers(vtype,date) VALUES(1,20260610),(1,20260520);"
                    "DELETE FROM meta WHERE k='state'");
    {
        Books b;
        b.open(path);
        EXPECT_EQ(b.today, 20260610); // the latest voucher
        EXPECT_EQ(b.info.state, "");  // a missing state opens empty
    }
    // Differs from both the latest voucher date and the books-from date, so only the stored value
    // can give this result.
    exec_file(path, "INSERT INTO meta(k,v) VALUES('today','20260701')");
    {
        Books b;
        b.open(path);
        EXPECT_EQ(b.today, 20260701);
        // The PC's date is replaceable; by default it is a real calendar date.
        const int pc = b.local_date();
        // Dates are whole numbers in year, month, day order, so these bounds accept days from
        // 2000-01-02 up to the end of 2999 and reject a zero or a count of seconds.
        EXPECT_GT(pc, 20000101);
        EXPECT_LT(pc, 30000000);
        b.local_date = [] { return 20261231; };
        EXPECT_EQ(b.local_date(), 20261231);
    }
    EXPECT_THROW(
        {
            Books b;
            b.open(dir.file("nofolder/x/books.db"));
        },
        std::exception);
}

TEST(OpenBooks, SeedingRestoresStandardMasters)
{
    kit::Company co;
    Books& b = co.books();
    // Nothing is written when everything is in place.
    const int64_t before = b.db.total_changes();
    // total_changes counts the rows inserted, updated or deleted on this connection since it was
    // opened. Even an update that writes the same value back would raise it, so an equal count
    // means that seeding wrote no row.
    b.seed_masters();
    EXPECT_EQ(b.db.total_changes(), before);

    co.exec("DELETE FROM vtypes WHERE name='Payment'");
    co.exec("UPDATE vtypes SET name='Bank Receipt' WHERE name='Receipt'");
    co.exec("DELETE FROM units WHERE symbol='Box'");
    // Read after the edits above, so the later comparison measures only what reopening and its
    // seeding add to the queue.
    const int64_t pending = docsync::pending_count(b.db);
    co.reopen();
    Books& r = co.books();
    ASSERT_NE(r.vtype_by_name("Payment"), nullptr);
    EXPECT_EQ(co.text("SELECT uid FROM vtypes WHERE name='Payment'"), "sys-v-payment");
    EXPECT_EQ(r.vtype_by_name("Payment")->abbr, "Paym");
    EXPECT_TRUE(r.vtype_by_name("Payment")->single_entry);
    // A renamed base type keeps its own identity; the base type comes back beside it.
    ASSERT_NE(r.vtype_by_name("Receipt"), nullptr);
    // The restored Receipt can't be expected to carry sys-v-receipt, because the renamed row still
    // holds it. The test therefore asks only that its uid is not empty.
    ASSERT_NE(r.vtype_by_name("Bank Receipt"), nullptr);
    EXPECT_EQ(co.text("SELECT uid FROM vtypes WHERE name='Bank Receipt'"), "sys-v-receipt");
    EXPECT_NE(co.text("SELECT uid FROM vtypes WHERE name='Receipt'"), "");
    // Back to 21: Payment and Receipt are there again, while Bank Receipt no longer matches its
    // base and is not counted.
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM vtypes WHERE name=base"), 21);
    // Units are seeded once only: a deleted unit stays deleted.
    EXPECT_EQ(r.unit_by_symbol("Box"), nullptr);
    EXPECT_EQ(docsync::pending_count(r.db), pending); // seeding queues nothing

    // A company of an older release without the markers gets the units, and a symbol
    // already present in another case keeps its own particulars.
    co.exec("DELETE FROM meta WHERE k IN ('seed_units','seed_types2');"
            "DELETE FROM vtypes WHERE name='Asset Purchase';"
            "UPDATE units SET symbol='KG', formal='Kilo', decimals=2, uid='mine' WHERE symbol='Kg'");
    co.reopen();
    Books& o = co.books();
    // Box was the one unit missing, so 44 rows become 45. KG has to be recognised as the standard
    // Kg; a comparison that minds case would add a second one and give 46.
    EXPECT_EQ(o.units.size(), 45u);
    EXPECT_EQ(o.unit_by_symbol("kg")->formal, "Kilo");
    EXPECT_EQ(o.unit_by_symbol("kg")->decimals, 2);
    EXPECT_NE(o.unit_by_symbol("Box"), nullptr);
    EXPECT_NE(o.vtype_by_name("Asset Purchase"), nullptr);
    // The marker is written again, so the next opening will not bring back units deleted after
    // this one.
    EXPECT_EQ(co.text("SELECT v FROM meta WHERE k='seed_units'"), "1");
}

TEST(AlterCompany, WritesEveryParticularAndKeepsThePath)
{
    kit::Company co;
    Books& b = co.books();
    struct Row {
        const char* id;
        double rate;
        const char* stored;
    };
    // Zero is stored as an empty text, whole numbers carry no decimal point, and 0.125 keeps all
    // three decimals. These rates are exact in binary, so comparing doubles with EXPECT_EQ below
    // is sound.
    const std::vector<Row> rows = {{"1", 1.5, "1.5"}, {"2", 2, "2"}, {"3", 0, ""}, {"4", 0.125, "0.125"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        CompanyInfo info = b.info;
        info.gst_comp_rate = r.rate;
        // The path in the caller's copy must be ignored: altering particulars neither moves the
        // books nor changes where they are said to be.
        info.path = "/elsewhere/books.db";
        b.alter_company(info);
        // The "?" fallback tells a missing key apart from a stored empty text, which is what a
        // rate of zero leaves.
        EXPECT_EQ(b.meta_get("gst_comp_rate", "?"), r.stored);
        EXPECT_EQ(b.info.gst_comp_rate, r.rate);
        EXPECT_EQ(b.info.path, co.db_path());
    }

    // Starts from the current particulars, so fields not set here keep their values. Reopening
    // before the checks makes them read the file rather than what alter_company left in memory.
    CompanyInfo info = b.info;
    info.name = "Renamed & Co";
    info.f_inventory = false;
    info.fy_from = 20270401;
    info.gst_reg_type = "Composition";
    b.alter_company(info);
    co.reopen();
    EXPECT_EQ(co.books().info.name, "Renamed & Co");
    EXPECT_FALSE(co.books().info.f_inventory);
    EXPECT_EQ(co.books().info.fy_from, 20270401);
    EXPECT_EQ(co.books().info.gst_reg_type, "Composition");

    // A refused permission changes nothing, in the file or in memory.
    Books& r = co.books();
    // A check refuses by throwing and allows by returning. alter_company must call it before it
    // changes anything, and its message must reach the caller unaltered.
    r.perm_check = [](const std::string& perm) {
        if (perm == "alter_company") throw std::runtime_error("Your role (Viewer) cannot alter the company");
    };
    CompanyInfo denied = r.info;
    denied.name = "Not Allowed";
    EXPECT_EQ(thrown([&] { r.alter_company(denied); }), "Your role (Viewer) cannot alter the company");
    EXPECT_EQ(r.info.name, "Renamed & Co");
    EXPECT_EQ(r.meta_get("name", ""), "Renamed & Co");
}

TEST(TaxLedgers, CreatedOnceAndOnlyWhereSwitchedOn)
{
    kit::Company co;
    Books& b = co.books();
    // A new company already has its standard tax ledgers, so the first call must find them all and
    // add neither a ledger nor a history row.
    const size_t ledgers = b.ledgers.size();
    b.ensure_tax_ledgers();
    EXPECT_EQ(b.ledgers.size(), ledgers);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM history"), 0);

    // Cess only once an item carries cess; charge slots only when switched on.
    co.exec("INSERT INTO items(name,cess_rate) VALUES('Pan Masala',12)");
    b.meta_set("inv_freight", "1");
    b.meta_set("inv_labour", "1");
    b.ensure_tax_ledgers();
    const Ledger* cess = b.ledger_by_name("Cess");
    ASSERT_NE(cess, nullptr);
    EXPECT_EQ(cess->duty_head, "Cess");
    EXPECT_EQ(cess->cess_type, "On Value");
    EXPECT_EQ(cess->tax_type, "GST");
    const Ledger* freight = b.ledger_by_name("Freight Charges");
    ASSERT_NE(freight, nullptr);
    EXPECT_TRUE(b.ledger_is_under(freight->id, "Indirect Expenses"));
    const Ledger* labour = b.ledger_by_name("Labour Charges");
    ASSERT_NE(labour, nullptr);
    EXPECT_TRUE(b.ledger_is_under(labour->id, "Indirect Incomes"));
    // Its switch was never set, so calling ensure_tax_ledgers for the other charges must not
    // create it.
    EXPECT_EQ(b.ledger_by_name("Discount"), nullptr);
    // Outside a new company's creation each ledger is audited like any other.
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM history WHERE kind='Ledger' AND action='Created'"), 3);
    // The three are Cess, Freight Charges and Labour Charges; the in-memory list has to grow along
    // with the file, without a reopen.
    EXPECT_EQ(b.ledgers.size(), ledgers + 3);
}

}
