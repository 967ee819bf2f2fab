// The dashboard's figures read from the kept figures against the same figures read from
// scratch over the vouchers, after every few of many random changes: sales, returns and
// purchases saved, altered, moved to another month, deleted, cancelled, made optional or
// post-dated, purchases marked as expenses, and parties and dates rewritten through a second
// connection to the file.
#include "core/voucher_delete.h"
#include "core/voucher_io.h"
#include "quick/doc_pending.h"
#include "quick/extras.h"
#include "quick/home_figures.h"
#include "quick/open_bills.h"
#include "quick/lists.h"
#include "quick/txn_pages.h"
#include "tests/kit/company.h"
#include "tests/kit/vouchers.h"
#include "tests/quick/quick_books.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

class HomeFigures : public QuickBooks {
protected:
    std::mt19937 rng{20261215};
    std::vector<int64_t> parties{kit::party(co, "Ram Stores", 0, "Sundry Debtors"),
                                 kit::party(co, "Shah Traders", 0, "Sundry Creditors"),
                                 kit::party(co, "Mehta & Sons", 30, "Sundry Debtors"),
                                 plain_party("Gupta Agencies", "Sundry Debtors", 150000),
                                 plain_party("Verma Supplies", "Sundry Creditors", -80000),
                                 plain_party("Joshi Mart", "Sundry Debtors", 0)};
    int64_t purchase = quick::ledger_id(b, "Purchase");
    std::vector<int64_t> vouchers;

    // A party kept without bills, with its opening balance.
    int64_t plain_party(const std::string& name, const std::string& group, int64_t opening)
    {
        Ledger l = *b.ledger_by_id(co.ledger(name, group, opening));
        l.billwise = false;
        return b.save_ledger(l);
    }

    int64_t pick(int64_t n) { return std::uniform_int_distribution<int64_t>(0, n - 1)(rng); }
    bool chance(int per_cent) { return pick(100) < per_cent; }

    // Days of the year's months, often on the edges of the month the figures are read at.
    int32_t any_date()
    {
        static const int32_t days[] = {20260401, 20260430, 20260615, 20260930, 20261001, 20261031, 20261101,
                                       20261115, 20261130, 20261201, 20261214, 20261215, 20261216, 20261231,
                                       20270105, 20260229};
        return days[pick(std::size(days))];
    }

    Voucher any_voucher()
    {
        static const char* const types[] = {"Sales", "Sales", "Credit Note", "Purchase", "Debit Note", "Receipt",
                                            "Payment", "Sales"};
        const std::string type = types[pick(std::size(types))];
        const int64_t party = chance(85) ? parties[pick(parties.size())] : cash;
        const int64_t amount = 1 + pick(chance(10) ? 90000000 : 500000);
        const bool debit = type == "Sales" || type == "Debit Note" || type == "Payment";
        const int64_t other = type == "Receipt" || type == "Payment" ? cash
                              : type == "Purchase" || type == "Debit Note" ? purchase
                                                                           : sales;
        std::vector<Entry> lines = {kit::line_of(party, debit ? amount : -amount),
                                    kit::line_of(other, debit ? -amount : amount)};
        if (chance(15)) { // a second line on the party
            lines[0].amount -= debit ? 100 : -100;
            lines.push_back(kit::line_of(party, debit ? 100 : -100));
        }
        Voucher v = kit::voucher(b, type, any_date(), lines, party);
        v.optional = chance(6);
        v.postdated = chance(10);
        return v;
    }

    // Each document's open amount among the whole open lists of the documents' parties; of
    // one voucher's open bills the last one counts.
    std::map<int64_t, int64_t> pending_from_open_bills(const std::vector<quick::Txn>& rows)
    {
        std::vector<int64_t> ledgers;
        for (const quick::Txn& t : rows) {
            if (t.base != "Sales" && t.base != "Purchase" && t.base != "Credit Note" && t.base != "Debit Note") continue;
            Stmt st(b.db, "SELECT party FROM vouchers WHERE id=?");
            st.bind_int(t.voucher);
            if (st.step() && st.column_int(0) != 0 && st.column_int(0) != cash) ledgers.push_back(st.column_int(0));
        }
        std::map<int64_t, int64_t> out;
        for (auto& [ledger, bills] : quick::open_bills_of(b, ledgers, 99991231))
            for (const quick::OpenBill& bill : bills)
                if (bill.voucher != 0 && bill.name.rfind("Adv-", 0) != 0) out[bill.voucher] = std::llabs(bill.amount);
        return out;
    }

    void change()
    {
        const int64_t id = vouchers.empty() ? 0 : vouchers[pick(vouchers.size())];
        switch (pick(9)) {
        case 0:
        case 1:
        case 2: {
            Voucher v = any_voucher();
            vouchers.push_back(save_voucher(b, v));
            break;
        }
        case 3: // altered: lines, date and flags
            if (id) {
                Voucher v = load_voucher(b, id);
                const Voucher r = any_voucher();
                if (chance(60)) v.date = r.date;
                if (chance(50) && r.vtype == v.vtype) {
                    v.entries = r.entries;
                    v.party = r.party;
                }
                v.optional = r.optional;
                v.postdated = r.postdated;
                save_voucher(b, v);
            }
            break;
        case 4:
            if (id) {
                delete_voucher(b, id);
                vouchers.erase(std::find(vouchers.begin(), vouchers.end(), id));
            }
            break;
        case 5:
            if (id) cancel_voucher(b, id);
            break;
        case 6: // marked as an expense, or the mark cleared
            if (id) {
                std::optional<quick::ExpenseMark> mark;
                if (chance(70)) mark = quick::ExpenseMark{};
                quick::set_expense_mark(b, id, mark);
            }
            break;
        case 7: // through another connection, as another copy of the program writes
            if (id)
                kit::raw_sql(co.db_path(), "UPDATE vouchers SET party=" + std::to_string(parties[pick(parties.size())]) +
                                               ", date=" + std::to_string(any_date()) + " WHERE id=" + std::to_string(id));
            break;
        default: // the working date moves, so post-dated vouchers come and go
            b.today = any_date();
        }
    }
};

TEST_F(HomeFigures, EqualAReadingFromScratchOverRandomChanges)
{
    quick::HomeKeep keep;
    b.today = 20261215;
    int failures = 0, partial = 0;
    for (int round = 0; round < 150; ++round) {
        for (int i = 0; i < 6; ++i) {
            try {
                change();
            } catch (const std::runtime_error&) {
                ++failures;
            }
        }
        for (int32_t date : {20261215, 20261231, 20261101, 20270105}) {
            SCOPED_TRACE("round " + std::to_string(round) + " at " + std::to_string(date) + " today " +
                         std::to_string(b.today));
            const quick::Summary kept = quick::home_figures(b, date, keep);
            ASSERT_EQ(kept, quick::home_summary(b, date));
        }
        // The newest rows' pending amounts, of all and of each party, as the whole list of
        // their parties' open bills gives them.
        for (int64_t ledger : {int64_t{0}, parties[3], parties[4], parties[5], parties[0]}) {
            quick::TxnQuery newest{b.info.books_from, 99991231, "", ledger, 8, {}};
            const std::vector<quick::Txn> rows = quick::txn_list(b, newest);
            if (rows.empty()) continue;
            quick::TxnQuery same{b.info.books_from, 99991231, "", 0, 0, {}};
            for (const quick::Txn& t : rows) same.vouchers.push_back(t.voucher);
            const std::vector<quick::Txn> page = quick::txn_list(b, same);
            ASSERT_EQ(rows.size(), page.size());
            const std::map<int64_t, int64_t> whole = pending_from_open_bills(rows);
            for (size_t i = 0; i < rows.size(); ++i) {
                SCOPED_TRACE("round " + std::to_string(round) + " ledger " + std::to_string(ledger) + " row " +
                             std::to_string(i));
                EXPECT_EQ(rows[i].voucher, page[i].voucher);
                EXPECT_EQ(page[i].pending, rows[i].pending);
                EXPECT_EQ(page[i].status, rows[i].status);
                if (rows[i].status != "Cash" && !rows[i].status.empty()) {
                    auto at = whole.find(rows[i].voucher);
                    EXPECT_EQ(rows[i].pending, at == whole.end() ? 0 : at->second);
                }
                if (rows[i].pending != 0 && rows[i].pending != rows[i].amount) ++partial;
            }
        }
        if (HasFailure()) return;
    }
    EXPECT_LT(failures, 300);
    EXPECT_GT(partial, 10) << "part-settled documents among the newest";
    EXPECT_GT(vouchers.size(), 100u);
    // The figures were not all nothing.
    const quick::Summary s = quick::home_figures(b, 20261215, keep);
    EXPECT_NE(s.monthly_sales, quick::Summary{}.monthly_sales);
}


// Each listed document's own party's open amount on it, from every party's whole open list.
int64_t listed_pending_from_scratch(Books& b, int32_t from, int32_t to, const std::string& base)
{
    const int64_t cash = quick::ledger_id(b, "Cash");
    std::vector<int64_t> ledgers;
    for (const Ledger& l : b.ledgers) ledgers.push_back(l.id);
    const auto open = quick::open_bills_of(b, ledgers, 99991231);
    Stmt st(b.db, "SELECT v.id, v.party FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE v.date BETWEEN ? AND ? "
                  "AND t.base=? AND v.optional=0 AND v.cancelled=0 AND IFNULL(v.party,0)<>0 AND NOT EXISTS (SELECT "
                  "1 FROM meta m WHERE m.k='qexp.'||v.id AND m.v<>'')");
    st.bind_int(from).bind_int(to).bind_text(base);
    int64_t sum = 0;
    while (st.step()) {
        const int64_t id = st.column_int(0), party = st.column_int(1);
        auto bills = open.find(party);
        if (party == cash || bills == open.end()) continue;
        int64_t pending = 0;
        for (const quick::OpenBill& bill : bills->second)
            if (bill.voucher == id && bill.name.rfind("Adv-", 0) != 0) pending = std::llabs(bill.amount);
        sum += pending;
    }
    return sum;
}

// The pending tile of the document lists, read from the parties' kept nets, against every
// document's open amount read from scratch; journals between two parties, some with one of
// them as their party, put lines on a party outside its own vouchers.
TEST_F(HomeFigures, ListPendingIsEachDocumentsOwnOpenAmount)
{
    b.today = 20261215;
    int compared = 0, nonzero = 0;
    for (int round = 0; round < 80; ++round) {
        for (int i = 0; i < 6; ++i) {
            try {
                if (chance(12)) {
                    const int64_t amount = 1 + pick(300000);
                    const int64_t one = parties[3 + pick(3)], two = parties[pick(parties.size())];
                    if (one == two) continue;
                    Voucher v = kit::voucher(b, "Journal", any_date(),
                                             {kit::line_of(one, amount), kit::line_of(two, -amount)},
                                             chance(50) ? one : 0);
                    vouchers.push_back(save_voucher(b, v));
                } else {
                    change();
                }
            } catch (const std::runtime_error&) {
            }
        }
        for (const char* base : {"Sales", "Purchase", "Credit Note", "Debit Note"})
            for (auto [from, to] : {std::pair{b.info.books_from, 20270331}, std::pair{20261101, 20261130},
                                    std::pair{20261201, 20261215}}) {
                SCOPED_TRACE("round " + std::to_string(round) + " " + base + " " + std::to_string(from) + ".." +
                             std::to_string(to) + " today " + std::to_string(b.today));
                const std::optional<int64_t> kept = quick::listed_pending(b, from, to, base);
                ASSERT_TRUE(kept.has_value());
                const int64_t scratch = listed_pending_from_scratch(b, from, to, base);
                ASSERT_EQ(*kept, scratch);
                // The list's tiles without a search, from kept figures, and with a search
                // that every document matches, from the documents.
                quick::DocListTotals totals, searched;
                quick::doc_index(b, from, to, base, "", &totals);
                quick::doc_index(b, from, to, base, " ", &searched);
                ASSERT_EQ(totals, searched);
                ASSERT_EQ(totals.pending, scratch);
                ++compared;
                if (scratch != 0) ++nonzero;
            }
    }
    EXPECT_GT(nonzero, compared / 4);
}

}
