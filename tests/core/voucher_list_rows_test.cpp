// The rows of a voucher list against the rule each row's amount and particulars follow,
// worked out voucher by voucher with a lookup of its own lines: an inventory voucher's own
// item lines on its base's side; a party's own lines, else the first line; without a party
// the first line and its ledger's name; " (cancelled)" after a cancelled voucher's
// particulars. Every kind of voucher is in the books (orders, notes, stock journals, a party
// with and without lines of its own, none, cancelled, optional and post-dated ones, lines
// without a seq or of equal seq, vouchers whose lines were written again at the table's end,
// ids far from their date's), and the list is read whole, by base, type and ledger, and a page
// at a time every way it is paged. The list reads the lines of many vouchers in one pass.
#include "core/bills.h"
#include "core/voucher_delete.h"
#include "core/voucher_io.h"
#include "tests/kit/company.h"
#include "tests/kit/vouchers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

void PrintTo(const VoucherRow& r, std::ostream* os)
{
    *os << "{" << r.id << " " << r.date << " " << r.type_name << "/" << r.base << " \"" << r.number << "\" \""
        << r.party_name << "\" Dr " << r.debit << " Cr " << r.credit << (r.optional ? " optional" : "")
        << (r.postdated ? " post-dated" : "") << (r.cancelled ? " cancelled" : "") << "}";
}

namespace {

bool same(const VoucherRow& a, const VoucherRow& b)
{
    return a.id == b.id && a.date == b.date && a.type_name == b.type_name && a.base == b.base && a.number == b.number &&
           a.party_name == b.party_name && a.debit == b.debit && a.credit == b.credit && a.optional == b.optional &&
           a.postdated == b.postdated && a.cancelled == b.cancelled;
}

// One voucher's row by the rule, each figure looked up from its own lines.
VoucherRow by_the_rule(Books& b, int64_t id)
{
    std::string stock;
    for (const std::string& name : voucher_bases())
        if (is_inventory_base(name)) stock += (stock.empty() ? "'" : ",'") + name + "'";
    Stmt q(b.db, "SELECT v.date, t.name, t.base, COALESCE(v.number,''), IFNULL(v.party,0), v.optional, v.postdated, "
                 "v.cancelled, (SELECT ledger FROM entries WHERE voucher=v.id ORDER BY seq, id LIMIT 1), "
                 "(SELECT amount FROM entries WHERE voucher=v.id ORDER BY seq, id LIMIT 1), "
                 "(SELECT COALESCE(SUM(amount),0) FROM inv WHERE voucher=v.id AND entry IS NULL), "
                 "(SELECT SUM(amount) FROM entries WHERE voucher=v.id AND ledger=v.party), t.base IN (" +
                     stock + ") FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE v.id=?");
    q.bind_int(id);
    VoucherRow r;
    if (!q.step()) return r;
    r.id = id;
    r.date = int32_t(q.column_int(0));
    r.type_name = q.column_text(1);
    r.base = q.column_text(2);
    r.number = q.column_text(3);
    const int64_t party = q.column_int(4);
    r.optional = q.column_int(5) != 0;
    r.postdated = q.column_int(6) != 0;
    r.cancelled = q.column_int(7) != 0;
    r.party_name = b.ledger_name(party != 0 ? party : q.column_int(8));
    if (r.cancelled) r.party_name += " (cancelled)";
    if (q.column_int(12) != 0) {
        const bool debit = r.base == "Purchase Order" || (r.base != "Sales Order" && stock_direction(r.base) == 1);
        (debit ? r.debit : r.credit) = q.column_int(10);
    } else {
        const int64_t amount = party != 0 && !q.column_null(11) ? q.column_int(11) : q.column_int(9);
        (amount < 0 ? r.credit : r.debit) = amount < 0 ? -amount : amount;
    }
    return r;
}

class AVoucherList : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        co = new kit::Company();
        Books& b = co->books();
        b.today = 20260601;
        // More vouchers than the list reads the lines of at once.
        kit::bulk_mill_journals(*co, 9000);
        const int64_t cash = b.ledger_by_name("Cash")->id;
        const int64_t sales = b.ledger_by_name("Sales")->id;
        const int64_t rent = b.ledger_by_name("Rent")->id;
        const int64_t bank = co->ledger("HDFC Bank", "Bank Accounts");
        const int64_t ram = kit::party(*co, "Ram Stores");
        const int64_t shah = kit::party(*co, "Shah Traders", 0, "Sundry Creditors");
        const int64_t widget = co->item("Widget");
        kit::numbered_type(*co, "Counter Sales", "Sales", "CS/", 3);
        auto save = [&](Voucher v) {
            save_voucher(b, v);
            return v.id;
        };
        auto goods = [&](const std::string& type, int64_t party, int32_t date, int64_t amount) {
            Voucher v = kit::voucher(b, type, date, {}, party);
            v.inv = {kit::stock(widget, 2, double(amount) / 200, amount), kit::stock(widget, 1, 1, 100)};
            if (type == "Stock Journal") v.inv[1].role = 1, v.inv[0].role = 2;
            return save(v);
        };
        auto sale = [&](const std::string& type, int64_t party, int32_t date, int64_t amount) {
            return save(kit::voucher(b, type, date, {kit::line_of(party, amount), kit::line_of(sales, -amount)}, party));
        };
        auto journal = [&](const std::string& type, int32_t date, int64_t amount) {
            const int64_t to = type == "Contra" ? bank : rent;
            return save(kit::voucher(b, type, date, {kit::line_of(to, amount), kit::line_of(cash, -amount)}));
        };
        for (int32_t date : {20260401, 20260515, 20260601, 20260720, 20270215, 20270331}) {
            sale("Sales", ram, date, 118000);
            sale("Counter Sales", ram, date, 5900);
            save(kit::voucher(b, "Receipt", date, {kit::line_of(cash, 70000), kit::line_of(ram, -70000)}, ram));
            save(kit::voucher(b, "Purchase", date, {kit::line_of(rent, 40000), kit::line_of(shah, -40000)}, shah));
            save(kit::voucher(b, "Credit Note", date, {kit::line_of(sales, 9000), kit::line_of(ram, -9000)}, ram));
            save(kit::voucher(b, "Debit Note", date, {kit::line_of(shah, 8000), kit::line_of(rent, -8000)}, shah));
            // A party of several lines of its own.
            save(kit::voucher(b, "Payment", date,
                              {kit::line_of(shah, 30000), kit::line_of(shah, 2500), kit::line_of(cash, -32500)}, shah));
            journal("Journal", date, 12345);
            journal("Contra", date, 500);
            journal("Memorandum", date, 777);
            journal("Reversing Journal", date, 888);
            for (const char* type : {"Sales Order", "Purchase Order", "Delivery Note", "Receipt Note", "Rejections In",
                                     "Rejections Out", "Quotation"})
                goods(type, type[0] == 'P' || type[0] == 'R' ? shah : ram, date, 20000);
            for (const char* type : {"Stock Journal", "Physical Stock"}) goods(type, 0, date, 30000);
        }
        // Flags: cancelled, optional, post-dated.
        cancel_voucher(b, sale("Sales", ram, 20260515, 99900));
        cancel_voucher(b, journal("Journal", 20260515, 4242));
        {
            Voucher v = kit::voucher(b, "Journal", 20260515, {kit::line_of(rent, 1111), kit::line_of(cash, -1111)});
            v.optional = true;
            save(v);
            Voucher p = kit::voucher(b, "Sales", 20260801, {kit::line_of(ram, 2222), kit::line_of(sales, -2222)}, ram);
            p.postdated = true;
            save(p);
        }
        // A party without lines of its own: the first line stands in.
        const int64_t lone = journal("Journal", 20260601, 6600);
        co->exec("UPDATE vouchers SET party=" + std::to_string(shah) + " WHERE id=" + std::to_string(lone));
        // Lines without a seq, or of equal seq: the first is the one without, then the lowest id.
        const int64_t unordered = journal("Journal", 20260601, 7100);
        co->exec("UPDATE entries SET seq=NULL WHERE id=(SELECT MAX(id) FROM entries WHERE voucher=" +
                 std::to_string(unordered) + ")");
        const int64_t even = journal("Contra", 20260601, -7200);
        co->exec("UPDATE entries SET seq=5 WHERE voucher=" + std::to_string(even));
        // A voucher without lines, and an inventory voucher with an item line of a ledger line.
        co->exec("INSERT INTO vouchers(vtype, number, date) VALUES(" + std::to_string(kit::vtype_id(b, "Journal")) +
                 ", 'empty', 20260601)");
        const int64_t mixed = goods("Stock Journal", 0, 20260601, 45000);
        co->exec("INSERT INTO entries(voucher, seq, ledger, amount) VALUES(" + std::to_string(mixed) + ", 0, " +
                 std::to_string(cash) + ", 999)");
        co->exec("INSERT INTO inv(voucher, entry, seq, item, qty, rate, amount) VALUES(" + std::to_string(mixed) +
                 ", last_insert_rowid(), 9, " + std::to_string(widget) + ", 1, 1, 5555)");
        // Lines written again at the end of the table, as a voucher altered may have them.
        const int64_t late =
            b.db.scalar_int("SELECT MAX(id) FROM vouchers WHERE date=20270331 AND vtype=?", kit::vtype_id(b, "Journal"));
        for (int64_t id : {int64_t(17), int64_t(4000), int64_t(8500)}) {
            const std::string v = std::to_string(id);
            co->exec("INSERT INTO entries(voucher, seq, ledger, amount) SELECT voucher, seq, ledger, amount FROM "
                     "entries WHERE voucher=" + v + " ORDER BY id");
            co->exec("DELETE FROM entries WHERE voucher=" + v + " AND id<(SELECT MAX(id) FROM entries WHERE voucher=" +
                     v + ") - 1");
        }
        // Lines written again much later, far past those of the vouchers saved with them.
        co->exec("UPDATE entries SET id=id+5000000 WHERE voucher=" + std::to_string(late));
        // Vouchers whose ids lie far from those of their dates.
        for (int64_t id : {int64_t(50000000), int64_t(90000000)}) {
            co->exec("INSERT INTO vouchers(id, vtype, number, date, party) VALUES(" + std::to_string(id) + ", " +
                     std::to_string(kit::vtype_id(b, "Sales")) + ", 'far', 20260402, " + std::to_string(ram) + ")");
            co->exec("INSERT INTO entries(voucher, seq, ledger, amount) VALUES(" + std::to_string(id) + ", 0, " +
                     std::to_string(ram) + ", 3300), (" + std::to_string(id) + ", 1, " + std::to_string(sales) +
                     ", -3300)");
        }
    }
    static void TearDownTestSuite()
    {
        delete co;
        co = nullptr;
    }
    static kit::Company* co;

    static Books& B() { return co->books(); }

    // The list's rows each as the rule gives them, and every voucher of the period listed
    // once, in date and id order.
    static void expect_by_the_rule(const std::vector<VoucherRow>& rows)
    {
        for (size_t i = 0; i < rows.size(); ++i) {
            const VoucherRow want = by_the_rule(B(), rows[i].id);
            ASSERT_TRUE(same(rows[i], want)) << "row " << i << ": " << ::testing::PrintToString(rows[i])
                                             << "\n  the rule: " << ::testing::PrintToString(want);
            if (i > 0) {
                const bool in_order = rows[i - 1].date < rows[i].date ||
                                      (rows[i - 1].date == rows[i].date && rows[i - 1].id < rows[i].id);
                ASSERT_TRUE(in_order) << "row " << i;
            }
        }
    }
};

kit::Company* AVoucherList::co = nullptr;

constexpr int32_t kFrom = 20260401, kTo = 20270331;

std::vector<int64_t> ids_of(const std::vector<VoucherRow>& rows)
{
    std::vector<int64_t> out;
    for (const VoucherRow& r : rows) out.push_back(r.id);
    return out;
}

}

TEST_F(AVoucherList, ReadWholeEachRowIsAsTheRuleGivesIt)
{
    const std::vector<VoucherRow> rows = list_vouchers(B(), kFrom, kTo, "", 0, 0);
    EXPECT_EQ(int64_t(rows.size()), B().db.scalar_int("SELECT COUNT(*) FROM vouchers"));
    EXPECT_NO_FATAL_FAILURE(expect_by_the_rule(rows));

    // Every kind the books hold is in the list, and each figure the rule picks out.
    auto find = [&](const std::string& number_or_type, const std::string& particulars) -> const VoucherRow* {
        for (const VoucherRow& r : rows)
            if ((r.number == number_or_type || r.type_name == number_or_type) && r.party_name == particulars) return &r;
        return nullptr;
    };
    for (const std::string& base : voucher_bases()) {
        const bool listed = std::any_of(rows.begin(), rows.end(), [&](const VoucherRow& r) { return r.base == base; });
        EXPECT_TRUE(listed || base == "Manufacturing Journal" || base == "Payroll") << base;
    }
    ASSERT_NE(find("Sales", "Ram Stores (cancelled)"), nullptr);
    EXPECT_EQ(find("Sales", "Ram Stores (cancelled)")->debit, 99900);
    ASSERT_NE(find("Payment", "Shah Traders"), nullptr);
    EXPECT_EQ(find("Payment", "Shah Traders")->debit, 32500);
    ASSERT_NE(find("Sales Order", "Ram Stores"), nullptr);
    EXPECT_EQ(find("Sales Order", "Ram Stores")->credit, 20100);
    ASSERT_NE(find("Purchase Order", "Shah Traders"), nullptr);
    EXPECT_EQ(find("Purchase Order", "Shah Traders")->debit, 20100);
    ASSERT_NE(find("Receipt Note", "Shah Traders"), nullptr);
    EXPECT_EQ(find("Receipt Note", "Shah Traders")->debit, 20100);
    ASSERT_NE(find("empty", ""), nullptr);
    EXPECT_EQ(find("empty", "")->debit + find("empty", "")->credit, 0);
    ASSERT_NE(find("far", "Ram Stores"), nullptr);
    EXPECT_EQ(find("far", "Ram Stores")->debit, 3300);
    // The stock journal with a ledger line: its particulars from that line, its amount its
    // own item lines alone.
    const auto mixed = std::find_if(rows.begin(), rows.end(), [](const VoucherRow& r) {
        return r.type_name == "Stock Journal" && r.party_name == "Cash";
    });
    ASSERT_NE(mixed, rows.end());
    EXPECT_EQ(mixed->credit, 45100);
}

TEST_F(AVoucherList, ReadByBaseTypeAndLedgerEachRowIsAsTheRuleGivesIt)
{
    for (const std::string& base : voucher_bases()) {
        SCOPED_TRACE(base);
        EXPECT_NO_FATAL_FAILURE(expect_by_the_rule(list_vouchers(B(), kFrom, kTo, base, 0, 0)));
    }
    for (const char* type : {"Counter Sales", "Sales", "Stock Journal", "Journal"}) {
        SCOPED_TRACE(type);
        const std::vector<VoucherRow> rows = list_vouchers(B(), kFrom, kTo, "", 0, kit::vtype_id(B(), type));
        EXPECT_FALSE(rows.empty());
        EXPECT_NO_FATAL_FAILURE(expect_by_the_rule(rows));
    }
    // Periods of vouchers saved one after another: their lines lie together, or one voucher's
    // were written again at the table's end.
    for (const auto& [from, to] : {std::pair{20270201, 20270228}, std::pair{20270301, 20270331},
                                   std::pair{20270201, 20270331}}) {
        SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
        const std::vector<VoucherRow> rows = list_vouchers(B(), from, to, "", 0, 0);
        EXPECT_GE(rows.size(), 20u);
        EXPECT_NO_FATAL_FAILURE(expect_by_the_rule(rows));
    }
    for (const char* ledger : {"Shah Traders", "Ram Stores", "Cash", "Rent", "Bulk Mill"}) {
        SCOPED_TRACE(ledger);
        const std::vector<VoucherRow> rows = list_vouchers(B(), kFrom, kTo, "", B().ledger_by_name(ledger)->id, 0);
        EXPECT_FALSE(rows.empty());
        EXPECT_NO_FATAL_FAILURE(expect_by_the_rule(rows));
        EXPECT_NO_FATAL_FAILURE(expect_by_the_rule(list_vouchers(B(), 20260501, 20260731, "Journal",
                                                                 B().ledger_by_name(ledger)->id, 0)));
    }
}

// Each page, by offset, after the last row of the page before, or from the end, holds the
// rows of the whole list there, each as the rule gives it.
TEST_F(AVoucherList, ReadAPageAtATimeEachRowIsAsTheRuleGivesIt)
{
    struct Case {
        const char* name;
        int64_t ledger;
        size_t size;
    };
    const int64_t shah = B().ledger_by_name("Shah Traders")->id, mill = B().ledger_by_name("Bulk Mill")->id;
    for (const Case& c : {Case{"every voucher", 0, 997}, Case{"every voucher", 0, 8500}, Case{"Shah Traders", shah, 7},
                          Case{"Bulk Mill", mill, 4999}}) {
        SCOPED_TRACE(std::string(c.name) + ", pages of " + std::to_string(c.size));
        const std::vector<VoucherRow> whole = list_vouchers(B(), kFrom, kTo, "", c.ledger, 0);
        std::vector<VoucherRow> by_offset, by_key, from_end;
        for (size_t off = 0;; off += c.size) {
            const std::vector<VoucherRow> page = list_vouchers(B(), kFrom, kTo, "", c.ledger, 0, VoucherPage{c.size, off});
            ASSERT_NO_FATAL_FAILURE(expect_by_the_rule(page));
            by_offset.insert(by_offset.end(), page.begin(), page.end());
            if (page.size() < c.size) break;
        }
        for (VoucherPage next{c.size};;) {
            const std::vector<VoucherRow> page = list_vouchers(B(), kFrom, kTo, "", c.ledger, 0, next);
            by_key.insert(by_key.end(), page.begin(), page.end());
            if (page.size() < c.size) break;
            next = VoucherPage::after(page.back(), c.size);
        }
        VoucherPage last{c.size};
        last.from_end = true;
        from_end = list_vouchers(B(), kFrom, kTo, "", c.ledger, 0, last);
        ASSERT_NO_FATAL_FAILURE(expect_by_the_rule(from_end));
        EXPECT_EQ(ids_of(by_offset), ids_of(whole));
        EXPECT_EQ(ids_of(by_key), ids_of(whole));
        ASSERT_EQ(from_end.size(), std::min(c.size, whole.size()));
        const std::vector<int64_t> all = ids_of(whole);
        EXPECT_EQ(ids_of(from_end), std::vector<int64_t>(all.end() - std::ptrdiff_t(from_end.size()), all.end()));
    }
}

// The list reads the lines of many vouchers in one pass: its work stays within a quarter more
// than that of one statement reading each voucher with its lines in the list's order.
TEST_F(AVoucherList, ReadsTheLinesOfManyVouchersInOnePass)
{
    Books& b = B();
    list_vouchers(b, kFrom, kTo, "", 0, 0); // every statement prepared once
    int64_t steps = b.db.vm_steps();
    const size_t rows = list_vouchers(b, kFrom, kTo, "", 0, 0).size();
    steps = b.db.vm_steps() - steps;

    int64_t read = b.db.vm_steps();
    size_t lines = 0;
    {
        Stmt st(b.db, "SELECT v.id, v.date, t.name, t.base, v.number, v.party, v.optional, v.postdated, v.cancelled, "
                      "e.ledger, e.amount, e.seq FROM vouchers v CROSS JOIN vtypes t ON t.id=v.vtype LEFT JOIN "
                      "entries e ON e.voucher=v.id WHERE v.date BETWEEN ? AND ? ORDER BY v.date, v.id, e.seq, e.id");
        st.bind_int(kFrom).bind_int(kTo);
        while (st.step()) ++lines;
    }
    read = b.db.vm_steps() - read;
    ASSERT_GT(rows, 9000u);
    ASSERT_GT(lines, 2 * rows - 100);
    // Looked up voucher by voucher, the lines cost half as much again.
    EXPECT_LT(steps * 4, read * 5) << "the list's steps per voucher: " << double(steps) / double(rows)
                           << "; those of one statement reading the vouchers with their lines: "
                           << double(read) / double(rows);
}
