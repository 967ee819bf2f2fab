// Documents of a shared company over real company files: a company with every kind of
// record goes out as documents and into a fresh copy, which then reads the same per uid;
// the same documents applied again change nothing; what stays per copy stays; failed and
// refused documents are kept and retried.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cloud/office.h"
#include "cloud/sync.h"
#include "core/books.h"
#include "core/capture.h"
#include "core/schema.h"
#include "tests/kit/company.h"
#include "tests/kit/run_tool.h"

namespace {

// Company A with a record of every kind and every child table.
void fill_every_kind(kit::Company& a)
{
    // The two new groups are nested, so the parent of Deep Assets is itself a record that B has to
    // receive, not a group every new company already has.
    a.group("Branch Assets", "Current Assets");
    a.group("Deep Assets", "Branch Assets");
    a.ledger("Ram Stores", "Sundry Debtors");
    a.ledger("Shop Cash", "Deep Assets", 50000);
    a.item("Widget");
    a.cost_centre("North");
    a.godown("Back Room");
    // The statements run in this order and find their parents with MAX(id), so a child row must
    // follow its parent before another voucher or entry is added. The bill INV-1 hangs on the
    // party entry because the Sales entry does not exist yet; the allocation and the first item
    // line come after it and hang on the Sales entry. Amounts are whole hundredths: 3 at 12.5 is
    // stored as 3750 and 2 at 50 as 10000. The gen_links row must come before the journal, while
    // MAX(id) is still the receipt and MIN(id) the sale.
    a.exec(
        "INSERT INTO units(symbol,formal,decimals) VALUES('Crate','Crates',0);"
        "INSERT INTO stock_groups(name,parent) VALUES('Tools',0);"
        "INSERT INTO stock_groups(name,parent) VALUES('Hand Tools',(SELECT id FROM stock_groups WHERE name='Tools'));"
        "UPDATE items SET grp=(SELECT id FROM stock_groups WHERE name='Hand Tools') WHERE name='Widget';"
        "INSERT INTO item_openings(item,godown,batch,qty,rate,amount) VALUES((SELECT id FROM items WHERE name='Widget'),"
        " (SELECT id FROM godowns WHERE name='Back Room'),'B1',3,12.5,3750);"
        "INSERT INTO bills(ledger,voucher,entry,kind,name,date,due,amount) VALUES((SELECT id FROM ledgers WHERE"
        " name='Ram Stores'),NULL,NULL,'New Ref','OB-1',20260331,20260430,-750);"
        "INSERT INTO budgets(name,from_d,to_d) VALUES('Plan',20260401,20270331);"
        "INSERT INTO budget_lines(budget,kind,ref,cc,btype,amount) VALUES((SELECT id FROM budgets),'group',"
        " (SELECT id FROM groups WHERE name='Deep Assets'),0,'On Closing Balance',100000);"
        "INSERT INTO budget_lines(budget,kind,ref,cc,btype,amount) VALUES((SELECT id FROM budgets),'ledger',"
        " (SELECT id FROM ledgers WHERE name='Ram Stores'),(SELECT id FROM cost_centres WHERE name='North'),"
        " 'On Nett Transactions',-5000);"
        // A sale with a bill, an allocation, one line on an entry and one on none.
        "INSERT INTO vouchers(vtype,number,date,party,narration) VALUES((SELECT id FROM vtypes WHERE name='Sales'),"
        " '1',20260410,(SELECT id FROM ledgers WHERE name='Ram Stores'),'first sale');"
        "INSERT INTO entries(voucher,seq,ledger,amount) VALUES((SELECT MAX(id) FROM vouchers),0,(SELECT id FROM"
        " ledgers WHERE name='Ram Stores'),-10000);"
        "INSERT INTO bills(ledger,voucher,entry,kind,name,date,due,amount) VALUES((SELECT id FROM ledgers WHERE"
        " name='Ram Stores'),(SELECT MAX(id) FROM vouchers),(SELECT MAX(id) FROM entries),'New Ref','INV-1',"
        " 20260410,20260510,-10000);"
        "INSERT INTO entries(voucher,seq,ledger,amount) VALUES((SELECT MAX(id) FROM vouchers),1,(SELECT id FROM"
        " ledgers WHERE name='Sales'),10000);"
        "INSERT INTO cc_allocs(entry,cc,amount) VALUES((SELECT MAX(id) FROM entries),(SELECT id FROM cost_centres"
        " WHERE name='North'),10000);"
        "INSERT INTO inv(voucher,entry,seq,item,godown,qty,rate,amount) VALUES((SELECT MAX(id) FROM vouchers),"
        " (SELECT MAX(id) FROM entries),0,(SELECT id FROM items WHERE name='Widget'),(SELECT id FROM godowns WHERE"
        " name='Back Room'),2,50,10000);"
        "INSERT INTO inv(voucher,entry,seq,item,godown,qty,rate,amount) VALUES((SELECT MAX(id) FROM vouchers),"
        " NULL,1,(SELECT id FROM items WHERE name='Widget'),0,1,0.1,0);"
        "INSERT INTO tally_guids(voucher,guid) VALUES((SELECT MAX(id) FROM vouchers),'guid-1');"
        // A receipt, the sale generated from it and a tagged automatic journal.
        "INSERT INTO vouchers(vtype,number,date,party) VALUES((SELECT id FROM vtypes WHERE name='Receipt'),'1',"
        " 20260411,0);"
        "INSERT INTO entries(voucher,seq,ledger,amount) VALUES((SELECT MAX(id) FROM vouchers),0,(SELECT id FROM"
        " ledgers WHERE name='Cash'),-500);"
        "INSERT INTO entries(voucher,seq,ledger,amount) VALUES((SELECT MAX(id) FROM vouchers),1,(SELECT id FROM"
        " ledgers WHERE name='Ram Stores'),500);"
        "INSERT INTO gen_links(sale,receipt) VALUES((SELECT MIN(id) FROM vouchers),(SELECT MAX(id) FROM vouchers));"
        "INSERT INTO vouchers(vtype,number,date) VALUES((SELECT id FROM vtypes WHERE name='Journal'),'1',20270331);"
        "INSERT INTO auto_journals(voucher,kind) VALUES((SELECT MAX(id) FROM vouchers),'depreciation');"
        // A service job with three history lines.
        "INSERT INTO svc_jobs(no,date,party,customer,product,status,charges,item,kind) VALUES('J-1',20260412,"
        " (SELECT id FROM ledgers WHERE name='Ram Stores'),'Ram Stores','Mixer','Open',25000,(SELECT id FROM items"
        " WHERE name='Widget'),'Repair');"
        "INSERT INTO svc_log(job,at,by,text) VALUES((SELECT MAX(id) FROM svc_jobs),'2026-04-12 10:00','asha','Job opened');"
        "INSERT INTO svc_log(job,at,by,text) VALUES((SELECT MAX(id) FROM svc_jobs),'2026-04-12 11:00','asha','Parts');"
        "INSERT INTO svc_log(job,at,by,text) VALUES((SELECT MAX(id) FROM svc_jobs),'2026-04-13 09:30',NULL,'Done');"
        // Settings that stay with each copy, beside the company's own particulars.
        "INSERT OR REPLACE INTO meta(k,v) VALUES('qby.cash','7'),('qpay.3','9'),('qbank.2','4'),"
        " ('gen_imin_5','1'),('profit_i_8','10'),('bank_in_ledger','12'),('prt.paper','A5'),('f_gst','1'),"
        " ('gstin','08ABCDE1234F1Z5');");
}

// Returns every record of a company as documents, the way a server would hand them out. The outbox
// is emptied first so that only what queue_all puts there is read, and emptied again so that
// nothing is left waiting in the source company.
std::vector<docsync::Doc> whole_company(Db& db)
{
    docsync::clear_outbox(db);
    docsync::queue_all(db);
    int64_t max_id = 0;
    // The limit is far above the size of the test company, so one call reads everything and max_id
    // is not needed afterwards.
    auto docs = docsync::read_outbox(db, 1 << 30, max_id);
    docsync::clear_outbox(db);
    int64_t rev = 0;
    // Revisions are numbered 1, 2, 3 and so on, which makes docs.size() the highest revision. The
    // callers pass it as the top of the pull.
    for (auto& d : docs) d.rev = ++rev;
    return docs;
}

// Returns the whole database as SQL text through the sqlite3 command line tool, which must be
// installed. The tool is a separate process and sees only committed data. Two equal dumps mean
// equal schema and equal rows in every table, bookkeeping tables included.
std::string dump(const std::string& path)
{
    std::string out;
    EXPECT_EQ(kit::run_tool("sqlite3 '" + path + "' .dump", &out), 0) << out;
    return out;
}

// Gives the document of one record as text, for comparing two copies whose local ids may differ. A
// record that cannot be read gives "(none)", which is no JSON and so cannot equal a real document.
std::string doc_text(Db& db, const std::string& kind, const std::string& uid)
{
    Json j;
    if (!docsync::record_json(db, kind, uid, j)) return "(none)";
    return json_dump(j);
}

// Takes the documents of A through a full round: apply to B, compare each record by uid, count the
// child tables, check what must stay local, then apply the same list once more.
TEST(Documents, EveryKindTravelsToAFreshCopyAndAppliesOnce)
{
    // B starts under another company name, so finding A's name in it later proves that the meta
    // document was applied.
    kit::Company a, b(kit::company_info("Elsewhere"));
    fill_every_kind(a);
    Db& adb = a.books().db;
    Db& bdb = b.books().db;
    const auto docs = whole_company(adb);
    // A change waiting in B's outbox would win over a pulled document of the same record, as
    // PendingLocalChangeWinsAndMetaKeepsLocalKeys shows, and B would then keep its own version.
    docsync::clear_outbox(bdb); // as a downloaded copy starts

    docsync::ApplyResult r = docsync::apply_docs(bdb, docs, static_cast<int64_t>(docs.size()));
    // The streamed front() is evaluated only when the check fails, so it is not called on an empty
    // list.
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    EXPECT_EQ(docsync::pending_count(bdb), 0) << "applying records nothing for upload";
    EXPECT_EQ(meta_get(bdb, "sync_rev"), std::to_string(docs.size()));

    // Every record of A reads the same in B, child rows and links included.
    for (const auto& k : docsync::kinds) {
        // The history lines of a job travel inside the job's document. They are compared there,
        // and svc_log is counted with the child tables below.
        if (k.kind == "joblog") continue;
        Stmt s(adb, "SELECT uid FROM " + std::string(k.table));
        int n = 0;
        while (s.step()) {
            const std::string uid = s.column_text(0);
            SCOPED_TRACE(std::string(k.kind) + " " + uid);
            EXPECT_EQ(doc_text(bdb, std::string(k.kind), uid), doc_text(adb, std::string(k.kind), uid));
            ++n;
        }
        // The loop shows that each uid of A reads the same in B; the equal count adds that B holds
        // no further rows, such as a second copy of a built-in group under another uid.
        EXPECT_EQ(bdb.scalar_int("SELECT COUNT(*) FROM " + std::string(k.table)), n) << k.table;
    }
    EXPECT_EQ(doc_text(bdb, "meta", "company"), doc_text(adb, "meta", "company"));
    EXPECT_EQ(meta_get(bdb, "name"), "Test Traders");
    // Child rows have no document of their own to compare, so their number is checked per table.
    // This catches rows left over or doubled in B that a document might not show.
    for (const char* t : {"entries", "bills", "cc_allocs", "inv", "item_openings", "budget_lines", "svc_log",
                          "tally_guids", "auto_journals", "gen_links"})
        EXPECT_EQ(bdb.scalar_int(std::string("SELECT COUNT(*) FROM ") + t),
                  adb.scalar_int(std::string("SELECT COUNT(*) FROM ") + t))
            << t;
    // The item line without an entry must arrive with NULL and must not be tied to one of the
    // voucher's entries.
    EXPECT_EQ(bdb.scalar_int("SELECT COUNT(*) FROM inv WHERE entry IS NULL"), 1);
    // The join goes through B's own job id, so it finds the three lines only if they were attached
    // to the job as stored in B.
    EXPECT_EQ(bdb.scalar_int("SELECT COUNT(*) FROM svc_log l JOIN svc_jobs j ON j.id=l.job WHERE j.no='J-1'"), 3);
    // The ref of a budget line is a bare id whose table depends on the line's kind. The join shows
    // that it was turned into the id the group has in B, not copied from A.
    EXPECT_EQ(bdb.scalar_int("SELECT COUNT(*) FROM budget_lines l JOIN groups g ON g.id=l.ref WHERE l.kind='group'"
                             " AND g.name='Deep Assets'"),
              1);
    // Keys that hold this copy's ids or settings stay behind.
    for (const char* key : {"qby.cash", "qpay.3", "qbank.2", "gen_imin_5", "profit_i_8", "bank_in_ledger", "prt.paper"})
        EXPECT_EQ(meta_get(bdb, key, "absent"), "absent") << key;
    EXPECT_EQ(meta_get(bdb, "gstin"), "08ABCDE1234F1Z5");

    // The same documents again: not one byte of B changes.
    const std::string before = dump(b.db_path());
    // The dump also covers the outbox, the history and the stored revision, so a repeated apply
    // may not add a row there either.
    r = docsync::apply_docs(bdb, docs, static_cast<int64_t>(docs.size()));
    EXPECT_TRUE(r.problems.empty());
    EXPECT_EQ(dump(b.db_path()), before);
}

// Pins the JSON itself: how references, missing values, numbers and child rows are written. The
// round trip above would still pass if both directions changed together, but documents already
// stored elsewhere would no longer fit.
TEST(Documents, ShapesOfTheData)
{
    kit::Company a;
    fill_every_kind(a);
    Db& db = a.books().db;
    auto uid = [&](const std::string& sql) { return a.text(sql); };

    Json v;
    // The receipt and the journal also have number 1, so the narration is needed to pick the sale.
    ASSERT_TRUE(docsync::record_json(db, "voucher", uid("SELECT uid FROM vouchers WHERE number='1' AND narration"
                                                      "='first sale'"),
                                     v));
    const std::string text = json_dump(v);
    // Local ids mean nothing in another copy, and the uid stands beside the data in the Doc. The
    // search covers the nested entries and item lines too, because it runs over the whole text.
    EXPECT_EQ(text.find("\"id\""), std::string::npos);
    EXPECT_EQ(text.find("\"uid\""), std::string::npos);
    EXPECT_EQ(v.get("party").text, uid("SELECT uid FROM ledgers WHERE name='Ram Stores'"));
    ASSERT_EQ(v.get("entries").items.size(), 2u);
    // The full text is compared so that the member order and the integer amount are fixed as well
    // as the reference by uid.
    EXPECT_EQ(json_dump(v.get("entries").items[1].get("ccs")),
              "[{\"cc\":\"" + uid("SELECT uid FROM cost_centres WHERE name='North'") + "\",\"amount\":10000}]");
    // An item line names its entry by position in the entries list, counted from 0: "1" is the
    // second entry, the one for the Sales ledger. A line without an entry gets "-1".
    EXPECT_EQ(v.get("inv").items[0].get("entry").text, "1");
    EXPECT_EQ(v.get("inv").items[1].get("entry").text, "-1");
    // The rate must come out in its short form; a longer one such as 0.10000000000000001 would
    // make equal records look different.
    EXPECT_EQ(v.get("inv").items[1].get("rate").text, "0.1");
    EXPECT_EQ(v.get("tally_guid").text, "guid-1");
    // The link between a sale and its receipt is written into the sale's document, again by uid.
    EXPECT_EQ(v.get("gen_receipt").text, uid("SELECT uid FROM vouchers WHERE vtype=(SELECT id FROM vtypes WHERE"
                                             " name='Receipt')"));

    Json l;
    ASSERT_TRUE(docsync::record_json(db, "ledger", uid("SELECT uid FROM ledgers WHERE name='Shop Cash'"), l));
    EXPECT_EQ(l.get("grp").text, uid("SELECT uid FROM groups WHERE name='Deep Assets'"));
    // A ledger without opening bills still has the member, as an empty list.
    EXPECT_EQ(json_dump(l.get("opening_bills")), "[]");

    Json j;
    ASSERT_TRUE(docsync::record_json(db, "job", uid("SELECT uid FROM svc_jobs"), j));
    ASSERT_EQ(j.get("log").items.size(), 3u);
    // A line without an author keeps an explicit null, and the third line inserted is also the
    // third in the list.
    EXPECT_EQ(json_dump(j.get("log").items[2]), "{\"at\":\"2026-04-13 09:30\",\"by\":null,\"text\":\"Done\"}");
    EXPECT_EQ(j.get("item").text, uid("SELECT uid FROM items WHERE name='Widget'"));

    Json m;
    ASSERT_TRUE(docsync::record_json(db, "meta", "company", m));
    // Checks the sending side: the settings filled in by fill_every_kind that belong to one copy
    // may not even appear in the document. The receiving side is checked in
    // PendingLocalChangeWinsAndMetaKeepsLocalKeys.
    for (const auto& [key, value] : m.members) EXPECT_TRUE(docsync::meta_key_travels(key)) << key;
}

// A member named like an injection is no column: it is left out and nothing else happens.
TEST(Documents, MemberNamesNeverReachTheSql)
{
    kit::Company b;
    Db& db = b.books().db;
    // This table is the target of the DROP in the member name below; if the name ever ran as SQL,
    // the table would be gone.
    b.exec("CREATE TABLE x(a)");
    // The second member's name contains a double quote, which would end a quoted column name if it
    // were pasted into a statement. The members around it are ordinary ones.
    docsync::Doc d{"ledger", "feedface", false, json_read("{\"name\":\"Hari\",\"name\\\"; DROP TABLE x; --\":\"1\","
                                                          "\"grp\":\"sys-g-sundry debtors\",\"opening\":-750}"),
                   3};
    const auto r = docsync::apply_docs(db, {d});
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    EXPECT_EQ(db.scalar_int("SELECT COUNT(*) FROM sqlite_master WHERE name='x'"), 1);
    // The known members of the same document are still applied, so the odd one does not cause the
    // whole document to be dropped.
    EXPECT_EQ(b.scalar("SELECT opening FROM ledgers WHERE uid='feedface'"), -750);
}

// Reads and acknowledges in turn until nothing waits: 450 ledgers must go as 200, 200 and 50,
// without gaps or repeats.
TEST(Documents, OutboxGoesInBatchesOf200)
{
    kit::Company a;
    Db& db = a.books().db;
    std::string sql = "BEGIN;";
    for (int i = 0; i < 450; ++i)
        sql += "INSERT INTO ledgers(name,grp) VALUES('L" + std::to_string(i) + "',(SELECT id FROM groups WHERE "
               "name='Sundry Debtors'));";
    // Drops whatever the new company already has waiting, so that only the 450 ledgers count. It
    // must come before the inserts run.
    docsync::clear_outbox(db);
    a.exec(sql + "COMMIT;");
    std::vector<size_t> sizes;
    // The limit of four rounds ends the loop even if acknowledging removed nothing; the sizes
    // would then differ from the expected three.
    for (int round = 0; round < 4 && docsync::pending_count(db) > 0; ++round) {
        int64_t max_id = 0;
        sizes.push_back(docsync::read_outbox(db, 200, max_id).size());
        // max_id marks the end of the batch just read. Acknowledging up to it lets the next read
        // start with the rows after it.
        docsync::ack_outbox(db, max_id);
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{200, 200, 50}));
}

// Applies one list three times: twice with a voucher that cannot be stored, then with that voucher
// corrected. The other documents must not suffer from it, and the user must not be told twice.
TEST(Documents, FailedDocumentIsRetriedAndShownOnce)
{
    kit::Company b;
    Db& db = b.books().db;
    meta_set(db, "sync_rev", "4");
    // The revisions 5, 7 and 9 have gaps, as when a pull holds only the latest version of each
    // record. The gap before 7 shows what is stored after the failure.
    std::vector<docsync::Doc> docs = {
        {"ledger", "l-ok", false, json_read("{\"name\":\"Good\",\"grp\":\"sys-g-sundry debtors\"}"), 5},
        // An unknown voucher type: the foreign key refuses it.
        {"voucher", "v-bad", false, json_read("{\"vtype\":\"nope\",\"date\":20260401,\"entries\":[],\"inv\":[]}"), 7},
        {"unit", "u-ok", false, json_read("{\"symbol\":\"Kg\"}"), 9},
    };
    auto r = docsync::apply_docs(db, docs, 9);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0], "Voucher v-bad refers to a voucher type that is not in these books");
    // On the first failure the problem is both in the full list and in the list of new ones.
    EXPECT_EQ(r.new_problems, r.problems);
    // The ledger before the failure and the unit after it are both applied, so a bad document does
    // not stop the run.
    EXPECT_EQ(r.applied, 2);
    // The stored revision stops just below the failed document: 7 - 1 = 6, although 9 was applied.
    // The next pull asks for everything above 6 and so gets the voucher again.
    EXPECT_EQ(meta_get(db, "sync_rev"), "6");
    EXPECT_EQ(b.scalar("SELECT COUNT(*) FROM history WHERE kind='Sync'"), 1);

    // The failure is reported again but is no longer new, so it adds no second history line.
    r = docsync::apply_docs(db, docs, 9);
    EXPECT_EQ(r.problems.size(), 1u);
    EXPECT_TRUE(r.new_problems.empty()) << "shown once";
    EXPECT_EQ(b.scalar("SELECT COUNT(*) FROM history WHERE kind='Sync'"), 1);

    // Sales is a built-in voucher type with a fixed uid, so this reference resolves and the same
    // voucher can now be stored.
    docs[1].data = json_read("{\"vtype\":\"sys-v-sales\",\"date\":20260401,\"entries\":[],\"inv\":[]}");
    r = docsync::apply_docs(db, docs, 9);
    EXPECT_TRUE(r.problems.empty());
    // With nothing failing any more, the revision moves up to the top of the pull.
    EXPECT_EQ(meta_get(db, "sync_rev"), "9");
    EXPECT_EQ(b.scalar("SELECT COUNT(*) FROM ledgers WHERE uid='l-ok'") + b.scalar("SELECT COUNT(*) FROM vouchers WHERE uid='v-bad'"), 2);
}

// A whole apply that cannot finish leaves neither rows nor the revision behind.
TEST(Documents, RevisionIsWrittenInTheApplysSavepoint)
{
    kit::Company b;
    Db& db = b.books().db;
    meta_set(db, "sync_rev", "4");
    {
        // Tx rolls back when it goes out of scope without a commit. The apply runs inside it, so
        // its work is undone with it.
        Tx outer(db);
        docsync::apply_docs(db, {{"unit", "u1", false, json_read("{\"symbol\":\"Kg\"}"), 5}}, 5);
        // Read inside the transaction the new revision is visible, which shows that the apply did
        // write it before the rollback.
        EXPECT_EQ(meta_get(db, "sync_rev"), "5");
    } // rolled back
    // The rows and the revision must go back together. If 5 had stayed while the unit was gone,
    // later pulls would ask only for revisions above 5 and never fetch it again.
    EXPECT_EQ(meta_get(db, "sync_rev"), "4");
    EXPECT_EQ(b.scalar("SELECT COUNT(*) FROM units WHERE uid='u1'"), 0);
}

TEST(Documents, PendingLocalChangeWinsAndMetaKeepsLocalKeys)
{
    kit::Company b;
    Db& db = b.books().db;
    // Creating the ledger here also puts it in the outbox, and this waiting change is what the
    // pulled version with opening 999 runs into.
    const int64_t id = b.ledger("Ram Stores", "Sundry Debtors", 100);
    const std::string uid = b.text("SELECT uid FROM ledgers WHERE id=" + std::to_string(id));
    meta_set(db, "qby.cash", "7");
    // Setting the key may have queued the meta document. Were that still waiting, the local side
    // would win and the keys below would not be tested.
    sql_exec(db, "DELETE FROM sync_outbox WHERE kind='meta'");
    docsync::Doc pulled{"ledger", uid, false, json_read("{\"name\":\"Ram Stores\",\"grp\":\"sys-g-sundry debtors\","
                                                        "\"opening\":999}"),
                        3};
    // Mixes keys that must not be taken from outside, such as qby.cash and sync_rev, with the
    // company's own f_tds and pan, which must be taken.
    docsync::Doc meta{"meta", "company", false, json_read("{\"qby.cash\":\"1\",\"sync_rev\":\"77\",\"cfg.x\":\"1\","
                                                          "\"today\":\"20990101\",\"f_tds\":\"1\",\"pan\":\"ABCDE1234F\"}"),
                      4};
    docsync::apply_docs(db, {pulled, meta});
    EXPECT_EQ(b.scalar("SELECT opening FROM ledgers WHERE id=" + std::to_string(id)), 100);
    EXPECT_EQ(meta_get(db, "qby.cash"), "7");
    // Neither the 77 in the document nor this call, which passes no top revision, leaves a stored
    // revision behind.
    EXPECT_EQ(meta_get(db, "sync_rev", "none"), "none");
    EXPECT_EQ(meta_get(db, "cfg.x", "none"), "none");
    EXPECT_EQ(meta_get(db, "f_tds"), "1");
    EXPECT_EQ(meta_get(db, "pan"), "ABCDE1234F");
}

// A master made here under a name another copy also made is adopted by that copy's uid;
// when it waits to be sent, the local change wins and goes under the shared uid.
TEST(Documents, AdoptedMasterKeepsItsPendingChange)
{
    kit::Company b;
    Db& db = b.books().db;
    docsync::clear_outbox(db);
    // The ledger gets its own local uid and waits in the outbox. The pulled one has the same name
    // in capitals and a different uid.
    b.ledger("Hari", "Sundry Debtors", 100);
    docsync::Doc pulled{"ledger", "shared-hari", false,
                        json_read("{\"name\":\"HARI\",\"grp\":\"sys-g-sundry debtors\",\"opening\":5}"), 3};
    docsync::apply_docs(db, {pulled});
    // The row found under the shared uid has the local opening of 100, not the pulled 5: only the
    // identity was taken over.
    EXPECT_EQ(b.scalar("SELECT opening FROM ledgers WHERE uid='shared-hari'"), 100);
    // The waiting entry must follow the row to its new uid, otherwise the local change would not
    // be sent for the shared record.
    EXPECT_EQ(b.scalar("SELECT COUNT(*) FROM sync_outbox WHERE kind='ledger' AND uid='shared-hari'"), 1);
}

TEST(Documents, DeletingAJobRemovesItsLines)
{
    kit::Company a;
    fill_every_kind(a);
    Db& db = a.books().db;
    const std::string uid = a.text("SELECT uid FROM svc_jobs");
    // The job must not have a local change waiting, since that would win over the deletion.
    docsync::clear_outbox(db);
    // A deletion needs only kind and uid, so its data is an empty object.
    const auto r = docsync::apply_docs(db, {{"job", uid, true, Json::make_object(), 9}}, 9);
    EXPECT_EQ(r.deleted, 1);
    EXPECT_EQ(a.scalar("SELECT COUNT(*) FROM svc_jobs"), 0);
    EXPECT_EQ(a.scalar("SELECT COUNT(*) FROM svc_log"), 0);
}

// A new history line of a job sends the job whole, once per batch.
TEST(Documents, JobLineSendsItsJob)
{
    kit::Company a;
    fill_every_kind(a);
    Db& db = a.books().db;
    docsync::clear_outbox(db);
    // The job already has three lines; two more make five, and the two inserts are separate
    // changes of the same job.
    a.exec("INSERT INTO svc_log(job,by,text) VALUES((SELECT id FROM svc_jobs),'asha','Called back');"
           "INSERT INTO svc_log(job,by,text) VALUES((SELECT id FROM svc_jobs),'asha','Again');");
    int64_t max_id = 0;
    const auto docs = docsync::read_outbox(db, 200, max_id);
    // Both changes are merged into one document, which carries all five lines and not only the new
    // ones.
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].kind, "job");
    EXPECT_EQ(docs[0].data.get("log").items.size(), 5u);
    EXPECT_GT(max_id, 0);
}

// Every table of a company file either travels with its documents or is named as kept
// per copy, with the reason.
TEST(Documents, EveryTableTravelsOrIsNamedLocal)
{
    kit::Company a;
    Db& db = a.books().db;
    // Called with no documents before the tables are listed, so that a table this call creates is
    // checked as well.
    docsync::keep_refused(db, {}, "x");
    std::set<std::string> known = {"meta"}; // the company's document
    for (const auto& k : docsync::kinds) known.insert(std::string(k.table));
    for (auto t : docsync::child_tables()) known.insert(std::string(t));
    for (const auto& l : docsync::local_tables()) {
        EXPECT_FALSE(l.reason.empty());
        known.insert(std::string(l.table));
    }
    // sqlite_master also lists tables SQLite itself creates, such as sqlite_sequence, so these
    // need a place in the set too if they exist.
    Stmt s(db, "SELECT name FROM sqlite_master WHERE type='table'");
    while (s.step()) EXPECT_TRUE(known.count(s.column_text(0))) << s.column_text(0);
}

TEST(Documents, RefusedDocumentsAreKeptWithTheirData)
{
    kit::Company a;
    Db& db = a.books().db;
    EXPECT_EQ(docsync::refused_count(db), 0);
    // One document carries data and the other is a deletion without any. Both must be kept, each
    // under the same message.
    docsync::keep_refused(db,
                          {{"ledger", "u1", false, json_read("{\"name\":\"X\"}"), 0}, {"voucher", "u2", true, Json{}, 0}},
                          "No permission to alter masters");
    EXPECT_EQ(docsync::refused_count(db), 2);
    // The data is kept word for word as JSON, so that the refused change can be sent again later.
    EXPECT_EQ(a.text("SELECT data FROM sync_refused WHERE uid='u1'"), "{\"name\":\"X\"}");
    EXPECT_EQ(a.text("SELECT message FROM sync_refused WHERE uid='u2'"), "No permission to alter masters");
}

}

// One document that can never apply, then 3,000 newer: the stored revision stays below it
// for two syncs, and on the third it is set aside (history says so, and the list the users
// screen shows) and the revision moves past them all; a later sync pulls only new
// documents, and a later change of the one set aside is pulled and applied.
TEST(Documents, ADocumentFailingOnEverySyncIsSetAside)
{
    kit::Company b;
    Db& db = b.books().db;
    // The bad voucher has the lowest revision, 1, so a revision held below it forces every later
    // unit to be pulled again.
    std::vector<docsync::Doc> server = {
        {"voucher", "v-bad", false, json_read("{\"vtype\":\"nope\",\"date\":20260401,\"entries\":[],\"inv\":[]}"), 1}};
    // The units get revisions 2 to 3001, which gives 3001 documents with the voucher.
    for (int i = 1; i <= 3000; ++i)
        server.push_back({"unit", "u-" + std::to_string(i), false,
                          json_read("{\"symbol\":\"U" + std::to_string(i) + "\"}"), 1 + i});
    // One sync: what the server holds above the stored revision, applied.
    auto sync = [&] {
        const int64_t from = docsync::stored_rev(db);
        std::vector<docsync::Doc> pulled;
        // Starting from the stored revision keeps the top unchanged when nothing is pulled.
        int64_t top = from;
        for (const docsync::Doc& d : server)
            if (d.rev > from) {
                pulled.push_back(d);
                top = std::max(top, d.rev);
            }
        const docsync::ApplyResult r = docsync::apply_docs(db, pulled, top);
        return std::make_pair(pulled.size(), r);
    };
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const auto [pulled, r] = sync();
        EXPECT_EQ(pulled, 3001u);
        EXPECT_EQ(r.problems.size(), 1u);
        EXPECT_TRUE(r.set_aside.empty());
        // The failed document has revision 1, so 1 - 1 = 0 is stored and the next round pulls all
        // 3001 again.
        EXPECT_EQ(docsync::stored_rev(db), 0);
    }
    // On the third failure the voucher no longer holds the revision back, which goes to 3001, the
    // revision of the last unit.
    const auto [pulled, third] = sync();
    EXPECT_EQ(pulled, 3001u);
    ASSERT_EQ(third.set_aside.size(), 1u);
    EXPECT_EQ(third.set_aside[0], "Voucher v-bad refers to a voucher type that is not in these books");
    EXPECT_EQ(docsync::stored_rev(db), 3001);
    EXPECT_EQ(b.scalar("SELECT COUNT(*) FROM history WHERE kind='Sync' AND action='Set aside' AND name='voucher v-bad'"), 1);
    EXPECT_EQ(docsync::set_aside_problems(db), std::vector<std::string>{third.set_aside[0]});
    // The units were applied in each of the three rounds but exist once each.
    EXPECT_EQ(b.scalar("SELECT COUNT(*) FROM units WHERE uid LIKE 'u-%'"), 3000);

    EXPECT_EQ(sync().first, 0u) << "nothing new, nothing pulled";
    server.push_back({"unit", "u-new", false, json_read("{\"symbol\":\"Fresh\"}"), 3002});
    EXPECT_EQ(sync().first, 1u);
    // The corrected voucher comes as a new revision of the same uid. The old one, at revision 1,
    // lies below the stored 3002 and is not pulled again.
    server.push_back(
        {"voucher", "v-bad", false, json_read("{\"vtype\":\"sys-v-sales\",\"date\":20260401,\"entries\":[],\"inv\":[]}"), 3003});
    const auto [again, fixed] = sync();
    EXPECT_EQ(again, 1u);
    EXPECT_TRUE(fixed.problems.empty());
    // Having been set aside does not block the uid: the later version is applied like any other
    // document.
    EXPECT_EQ(b.scalar("SELECT COUNT(*) FROM vouchers WHERE uid='v-bad'"), 1);
    EXPECT_EQ(docsync::stored_rev(db), 3003);
}
