// The engine's entry: party ledgers filed by the sign of their balance while a
// classifying statement runs and put back afterwards, the stamping of the result, the
// dispatch table and the catalogue.
#include "core/voucher_io.h"
#include "reports/catalogue.h"
#include "reports/run.h"
#include "tests/kit/company.h"
#include "tests/kit/errors.h"
#include "tests/kit/vouchers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace {

// Checks run_report from inside a run: most tests hand it a builder of their own as third
// argument, and that builder notes the group of each ledger while the run is on. The fixture's
// groups() gives the same picture before and after, so a test can compare the three. The later
// tests need no parties: they look at what is written over the builder's result, at the kinds
// build_report knows, and at the order and titles of the catalogue. Balances are in hundredths,
// with credits below zero.
class PartyRegroup : public ::testing::Test {
protected:
    kit::Company co;
    Books& b = co.books();
    // The initialisers run in the order of declaration, so co and b must stand above the ids read
    // from them. The result of each lookup by name is dereferenced at once: these groups and the
    // Cash ledger have to exist in a new test company.
    int64_t debtors = b.group_by_name("Sundry Debtors")->id;
    int64_t creditors = b.group_by_name("Sundry Creditors")->id;
    int64_t cash = b.ledger_by_name("Cash")->id;
    int64_t local = co.group("Local Debtors", "Sundry Debtors");

    // A customer holding an advance of 500.00 (credit balance).
    int64_t advance = co.ledger("Advance Customer", "Sundry Debtors", -50000);
    // A supplier paid 300.00 more than owed (debit balance) by a payment in the period.
    int64_t overpaid = co.ledger("Overpaid Supplier", "Sundry Creditors");
    // Parties that stay: ordinary balances, a zero balance, a subgroup.
    int64_t customer = co.ledger("Regular Customer", "Sundry Debtors", 20000);
    // A credit of 300.00 is the ordinary side for a supplier, so this ledger keeps its group.
    int64_t supplier = co.ledger("Regular Supplier", "Sundry Creditors", -30000);
    int64_t settled = co.ledger("Settled Party", "Sundry Debtors");
    // It has a credit of 700.00, larger than that of the advance customer, yet it stays: it is
    // filed in a subgroup of Sundry Debtors and not in that group itself.
    int64_t nested = co.ledger("Nested Party", "Local Debtors", -70000);
    // Its credit comes after the period asked for.
    int64_t later = co.ledger("Later Party", "Sundry Debtors", 10000);

    // Both vouchers add up to zero. The payment of 10 April gives the overpaid supplier a debit of
    // 300.00 inside the April request. The receipt of 10 June takes the later party from 100.00
    // debit to 150.00 credit, which a request ending on 30 April must not see.
    void SetUp() override {
        Voucher pay = kit::voucher(b, "Payment", 20260410, {kit::line_of(overpaid, 30000), kit::line_of(cash, -30000)});
        save_voucher(b, pay);
        Voucher receipt = kit::voucher(b, "Receipt", 20260610, {kit::line_of(cash, 25000), kit::line_of(later, -25000)});
        save_voucher(b, receipt);
    }

    // A request for April 2026, with dates written as year, month and day in one number. Tests
    // change single fields of the returned copy.
    RQuery query(const std::string& kind) {
        RQuery q;
        q.kind = kind;
        q.from = 20260401;
        q.to = 20260430;
        return q;
    }

    // Keyed by ledger id and not by place in the list, so two snapshots still compare equal after
    // the list has been sorted anew.
    std::map<int64_t, int64_t> groups() {
        std::map<int64_t, int64_t> g;
        for (const Ledger& l : b.ledgers) g[l.id] = l.grp;
        return g;
    }
};

TEST_F(PartyRegroup, WhileAClassifyingStatementRuns) {
    const auto before = groups();
    std::map<int64_t, int64_t> during;
    // The builder is called in the middle of the run, so what it copies is the grouping a real
    // statement would work with. The copy is needed because the groups are back in place once
    // run_report returns.
    const RTable t = run_report(b, query("tb"), [&](Books& books, const RQuery&) {
        for (const Ledger& l : books.ledgers) during[l.id] = l.grp;
        RTable r;
        r.title = "Trial Balance";
        return r;
    });
    EXPECT_EQ(during[advance], creditors);
    EXPECT_EQ(during[overpaid], debtors);
    EXPECT_EQ(during[customer], debtors);
    EXPECT_EQ(during[supplier], creditors);
    EXPECT_EQ(during[settled], debtors);
    // Still the subgroup, in spite of the credit balance.
    EXPECT_EQ(during[nested], local);
    EXPECT_EQ(during[later], debtors);
    // Nothing else moved, and everything is back afterwards.
    int moved = 0;
    // An id the builder did not see would read as group 0 from the map and count as moved, so the
    // expected 2 (the advance customer and the overpaid supplier) also shows that no other ledger
    // went missing.
    for (auto [id, g] : before) moved += during[id] != g;
    EXPECT_EQ(moved, 2);
    EXPECT_EQ(groups(), before);
    EXPECT_EQ(t.title, "Trial Balance");

    // The database never sees the move.
    EXPECT_EQ(co.scalar("SELECT grp FROM ledgers WHERE id=" + std::to_string(advance)), debtors);

    // A later period judges the later party by its balance then.
    RQuery june = query("bs");
    // By 30 June the balance is 10000 - 25000 = -15000, a credit of 150.00, so the party that
    // stayed in April now moves.
    june.to = 20260630;
    run_report(b, june, [&](Books& books, const RQuery&) {
        EXPECT_EQ(books.ledger_by_id(later)->grp, creditors);
        return RTable{};
    });
    EXPECT_EQ(b.ledger_by_id(later)->grp, debtors);
}

TEST_F(PartyRegroup, BackAfterABuilderThrows) {
    const auto before = groups();
    const std::string message = kit::error_of([&] {
        run_report(b, query("tb"), [&](Books& books, const RQuery&) -> RTable {
            // Checked before the throw: if nothing had moved by then, finding the groups unchanged
            // afterwards would prove nothing.
            EXPECT_EQ(books.ledger_by_id(advance)->grp, creditors);
            throw std::runtime_error("step: disk I/O error");
        });
    });
    // The builder's exception has to reach the caller with its message unchanged, after the groups
    // are put back.
    EXPECT_EQ(message, "step: disk I/O error");
    EXPECT_EQ(groups(), before);
    EXPECT_EQ(b.ledger_by_id(advance)->grp, debtors);
}

TEST_F(PartyRegroup, WhichRunsMove) {
    struct Case {
        const char* kind;
        // Whether the advance customer stands with the creditors during a run of this kind. Kinds
        // are matched to the letter: "tb" moves parties and "TB" does not.
        bool moves;
    } cases[] = {
        {"bs", true},       {"pl", true},      {"tb", true},      {"group", true},   {"receivable", true},
        {"payable", true},  {"ratio", true},   {"cashflow", true}, {"fundsflow", true}, {"ledger", false},
        {"daybook", false}, {"ledgers", false}, {"coa", false},    {"gstr1", false},  {"gstr3b", false},
        {"cashbank", false}, {"stock", false}, {"TB", false},      {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        int64_t seen = 0;
        run_report(b, query(c.kind), [&](Books& books, const RQuery&) {
            seen = books.ledger_by_id(advance)->grp;
            return RTable{};
        });
        EXPECT_EQ(seen, c.moves ? creditors : debtors);
        // The same company serves all the cases, so a group left behind by one kind would spoil
        // the next.
        EXPECT_EQ(b.ledger_by_id(advance)->grp, debtors);
    }
}

// Of the values tried, only the exact text "1" switches the move on; "yes" and " 1" with a space
// count as off. The other tests never set the key and still see the move, so a new test company
// behaves as switched on.
TEST_F(PartyRegroup, SwitchedOff) {
    for (const char* value : {"0", "", "yes", " 1", "Yes"}) {
        SCOPED_TRACE(value);
        b.meta_set("f_party_bal", value);
        const auto before = groups();
        std::map<int64_t, int64_t> during;
        run_report(b, query("tb"), [&](Books& books, const RQuery&) {
            for (const Ledger& l : books.ledgers) during[l.id] = l.grp;
            return RTable{};
        });
        EXPECT_EQ(during, before);
    }
    // Set again on the same company: the setting is read for each run and not remembered from the
    // earlier ones.
    b.meta_set("f_party_bal", "1");
    run_report(b, query("tb"), [&](Books& books, const RQuery&) {
        EXPECT_EQ(books.ledger_by_id(advance)->grp, creditors);
        return RTable{};
    });
}

TEST_F(PartyRegroup, WithoutTheCreditorsGroup) {
    // Without either group nothing moves.
    co.exec("UPDATE groups SET name='Trade Creditors' WHERE id=" + std::to_string(creditors));
    // Taken after the rename. Sundry Debtors still exists, but the advance customer stays there
    // because the group it would move to can no longer be found by its name.
    const auto before = groups();
    run_report(b, query("tb"), [&](Books& books, const RQuery&) {
        EXPECT_EQ(books.ledger_by_id(advance)->grp, debtors);
        return RTable{};
    });
    EXPECT_EQ(groups(), before);
}

TEST_F(PartyRegroup, ListReadAgainDuringTheRun) {
    // A builder that reads the ledgers again leaves no ledger with another's group.
    const auto before = groups();
    // Groups put back by position in the list would land on the wrong ledgers here, since the
    // order changes between the move and the return. They have to be matched by ledger id.
    run_report(b, query("tb"), [&](Books&, const RQuery&) {
        // The renamed ledger moves to the end of the list; the others shift up.
        co.exec("UPDATE ledgers SET name='Zz Advance' WHERE id=" + std::to_string(advance));
        return RTable{};
    });
    // Shows that the list really was read again in its new order; without that the next check
    // would pass too easily.
    EXPECT_EQ(b.ledgers.back().id, advance);
    EXPECT_EQ(groups(), before);
}

// "BS" in capitals is no known kind, yet the result still carries the kind, id and dates of the
// request, so the stamping does not depend on a builder being found.
TEST(Dispatch, ResultIsStampedWithTheRequest) {
    kit::Company co;
    RQuery q;
    q.kind = "BS";
    q.id = 77;
    q.from = 20260401;
    q.to = 20260430;
    const RTable t = run_report(co.books(), q);
    EXPECT_EQ(t.title, "Unknown report");
    EXPECT_EQ(t.kind, "BS");
    EXPECT_EQ(t.id, 77);
    EXPECT_EQ(t.from, 20260401);
    EXPECT_EQ(t.to, 20260430);
    EXPECT_TRUE(t.sections.empty());
    EXPECT_TRUE(t.notes.empty());
    EXPECT_EQ(t.corrections, -1);

    // Over whatever the builder put there.
    q.kind = "tb";
    // The builder fills in a kind, id and dates of its own, and all four must give way to those of
    // the request.
    const RTable s = run_report(co.books(), q, [](Books&, const RQuery&) {
        RTable r;
        r.kind = "other";
        r.id = 5;
        r.from = r.to = 1;
        return r;
    });
    EXPECT_EQ(s.kind, "tb");
    EXPECT_EQ(s.id, 77);
    EXPECT_EQ(s.from, 20260401);
    EXPECT_EQ(s.to, 20260430);
}

TEST(Dispatch, EveryKindReachesABuilder) {
    kit::Company co;
    // Every kind of the catalogue, and those reached by drill-down or the go-to box.
    std::vector<std::string> kinds;
    // The catalogue is read here, so a new entry without a builder fails this test with no change
    // to it. Kinds outside the catalogue have to be added to the list below by hand.
    for (const ReportEntry& e : report_catalogue()) kinds.push_back(e.kind);
    for (const char* k : {"group", "ledger", "lmonth", "item", "cc", "payslip", "budget", "interest", "gstr1sec",
                          "gstfix_list"})
        kinds.push_back(k);
    for (const std::string& kind : kinds) {
        SCOPED_TRACE(kind);
        RQuery q;
        q.kind = kind;
        q.from = 20260401;
        q.to = 20270331;
        // No id is set, so kinds that show one group, ledger or item must also return a titled
        // table when none is named.
        const RTable t = build_report(co.books(), q);
        EXPECT_NE(t.title, "Unknown report");
        EXPECT_FALSE(t.title.empty());
    }
    // Near misses: other case, a trailing space, a longer word, a kind with a suffix. The match is
    // on the whole text.
    for (const char* kind : {"", "BS", "Tb", "bs ", "ledgerv", "voucher", "register~Sales"}) {
        SCOPED_TRACE(kind);
        RQuery q;
        q.kind = kind;
        EXPECT_EQ(build_report(co.books(), q).title, "Unknown report");
    }
}

TEST(Catalogue, Entries) {
    const auto& c = report_catalogue();
    // The size comes first because fixed positions up to 43 are read below. A new entry changes
    // this count and may shift those positions and the list of runs.
    ASSERT_EQ(c.size(), 44u);
    // Both calls return the same object, so the catalogue is not built again for each caller.
    EXPECT_EQ(&c, &report_catalogue());

    // Headings of each run of entries, in listing order.
    std::vector<std::string> runs;
    // A heading is noted only where the section differs from that of the entry before it. A
    // section that comes back later is therefore listed again, as "Statements of Accounts" is
    // three times.
    for (size_t i = 0; i < c.size(); ++i)
        if (i == 0 || c[i].section != c[i - 1].section) runs.push_back(c[i].section);
    EXPECT_EQ(std::count(runs.begin(), runs.end(), "Statements of Accounts"), 3);
    EXPECT_EQ(std::count(runs.begin(), runs.end(), "Statutory Reports"), 2);
    EXPECT_EQ(runs, (std::vector<std::string>{"Reports", "Display", "Account Books", "Statements of Accounts",
                                              "Statements of Inventory", "Cash/Funds Flow", "Payroll Reports",
                                              "Statements of Accounts", "Statutory Reports", "Statements of Accounts",
                                              "Exception Reports", "List of Accounts", "Statutory Reports", "Tools"}));

    // Titles are unique; only registers carry a voucher type.
    std::set<std::string> titles;
    for (const ReportEntry& e : c) {
        EXPECT_TRUE(titles.insert(e.title).second) << e.title;
        // Holds both ways: a register must name its voucher type, and any other kind must leave it
        // empty.
        EXPECT_EQ(e.vtype.empty(), e.kind != "register") << e.title;
    }
    EXPECT_EQ(c[14].title, "Debit Note Register");
    EXPECT_EQ(c[14].vtype, "Debit Note");
    EXPECT_EQ(c[18].title, "Interest Calculation");
    EXPECT_EQ(c[18].kind, "interestlist");
    EXPECT_EQ(c[43].title, "Dashboard");
}

TEST(Catalogue, Titles) {
    // A kind shared by several entries gives one title: "register" gives "Sales Register",
    // although the Debit Note Register has the same kind. A kind not found, such as "group" or the
    // wrongly cased "Gstr1", comes back as its own title.
    struct Case {
        const char* kind;
        const char* title;
    } cases[] = {
        {"register", "Sales Register"}, {"gstr1", "GSTR-1"}, {"bs", "Balance Sheet"},
        {"cmp08", "CMP-08 (Composition)"}, {"interestlist", "Interest Calculation"},
        {"group", "group"},  {"Gstr1", "Gstr1"}, {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(report_title(c.kind), c.title);
    }
}

}
