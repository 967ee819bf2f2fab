// Pulled documents that cannot be applied are reported in the program's words: the record
// by its kind and name (or number, or uid) and what is wrong, never the database's text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cloud/sync.h"
#include "core/db.h"
#include "tests/kit/company.h"

namespace {

// Feeds docsync documents it must refuse and compares the reported sentence word for word. The
// first test keeps one set of books for its whole table of cases, so a refused document has to
// leave those books fit for the next case. The second test skips the database's own failures: it
// hands made-up error texts to problem_text and a document of an unknown kind to apply_one. Both
// build their documents with doc(), which parses the data text and fills Doc by position, so its
// argument order must follow the struct.
docsync::Doc doc(const std::string& kind, const std::string& uid, const std::string& data, int64_t rev,
                 bool deleted = false)
{
    return {kind, uid, deleted, json_read(data), rev};
}

// One row of the table: the label shown when the case fails, the document to refuse, and the exact
// sentence expected for it.
struct BadCase {
    const char* what;
    docsync::Doc bad;
    const char* text;
};

}

TEST(ApplyProblems, EachBadDocumentIsNamedAndExplained)
{
    kit::Company b;
    Db& db = b.books().db;
    // Records the bad documents below lean on: a ledger to rename onto "Sales" and a
    // ledger that a voucher uses.
    const auto set_up = docsync::apply_docs(
        db, {doc("ledger", "l-one", R"({"name":"One","grp":"sys-g-sundry debtors"})", 1),
             doc("ledger", "l-used", R"({"name":"Used","grp":"sys-g-sundry debtors"})", 2),
             doc("voucher", "v-uses", R"({"vtype":"sys-v-sales","number":"7","date":20260402,
                 "entries":[{"seq":0,"ledger":"l-used","amount":-100},{"seq":1,"ledger":"l-one","amount":100}],
                 "inv":[]})",
                 3)});
    // Stops the test here, since later cases need both ledgers and the voucher. The message calls
    // front() only on failure, when the list is not empty.
    ASSERT_TRUE(set_up.problems.empty()) << set_up.problems.front();

    // A record is named by the best thing it has: number and date give "No. 12 of 1-Apr-26" for
    // 20260401, and without them the uid is used. The rename to "sales" must clash with "Sales",
    // so names are compared without regard to case. The deletion carries no name at all, so 'Used'
    // has to come from the row in the books.
    const std::vector<BadCase> cases = {
        {"no name", doc("ledger", "m2", "{}", 10), "Ledger m2 has no name"},
        {"missing group", doc("ledger", "l-lost", R"({"name":"Zed","grp":"g-gone"})", 11),
         "Ledger 'Zed' refers to a group that is not in these books"},
        {"duplicate name", doc("ledger", "l-one", R"({"name":"sales","grp":"sys-g-sundry debtors"})", 12),
         "Ledger 'sales' has the same name as another ledger here"},
        {"unknown voucher type", doc("voucher", "v-bad", R"({"vtype":"nope","number":"12","date":20260401})", 13),
         "Voucher No. 12 of 1-Apr-26 refers to a voucher type that is not in these books"},
        {"entry with an unknown ledger",
         doc("voucher", "v-2", R"({"vtype":"sys-v-sales","date":20260401,"entries":[{"ledger":"l-gone","amount":5}]})",
             14),
         "Voucher v-2 refers to a ledger that is not in these books"},
        {"voucher without a date", doc("voucher", "v-3", R"({"vtype":"sys-v-sales"})", 15), "Voucher v-3 has no date"},
        {"entry without a ledger",
         doc("voucher", "v-4", R"({"vtype":"sys-v-sales","date":20260401,"entries":[{"seq":0,"amount":5}]})", 16),
         "Voucher v-4 has an entry with no ledger"},
        {"deleting a ledger in use", doc("ledger", "l-used", "{}", 17, true),
         "Ledger 'Used' is still used by other records here, so it was not deleted"},
        {"data not an object", doc("ledger", "l-arr", "[1]", 19), "Ledger l-arr came without its details"},
        {"unit without a symbol", doc("unit", "u-1", R"({"formal":"Boxes"})", 20), "Unit u-1 has no symbol"},
        {"group without a nature", doc("group", "g-1", R"({"name":"Odd Group","parent":""})", 21),
         "Group 'Odd Group' has no nature"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The good unit follows the bad document in the same call, which shows that one refusal
        // does not end the apply. It is the same unit in every round and still counts as applied
        // once it is already there.
        const auto r = docsync::apply_docs(db, {c.bad, doc("unit", "u-ok", R"({"symbol":"Crate"})", 30)});
        // Must be an ASSERT, because the lines below index problems[0].
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_EQ(r.problems[0], c.text);
        // Pieces of raw database messages, such as the "ledgers." before a column name. find()
        // minds case, hence both spellings of SQL.
        for (const char* sql : {"constraint", "step:", "SQL", "sql", "ledgers.", "vouchers."})
            EXPECT_EQ(r.problems[0].find(sql), std::string::npos) << r.problems[0];
        EXPECT_EQ(r.applied, 1) << "the good document beside it is applied";
        // History keeps the same words.
        EXPECT_EQ(b.text("SELECT info FROM history WHERE kind='Sync' ORDER BY id DESC LIMIT 1"), c.text);
    }
    EXPECT_EQ(b.scalar("SELECT COUNT(*) FROM ledgers WHERE name='Used'"), 1) << "the ledger in use stays";
    // The refused rename used the uid of this ledger, so its old name shows that nothing of the
    // document was kept.
    EXPECT_EQ(b.scalar("SELECT COUNT(*) FROM ledgers WHERE name='One'"), 1) << "the rename was rolled back";
    EXPECT_EQ(b.scalar("SELECT COUNT(*) FROM ledgers WHERE uid='l-lost'"), 0) << "no ledger outside every group";
}

// Any other failure still names the record and says nothing of the database.
TEST(ApplyProblems, OtherFailuresKeepTheDatabaseTextOut)
{
    kit::Company b;
    Db& db = b.books().db;
    docsync::UidMap map(db);
    // This voucher is only described, never applied, so it needs just the number and date that go
    // into its name.
    const docsync::Doc voucher = doc("voucher", "v-9", R"({"number":"A/9","date":20260405})", 1);
    EXPECT_EQ(docsync::problem_text(db, map, voucher, "step: CHECK constraint failed: amount > 0"),
              "Voucher No. A/9 of 5-Apr-26 holds a value these books do not accept");
    EXPECT_EQ(docsync::problem_text(db, map, voucher, "step: disk I/O error"),
              "Voucher No. A/9 of 5-Apr-26 could not be stored in these books");
    // The table and column in the error text pick the words: items.alias becomes "alias" and
    // "stock item".
    EXPECT_EQ(docsync::problem_text(db, map, doc("item", "i-1", R"({"name":"Bolt"})", 1),
                                    "step: UNIQUE constraint failed: items.alias"),
              "Stock item 'Bolt' has the same alias as another stock item here");
    // A company details document has no name or number to quote, so the sentence speaks of the
    // details themselves.
    EXPECT_EQ(docsync::problem_text(db, map, doc("meta", "m", "{}", 1), "step: database or disk is full"),
              "The company's details could not be stored: the disk is full");
    docsync::ApplyResult result;
    try {
        // Called directly, apply_one throws the problem instead of listing it in the result. Only
        // DocProblem is caught here, so another exception type would fail the test.
        docsync::apply_one(db, map, doc("widget", "w-1", R"({"name":"x"})", 1), true, result);
        ADD_FAILURE() << "an unknown kind is not applied";
    } catch (const docsync::DocProblem& e) {
        EXPECT_STREQ(e.what(), "A record of the unknown kind 'widget' cannot be applied by this program");
    }
}
