// Saving ledgers as a batch: every refusal in the words Books::save_ledger uses on the
// same books, clashes with ledgers saved earlier in the same batch, and the masters read
// again afterwards matching a fresh load of the file.
#include "core/books.h"
#include "core/db.h"
#include "core/ledger_batch.h"
#include "tests/kit/company.h"
#include "tests/kit/same_masters.h"

#include <gtest/gtest.h>

namespace {

// Fills in just the fields the clash checks need; everything else, the id included, keeps its
// default.
Ledger ledger(const std::string& name, const std::string& alias, int64_t grp)
{
    Ledger l;
    l.name = name;
    l.alias = alias;
    l.grp = grp;
    return l;
}

// Takes the ledger by value, so whatever a save writes into it stays in the copy and one case can
// go through both savers unchanged. An empty result means the save was accepted.
template <class Save>
std::string error_of(Save&& save, Ledger l)
{
    try {
        save(l);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

}

TEST(LedgerBatch, RefusesAsTheLedgerSaveDoes)
{
    kit::Company co;
    Books& b = co.books();
    const int64_t debtors = b.group_by_name("Sundry Debtors")->id;
    co.ledger("Ram Stores", "Sundry Debtors");
    Ledger shyam = ledger("Shyam Traders", "ST", debtors);
    b.save_ledger(shyam);
    struct Case {
        const char* what;
        Ledger l;
    };
    // Each case is measured against Ram Stores and Shyam Traders (alias ST), saved above. Alias
    // "st" on Ram Two, for example, meets ST once letter case is ignored.
    const std::vector<Case> cases = {
        {"a blank name", ledger("   ", "", debtors)},
        {"a name in other letters", ledger(" ram STORES ", "", debtors)},
        {"an alias that is a name", ledger("Ram Two", "RAM STORES", debtors)},
        {"an alias that is an alias", ledger("Ram Two", "st", debtors)},
        {"a name that is an alias", ledger("St", "", debtors)},
        {"no group", ledger("Nobody", "", 0)},
        {"a bad GSTIN", [&] {
             Ledger l = ledger("Bad Tax", "", debtors);
             l.gstin = "27AAPFU0939F1ZX";
             return l;
         }()},
        {"an opening past the limit", [&] {
             Ledger l = ledger("Rich", "", debtors);
             // Still fits the 64-bit type, so the refusal has to come from a limit check and not
             // from overflow.
             l.opening = INT64_MAX / 2;
             return l;
         }()},
    };
    // Taken after the two good saves and compared after the loop, to show that no refused save
    // left a row behind.
    const std::string before = co.text("SELECT group_concat(name || '/' || alias, ',') FROM ledgers");
    LedgerBatch batch(b);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string want = error_of([&](Ledger& l) { b.save_ledger(l); }, c.l);
        // Without this, a case that both savers accept would pass, as two empty texts are equal.
        EXPECT_NE(want, "");
        EXPECT_EQ(error_of([&](Ledger& l) { batch.save(l); }, c.l), want);
    }
    EXPECT_EQ(co.text("SELECT group_concat(name || '/' || alias, ',') FROM ledgers"), before);
    // An alteration keeps its own name and alias.
    EXPECT_EQ(error_of([&](Ledger& l) { batch.save(l); }, shyam), "");
}

TEST(LedgerBatch, SeesItsOwnLedgersAndLoadsOnce)
{
    kit::Company co;
    Books& b = co.books();
    const int64_t debtors = b.group_by_name("Sundry Debtors")->id;
    const size_t held = b.ledgers.size();
    {
        Tx tx(b.db);
        LedgerBatch batch(b);
        Ledger one = ledger("Party One", "P1", debtors);
        EXPECT_GT(batch.save(one), 0);
        // The refusal quotes the name as typed now, while the alias clashes below quote the
        // earlier ledger as it was stored.
        EXPECT_EQ(error_of([&](Ledger& l) { batch.save(l); }, ledger("PARTY ONE", "", debtors)),
                  "Name 'PARTY ONE' already exists");
        EXPECT_EQ(error_of([&](Ledger& l) { batch.save(l); }, ledger("Party Two", "p1", debtors)),
                  "Alias 'p1' is already used by ledger 'Party One'");
        EXPECT_EQ(error_of([&](Ledger& l) { batch.save(l); }, ledger("P1", "", debtors)),
                  "Name 'P1' is already the alias of ledger 'Party One'");
        Ledger two = ledger("Party Two", "P2", debtors);
        batch.save(two);
        // The masters in memory wait for the end of the batch.
        EXPECT_EQ(b.ledgers.size(), held);
        // Must come before the fresh load below, which opens the file by itself and can see only
        // committed rows.
        tx.commit();
    }
    b.load_masters();
    Books fresh;
    fresh.open(co.db_path());
    kit::expect_same_masters(b, fresh, {"Party One", "P1", "Party Two", "P2"}, "after the batch");
    // Two more, not five: the three refused ledgers added nothing.
    EXPECT_EQ(b.ledgers.size(), held + 2);
}
