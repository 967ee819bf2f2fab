// The company schema on real files: a new file's full structure, idempotent reopening,
// migration of an older file (tests/data/old_company.sql), meta and the data version.
#include "core/capture.h"
#include "core/schema.h"
#include "tests/kit/tempdir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <map>
#include <set>

namespace {

// The fixture is read whole as SQL text and meant to be run through sql_exec, so an older company
// file is kept as statements and rebuilt afresh for the test that needs it.
std::string load_fixture(const char* name) { return kit::read_file(std::string(TAMSO_TEST_DATA) + "/" + name); }

// Every object of the file with its SQL, in a stable order.
std::string master_dump(Db& db)
{
    // SQLite keeps no SQL text for the indexes it makes itself for UNIQUE and PRIMARY KEY, so the
    // NULL is turned into empty text. Sorting by type and name makes two dumps comparable whatever
    // order the objects were created in.
    Stmt s(db, "SELECT type, name, tbl_name, COALESCE(sql,'') FROM sqlite_master ORDER BY type, name");
    std::string out;
    while (s.step()) out += s.column_text(0) + "|" + s.column_text(1) + "|" + s.column_text(2) + "|" + s.column_text(3) + "\n";
    return out;
}

// The filter drops SQLite's own objects, such as automatic indexes and the sqlite_stat1 table, so
// a result can be compared with a hand-written set of names.
std::set<std::string> names_of(Db& db, const char* type)
{
    Stmt s(db, "SELECT name FROM sqlite_master WHERE type=? AND name NOT LIKE 'sqlite_%'");
    s.bind_text(type);
    std::set<std::string> out;
    while (s.step()) out.insert(s.column_text(0));
    return out;
}

// Gives the first column of the first row. The "(no row)" marker keeps an empty result apart from
// an empty text, which the foreign key check below depends on.
std::string text_of(Db& db, const std::string& sql)
{
    Stmt s(db, sql);
    return s.step() ? s.column_text(0) : "(no row)";
}

std::string joined(const std::vector<std::string>& v)
{
    std::string s;
    // The comma goes in only once something has been written, so {"k","v"} becomes "k,v" and an
    // empty list stays empty.
    for (const auto& x : v) s += (s.empty() ? "" : ",") + x;
    return s;
}

// The columns of every table of the current structure, in file order.
const std::map<std::string, std::string> current_columns = {
    {"meta", "k,v"},
    {"groups", "id,name,alias,parent,nature,gross,reserved,subledger,sortkey,uid"},
    {"ledgers",
     "id,name,alias,grp,opening,billwise,credit_days,cost_centres,interest,int_rate,inventory,roundoff,reserved,"
     "address,state,gstin,pan,reg_type,hsn,tax_type,duty_head,payhead_type,payhead_calc,bank_acno,ifsc,phone,email,"
     "gst_applicable,gst_rate,duty_rate,dep_on,dep_rate,dep_method,dep_half,gst_hist,eco_gstin,cess_type,cess_unit,"
     "upi,uid"},
    {"vtypes",
     "id,name,base,abbr,numbering,prefix,suffix,width,start,prevent_dup,active,effective_date,common_narr,narr_each,"
     "print_after,single_entry,inv_mode,tax_igst,tax_cgst,tax_sgst,tax_round,uid"},
    {"units", "id,symbol,formal,decimals,uqc,uid"},
    {"stock_cats", "id,name,parent"},
    {"stock_groups", "id,name,parent,addable,uid"},
    {"godowns", "id,name,parent,address,uid"},
    {"items",
     "id,name,alias,grp,unit,hsn,valuation,part_no,gst_rate,std_rate,reorder,batches,expiry,kind,category,cess_rate,"
     "cess_qty,gst_hist,gst_app,uid"},
    {"item_openings", "id,item,godown,batch,qty,rate,amount"},
    {"cost_centres",
     "id,name,parent,employee,joining,dob,designation,emp_no,gender,pan,aadhaar,uan,pf,esi,bank,phone,email,address,"
     "uid"},
    {"vouchers",
     "id,vtype,number,date,ref_no,ref_date,party,narration,posting,optional,postdated,cancelled,addl_pct,created,"
     "altered,ship_name,ship_addr,ship_state,ship_gstin,rcm,eco,uid"},
    {"entries", "id,voucher,seq,ledger,amount"},
    {"bills", "id,ledger,voucher,entry,kind,name,date,due,amount"},
    {"cc_allocs", "id,entry,cc,amount"},
    {"inv",
     "id,voucher,entry,seq,item,godown,batch,qty,rate,disc,amount,role,order_no,tracking_no,due,mfg,expiry,descr"},
    {"budgets", "id,name,from_d,to_d,uid"},
    {"budget_lines", "id,budget,kind,ref,cc,btype,amount"},
    {"history", "id,ts,kind,action,name,info"},
    {"svc_jobs",
     "id,no,date,party,customer,phone,product,serial,problem,call_by,assigned,status,notes,charges,done,item,kind,uid"},
    {"svc_log", "id,job,at,by,text,uid"},
    {"tally_guids", "voucher,guid"},
    {"sync_ctl", "applying"},
    {"sync_outbox", "id,kind,uid,deleted"},
    {"kept_ctl", "bulk"},
    {"month_totals", "ledger,month,debit,credit,lines"},
    {"ledger_days", "ledger,date,debit,credit,lines"},
    {"party_days", "vtype,date,amount"},
    {"day_totals", "date,vtype,debit,credit,vouchers,counted,listed"},
    {"day_marks", "date"},
    {"dash_days", "date,kind,id,amount,qty,qty_abs,lines,inexact,rounded"},
    {"dash_months", "month,kind,id,amount,qty,qty_abs,lines,inexact,rounded"},
    {"dash_marks", "date"},
    {"gen_links", "sale,receipt"},
    {"auto_journals", "voucher,kind"},
    {"stock_kept", "item,steps"},
    {"stock_marks", "item"},
    {"stock_closing", "item,months"},
    {"stock_states", "id,month,item,state"},
    {"stock_month_steps", "id,month,item,steps"},
    {"party_nets", "ledger,date,vtype,debit,credit,own_debit,own_credit"},
    {"party_net_marks", "date"},
    {"cash_flows", "date,ledger,cash"},
    {"cash_flow_marks", "date"},
    {"cash_flow_key", "id,ledgers"},
    {"gst3b_days", "date,key,a,b,c,d,e,bytes"},
    {"gst3b_marks", "date"},
    {"number_tops", "vtype,prefix,suffix,highest,top,seen"},
};

// These are the indexes ensure_schema must make by itself. The ones listed by index_statements
// belong to build_indexes and stay out of this set; the uid indexes are added per synced kind in
// expect_full_structure.
const std::set<std::string> schema_indexes = {"ix_v_dated", "ix_v_type", "ix_e_v",  "ix_e_l",       "ix_b_l",
                                              "ix_i_item", "ix_i_v",    "ix_cc_e", "ix_v_left_out", "ix_ld_day",
                                              "ix_sj_date", "ix_sl_job", "ix_tg_guid", "ix_gl_sale",
                                              "ix_gl_receipt", "ix_v_flagged", "ix_io_item"};

// GoogleTest builds a new fixture object for each test, so no test sees another's file. Members
// are destroyed in reverse order: db must stay declared after dir, so that it goes before the
// directory that holds its file.
struct SchemaTest : ::testing::Test {
    kit::TempDir dir;
    Db db;
    // The name is fixed, so opening path() a second time within a test reaches the same file
    // again. The reopening tests rely on this.
    std::string path() { return dir.file("books.db"); }
    void open_fresh()
    {
        db.open(path());
        ensure_schema(db);
    }
    // Runs the fixture's SQL and stops there. ensure_schema is left to the test, which can then
    // look at the old structure, or put something in its way, before the migration.
    void open_fixture(const char* name)
    {
        db.open(path());
        sql_exec(db.handle(), load_fixture(name));
    }
};

// Used for both a new file and a migrated one, so the two routes must end in the same structure.
// Tables and triggers are compared as exact sets, indexes only for presence. A new table, column
// or trigger has to be entered here or in current_columns, or both tests fail.
void expect_full_structure(Db& db)
{
    std::set<std::string> tables;
    for (const auto& [t, cols] : current_columns) {
        SCOPED_TRACE(t);
        tables.insert(t);
        // The order of the columns counts as well as their names. ALTER TABLE puts an added column
        // at the end, so columns added that way must be added in the order a new file has them, or
        // the migrated table will differ from the list.
        EXPECT_EQ(joined(docsync::table_columns(db, t)), cols);
    }
    // Equality works both ways: a missing table fails, and so does an extra one that
    // current_columns doesn't list.
    EXPECT_EQ(names_of(db, "table"), tables);

    std::set<std::string> indexes = schema_indexes;
    // Each synced kind needs an index on its table's uid. The name follows the table, so vouchers
    // gives ux_vouchers_uid.
    for (const auto& k : docsync::kinds) indexes.insert("ux_" + std::string(k.table) + "_uid");
    std::set<std::string> have = names_of(db, "index");
    // Only presence is asked for, so further indexes don't fail the check. The missing name is
    // printed with the failure.
    for (const auto& i : indexes) EXPECT_TRUE(have.count(i)) << i;

    // The expected names are put together from prefix, table and suffix. Those of the synced kinds
    // come from docsync::kinds, so a kind added there is expected here at once; the other groups
    // are spelled out by hand.
    std::set<std::string> triggers = {"qv2_meta_ai", "qv2_meta_au"};
    for (const auto& k : docsync::kinds)
        for (const char* s : {"_ai", "_au", "_ad"}) triggers.insert("qv2_" + std::string(k.table) + s);
    // The kept monthly totals.
    for (const char* t : {"mt_entries_ai", "mt_entries_ad", "mt_entries_au", "mt_vouchers_ai", "mt_vouchers_bd",
                          "mt_vouchers_au"})
        triggers.insert(t);
    // The kept day totals.
    for (const char* t : {"ld_entries_ai", "ld_entries_ad", "ld_entries_au", "ld_vouchers_ai", "ld_vouchers_bd",
                          "ld_vouchers_au"})
        triggers.insert(t);
    // The kept party lines.
    for (const char* t : {"pd_entries_ai", "pd_entries_ad", "pd_entries_au", "pd_vouchers_ai", "pd_vouchers_bd",
                          "pd_vouchers_au"})
        triggers.insert(t);
    // The marks of the kept party nets.
    for (const char* t : {"vouchers", "entries"})
        for (const char* s : {"_ai", "_ad", "_au"}) triggers.insert("pn_" + std::string(t) + s);
    // The marks of the kept Day Book totals.
    for (const char* t : {"vouchers", "entries", "inv", "vtypes"})
        for (const char* s : {"_ai", "_ad", "_au"}) triggers.insert("dt_" + std::string(t) + s);
    // The marks of the kept Cash Flow figures.
    for (const char* t : {"vouchers", "entries"})
        for (const char* s : {"_ai", "_ad", "_au"}) triggers.insert("cf_" + std::string(t) + s);
    // The marks of the Dashboard's kept sums.
    for (const char* t : {"vouchers", "entries", "inv", "vtypes"})
        for (const char* s : {"_ai", "_ad", "_au"}) triggers.insert("ds_" + std::string(t) + s);
    // The marks of the kept GSTR-3B figures.
    for (const char* t : {"vouchers", "entries", "inv", "ledgers", "groups", "items", "vtypes", "meta"})
        for (const char* s : {"_ai", "_ad", "_au"}) triggers.insert("g3_" + std::string(t) + s);
    // The kept stock steps.
    for (const char* t : {"sk_inv_ai", "sk_inv_ad", "sk_inv_au", "sk_openings_ai", "sk_openings_ad", "sk_openings_au",
                          "sk_vouchers_ai", "sk_vouchers_bd", "sk_vouchers_au", "sk_items_ai", "sk_items_ad",
                          "sk_vtypes_ai", "sk_vtypes_ad", "sk_vtypes_au", "sk_kept_ai", "sk_kept_ad", "sk_kept_au"})
        triggers.insert(t);
    // The kept month steps go with their months.
    for (const char* t : {"sm_closing_ai", "sm_closing_au", "sm_closing_ad"}) triggers.insert(t);
    // The kept highest voucher numbers.
    for (const char* s : {"_ai", "_ad", "_au"}) triggers.insert("nt_vouchers" + std::string(s));
    EXPECT_EQ(names_of(db, "trigger"), triggers);
    // The set above follows docsync::kinds, so a kind lost from that list would vanish from both
    // sides unnoticed. The fixed number catches it: 2 for meta, 36 for twelve kinds with three
    // each, and 101 for the groups listed by hand make 139. Adding a kind raises it by 3.
    EXPECT_EQ(triggers.size(), 139u);

    EXPECT_EQ(text_of(db, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(text_of(db, "PRAGMA integrity_check"), "ok");
    // SQLite returns one row for each broken reference, so no row is the good result. On a
    // migrated file this covers the old rows too.
    EXPECT_EQ(text_of(db, "PRAGMA foreign_key_check"), "(no row)");
    // The control table must hold exactly one row, and its flag must be back at 0 once
    // ensure_schema has finished, also after a migration.
    EXPECT_EQ(db.scalar_int("SELECT COUNT(*) FROM sync_ctl"), 1);
    EXPECT_EQ(db.scalar_int("SELECT applying FROM sync_ctl"), 0);
}

}

// Takes a dump of a new file, then runs ensure_schema again in two ways: after a real close and
// reopen, and a second time on the same connection. The dump holds each object's SQL, so a changed
// definition would show, not just an added or lost name.
TEST_F(SchemaTest, NewFileGetsFullStructureAndReopenChangesNothing)
{
    open_fresh();
    expect_full_structure(db);
    EXPECT_EQ(data_version(db), 2) << "no version until the indexes are built";
    // Making the structure must not queue anything for sync or write a line of history, although
    // the triggers are already in place by the end.
    EXPECT_EQ(docsync::pending_count(db), 0);
    EXPECT_EQ(db.scalar_int("SELECT COUNT(*) FROM history"), 0);
    std::string before = master_dump(db);
    // ix_e_vs is the first index of index_statements. Its absence shows that ensure_schema leaves
    // that list to build_indexes.
    EXPECT_EQ(before.find("ix_e_vs"), std::string::npos);

    db.close();
    db.open(path());
    ensure_schema(db);
    EXPECT_EQ(master_dump(db), before);
    ensure_schema(db);
    EXPECT_EQ(master_dump(db), before);
}

// A file of the last version reads its vouchers by date and its day totals through the
// narrower indexes; opening it builds the covering ones and drops those, with the figures
// kept as they were.
TEST_F(SchemaTest, TheNarrowDateIndexesGiveWayToTheCoveringOnes)
{
    open_fresh();
    // The day total is put in without any voucher or entry behind it. If ensure_schema refilled
    // ledger_days from the entries the row would be lost, so finding 500 afterwards proves the
    // kept figures were left alone. The narrow indexes are then made by hand to imitate the
    // earlier file.
    sql_exec(db.handle(), "INSERT INTO ledger_days(ledger,date,debit,credit,lines) VALUES(7,20261203,500,0,1);"
                          "DROP INDEX ix_v_dated; DROP INDEX ix_ld_day;"
                          "CREATE INDEX ix_v_date ON vouchers(date); CREATE INDEX ix_ld_date ON ledger_days(date);");
    ensure_schema(db);
    const std::set<std::string> have = names_of(db, "index");
    for (const char* gone : {"ix_v_date", "ix_ld_date"}) EXPECT_FALSE(have.count(gone)) << gone;
    for (const char* made : {"ix_v_dated", "ix_ld_day"}) EXPECT_TRUE(have.count(made)) << made;
    // The row's date, 20261203, lies inside the range, so the sum of 500 must still be found
    // through whatever index now serves the dates.
    EXPECT_EQ(db.scalar_int("SELECT debit FROM ledger_days WHERE date BETWEEN 20261201 AND 20261215", 0, false), 500);
    // Only the plan is asked for, so the bounds 1 and 2 need not match any row. The fourth column
    // of the plan, index 3, holds its description.
    Stmt plan(db, "EXPLAIN QUERY PLAN SELECT ledger,debit,credit,lines FROM ledger_days WHERE date BETWEEN 1 AND 2");
    ASSERT_TRUE(plan.step());
    // "COVERING INDEX" means SQLite answers from the index alone without visiting the table.
    // Reading another column in this query, or taking one out of the index, would lose that.
    EXPECT_NE(plan.column_text(3).find("COVERING INDEX ix_ld_day"), std::string::npos) << plan.column_text(3);
}

// An item's openings are found by the item through their own index, which opening a file
// of the last version makes.
TEST_F(SchemaTest, AnItemsOpeningsAreFoundByTheItem)
{
    open_fresh();
    sql_exec(db.handle(), "DROP INDEX ix_io_item;");
    ensure_schema(db);
    EXPECT_TRUE(names_of(db, "index").count("ix_io_item"));
    // Reading and deleting are both checked, since each would otherwise have to go through the
    // whole table to find one item's rows.
    for (const char* sql : {"SELECT id,item,godown,COALESCE(batch,''),qty,rate,amount FROM item_openings WHERE item=? "
                            "ORDER BY id",
                            "DELETE FROM item_openings WHERE item=?"}) {
        SCOPED_TRACE(sql);
        // The parameter can stay unbound, because the statement is only explained and not run.
        Stmt plan(db, std::string("EXPLAIN QUERY PLAN ") + sql);
        ASSERT_TRUE(plan.step());
        // The "(item=?)" part matters: it shows a search by the item, where a mere scan along the
        // index would name the index without it.
        EXPECT_NE(plan.column_text(3).find("INDEX ix_io_item (item=?)"), std::string::npos)
            << plan.column_text(3);
    }
}

TEST_F(SchemaTest, DefaultsAndCascades)
{
    open_fresh();
    // Masters go in before the rows that refer to them, as foreign keys are enforced. The columns
    // left out are the ones whose defaults are read next.
    sql_exec(db.handle(),
             "INSERT INTO groups(id,name,nature) VALUES(1,'Sundry Debtors','A');"
             "INSERT INTO ledgers(id,name,grp) VALUES(1,'Cash',1),(2,'Sales',1);"
             "INSERT INTO vtypes(id,name,base) VALUES(1,'Sales','Sales');"
             "INSERT INTO items(id,name) VALUES(1,'Rice');"
             "INSERT INTO item_openings(item,qty) VALUES(1,5);"
             "INSERT INTO vouchers(id,vtype,date) VALUES(1,1,20260401);"
             "INSERT INTO entries(id,voucher,ledger,amount) VALUES(1,1,1,100),(2,1,2,-100);"
             "INSERT INTO cc_allocs(entry,cc,amount) VALUES(1,1,100);"
             "INSERT INTO bills(ledger,voucher,entry,amount) VALUES(1,1,1,100);"
             "INSERT INTO bills(ledger,amount) VALUES(1,700);"  // an opening bill, no voucher
             "INSERT INTO inv(voucher,entry,item,qty) VALUES(1,2,1,1);");
    // The values are run together: dep_half 1, gst_applicable 0, dep_on 0 and cess_unit 0.0 give
    // "1000.0". Joining with NULL gives NULL, so a single lost default spoils the whole text.
    EXPECT_EQ(text_of(db, "SELECT dep_half||gst_applicable||dep_on||cess_unit FROM ledgers WHERE id=1"), "1000.0");
    // The first five default to 1 and width to 0, which reads "111110".
    EXPECT_EQ(text_of(db, "SELECT start||prevent_dup||active||common_narr||single_entry||width FROM vtypes"),
              "111110");
    EXPECT_EQ(text_of(db, "SELECT gst_app||batches FROM items"), "10");
    // A plain voucher posts by default (1) and is neither rcm nor cancelled (0 and 0).
    EXPECT_EQ(text_of(db, "SELECT posting||rcm||cancelled FROM vouchers"), "100");
    EXPECT_FALSE(text_of(db, "SELECT created FROM vouchers").empty());

    // Names are unique without regard to case.
    EXPECT_THROW(sql_exec(db.handle(), "INSERT INTO ledgers(name,grp) VALUES('CASH',1)"), std::runtime_error);
    // A master used by a voucher cannot go; deleting the voucher takes its rows with it.
    EXPECT_THROW(sql_exec(db.handle(), "DELETE FROM ledgers WHERE id=2"), std::runtime_error);
    // The voucher has to go first, because its inv row still uses item 1. Deleting it clears
    // entries and inv, and cc_allocs follows through its entry, as it has no voucher column. The
    // item then takes its opening with it.
    sql_exec(db.handle(), "DELETE FROM vouchers WHERE id=1; DELETE FROM items WHERE id=1");
    // Counts can't be negative, so one sum of 0 proves all four tables empty.
    EXPECT_EQ(db.scalar_int("SELECT (SELECT COUNT(*) FROM entries)+(SELECT COUNT(*) FROM cc_allocs)"
                            "+(SELECT COUNT(*) FROM inv)+(SELECT COUNT(*) FROM item_openings)"),
              0);
    // There were two bills. The one tied to voucher 1 is gone; the one for 700 names no voucher,
    // so the cascade doesn't reach it.
    EXPECT_EQ(db.scalar_int("SELECT COUNT(*) FROM bills"), 1) << "the opening bill stays";
}

TEST_F(SchemaTest, OlderFileIsMigrated)
{
    open_fixture("old_company.sql");
    // Checks that the fixture is still old enough to test anything. It has dep_on but not
    // dep_rate, so the ledgers table is only partly up to date and the migration must add just
    // what is missing.
    ASSERT_FALSE(column_exists(db, "ledgers", "dep_rate"));
    ASSERT_TRUE(column_exists(db, "ledgers", "dep_on"));
    ensure_schema(db);
    expect_full_structure(db);

    // Existing rows read the added columns' defaults.
    struct Case {
        // Only the first column of the first row is read, so a query over several rows has to fold
        // them into one value with group_concat, SUM or COUNT.
        const char* sql;
        const char* expected;
    };
    // In "0/0.0/1/0.0/--" the parts are dep_on, dep_rate, dep_half and cess_unit, then a dash each
    // for dep_method and upi, which stay NULL. In the totals a positive amount is a debit and a
    // negative one a credit: ledger 4 has -105000 and -4000, giving credit 109000 over 2 lines.
    // Dividing a date by 100 drops the day, so 20250401 would fall in month 202504.
    const Case cases[] = {
        {"SELECT group_concat(dep_on||'/'||dep_rate||'/'||dep_half||'/'||cess_unit||'/'||"
         "COALESCE(dep_method,'-')||COALESCE(upi,'-'),' ') FROM ledgers",
         "0/0.0/1/0.0/-- 0/0.0/1/0.0/-- 0/0.0/1/0.0/-- 0/0.0/1/0.0/--"},
        {"SELECT group_concat(gst_app||'/'||cess_rate||'/'||cess_qty||'/'||COALESCE(kind,'-'),' ') FROM items",
         "1/0.0/0.0/- 1/0.0/0.0/-"},
        {"SELECT group_concat(rcm||COALESCE(ship_name,'-')||COALESCE(eco,'-'),' ') FROM vouchers", "0-- 0--"},
        {"SELECT COALESCE(descr,'-') FROM inv", "-"},
        {"SELECT COUNT(*) FROM units WHERE uqc IS NULL", "2"},
        {"SELECT COUNT(*) FROM vtypes WHERE inv_mode IS NULL AND tax_round IS NULL", "3"},
        // The books themselves are untouched.
        {"SELECT SUM(opening) FROM ledgers", "-750050"},
        {"SELECT group_concat(amount) FROM entries", "105000,-105000,4000,-4000"},
        {"SELECT name FROM groups WHERE id=5", "My Debtors"},
        {"SELECT COUNT(*) FROM history", "0"},
        // The monthly totals are filled from the entries already there.
        {"SELECT group_concat(ledger||':'||month||':'||debit||':'||credit||':'||lines,' ') FROM month_totals",
         "1:202504:4000:0:1 3:202504:105000:0:1 4:202504:0:109000:2"},
        // So are the day totals, which add up to the same months.
        {"SELECT group_concat(ledger||':'||m||':'||d||':'||c||':'||n,' ') FROM (SELECT ledger, date/100 AS m, "
         "SUM(debit) AS d, SUM(credit) AS c, SUM(lines) AS n FROM ledger_days GROUP BY ledger, date/100)",
         "1:202504:4000:0:1 3:202504:105000:0:1 4:202504:0:109000:2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(text_of(db, c.sql), c.expected);
    }
    // Migration ends at 3, not 4. The last step belongs to build_indexes, as
    // IndexStatementsAndBuild shows.
    EXPECT_EQ(data_version(db), 3);
    EXPECT_EQ(meta_get(db, "name"), "Old Traders");

    // Reopening the migrated file changes nothing further.
    std::string before = master_dump(db);
    db.open(path());
    ensure_schema(db);
    EXPECT_EQ(master_dump(db), before);
}

// The schema work must take effect wholly or not at all. A failure near the end has to undo the
// migrations already made, and the same connection must be able to run ensure_schema again once
// the obstacle is gone.
TEST_F(SchemaTest, FailedCheckLeavesFileAsItWasAndNextOpenCompletes)
{
    open_fixture("old_company.sql");
    // An object in the way of a uid index makes the check fail late, after the migrations.
    sql_exec(db.handle(), "CREATE TABLE ux_vouchers_uid(x)");
    // Taken after the blocking table is made, so that table is part of the state to be restored.
    std::string before = master_dump(db);
    // Tables and indexes share one set of names in SQLite, so the index ux_vouchers_uid can't be
    // created while a table holds that name.
    EXPECT_THROW(ensure_schema(db), std::runtime_error);
    EXPECT_EQ(master_dump(db), before);
    // These two columns would be there by the time the uid index is attempted, so their absence
    // shows the undo reached back to the earlier steps.
    EXPECT_FALSE(column_exists(db, "ledgers", "dep_rate"));
    EXPECT_FALSE(column_exists(db, "groups", "uid"));

    sql_exec(db.handle(), "DROP TABLE ux_vouchers_uid");
    ensure_schema(db);
    EXPECT_TRUE(column_exists(db, "ledgers", "dep_half"));
    // The old vouchers had no uid, so the completed run must also have given one to each existing
    // row, not just added the column.
    EXPECT_EQ(db.scalar_int("SELECT COUNT(*) FROM vouchers WHERE uid IS NULL"), 0);
}

TEST_F(SchemaTest, ColumnExistsIsExact)
{
    open_fresh();
    struct Case {
        const char* table;
        const char* column;
        bool expected;
    };
    // SQLite itself ignores case in column names, but this lookup doesn't, so DEP_HALF is not
    // found. A part of a name is no match either. An unknown table, or one with a quote and
    // comment marks in its name, gives false and not an error.
    const Case cases[] = {
        {"ledgers", "dep_half", true}, {"ledgers", "DEP_HALF", false}, {"ledgers", "dep", false},
        {"nope", "id", false},         {"meta", "k", true},            {"ledgers'--", "id", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        EXPECT_EQ(column_exists(db, c.table, c.column), c.expected);
    }
    EXPECT_TRUE(docsync::table_columns(db, "nope").empty());
}

TEST_F(SchemaTest, MetaAndDataVersion)
{
    open_fresh();
    EXPECT_EQ(meta_get(db, "name", "dflt"), "dflt");
    meta_set(db, "name", "Ravi & Sons");
    // The second write must replace the first and leave one row for the key. The apostrophe shows
    // that the value needs no escaping by the caller.
    meta_set(db, "name", "Ravi's Sons");
    EXPECT_EQ(meta_get(db, "name", "dflt"), "Ravi's Sons");
    EXPECT_EQ(db.scalar_int("SELECT COUNT(*) FROM meta WHERE k='name'"), 1);
    EXPECT_EQ(meta_get(db, "NAME", "dflt"), "dflt") << "keys are compared exactly";
    sql_exec(db.handle(), "INSERT INTO meta VALUES('nul', NULL)");
    EXPECT_EQ(meta_get(db, "nul", "dflt"), "") << "NULL is an empty text, not the default";

    struct Case {
        const char* stored;  // nullptr: no row
        int expected;
    };
    // A missing row means 2, while an empty or non-numeric text means 0, so the two must not be
    // mixed up. Reading takes the leading number and ignores what follows: "4x" gives 4. A value
    // too large for an int stops at INT_MAX.
    const Case cases[] = {
        {nullptr, 2}, {"4", 4}, {"4x", 4}, {"", 0}, {"x4", 0}, {" 3", 3}, {"-1", -1}, {"99999999999999", INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        // Removes the row left by the case before, so that the nullptr case really finds none.
        sql_exec(db.handle(), "DELETE FROM meta WHERE k='cfg.data_ver'");
        if (c.stored) meta_set(db, "cfg.data_ver", c.stored);
        EXPECT_EQ(data_version(db), c.expected);
    }
}

TEST_F(SchemaTest, IndexStatementsAndBuild)
{
    std::vector<std::string> s = index_statements();
    // Fourteen indexes and ANALYZE. This is an ASSERT because the lines below index into the list
    // and would read past the end of a shorter one.
    ASSERT_EQ(s.size(), 15u);
    EXPECT_EQ(s.front(), "CREATE INDEX IF NOT EXISTS ix_e_vs ON entries(voucher,seq)");
    EXPECT_EQ(s[13], "CREATE INDEX IF NOT EXISTS ix_i_tn ON inv(tracking_no)");
    // ANALYZE has to come last, as it gathers its figures from the indexes that exist when it
    // runs.
    EXPECT_EQ(s.back(), "ANALYZE");

    open_fixture("old_company.sql");
    ensure_schema(db);
    EXPECT_EQ(data_version(db), 3);
    build_indexes(db);
    EXPECT_EQ(data_version(db), 4);
    std::set<std::string> have = names_of(db, "index");
    for (const char* ix : {"ix_e_vs", "ix_e_vl", "ix_e_lv", "ix_i_vs", "ix_i_iv", "ix_v_tn", "ix_v_td", "ix_v_pd",
                           "ix_b_v", "ix_b_ln", "ix_i_e", "ix_b_e", "ix_i_on", "ix_i_tn"})
        EXPECT_TRUE(have.count(ix)) << ix;
    // ANALYZE writes its results to sqlite_stat1, so rows there show that the last statement ran
    // too.
    EXPECT_GT(db.scalar_int("SELECT COUNT(*) FROM sqlite_stat1"), 0);
    EXPECT_EQ(docsync::pending_count(db), 0) << "the data version is kept per copy";
    // A second build meets indexes that already exist; IF NOT EXISTS lets it pass over them
    // without an error.
    build_indexes(db);
    EXPECT_EQ(text_of(db, "PRAGMA integrity_check"), "ok");
}

TEST_F(SchemaTest, FeatureSwitches)
{
    open_fresh();
    struct Case {
        const char* key;
        const char* stored;  // nullptr: no row
        bool expected;
    };
    // Only the exact text "1" switches a feature on, so "yes" and " 1" count as off. With no row
    // each feature has its own default: discount is off and batches is on.
    const Case cases[] = {
        {"discount", nullptr, false}, {"discount", "1", true},  {"discount", "0", false},
        {"batches", nullptr, true},   {"batches", "0", false},  {"batches", "1", true},
        {"batches", "yes", false},    {"batches", " 1", false}, {"payroll", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + (c.stored ? c.stored : "(none)"));
        // Each case starts with an empty meta table, otherwise a switch stored by an earlier case
        // would hide the default.
        sql_exec(db.handle(), "DELETE FROM meta");
        if (c.stored) meta_set(db, std::string("f_") + c.key, c.stored);
        EXPECT_EQ(feature_on(db, c.key), c.expected);
    }
    sql_exec(db.handle(), "DELETE FROM meta");
    // On while nothing is stored, and switched off by "0" under the same f_ prefix as the other
    // switches.
    EXPECT_TRUE(party_bal_on(db));
    meta_set(db, "f_party_bal", "0");
    EXPECT_FALSE(party_bal_on(db));
}
