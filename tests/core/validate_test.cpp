// Voucher validation: one row per rule, in the order the rules are checked, each with the
// exact message the user sees (empty when the voucher is accepted).
#include "core/voucher_io.h"
#include "tests/kit/company.h"
#include "tests/kit/vouchers.h"
#include "util/money.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

// Builds vouchers that break chosen validation rules and compares the resulting message word for
// word. Masters sets up one company with the ledgers, items and voucher types needed, and its
// methods return unsaved vouchers for the rows to damage. The table test hands these to
// validate_voucher in turn, switching the import flag on the shared books for each row. The second
// test goes through save_voucher and checks that a refused voucher leaves no trace. Debits are
// positive and credits negative, in paise.
struct Masters {
    kit::Company co;
    // The initialisers below use co and b, so these two must stay first: members are initialised
    // in the order they are declared.
    Books& b = co.books();
    // Dereferenced without a check, like Sales below it, so a new company has to come with both
    // ledgers.
    int64_t cash = b.ledger_by_name("Cash")->id;
    int64_t sales = b.ledger_by_name("Sales")->id;
    int64_t ram = kit::party(co, "Ram Stores");
    int64_t rent = co.ledger("Rent", "Indirect Expenses");
    int64_t bank = co.ledger("HDFC Bank", "Bank Accounts");
    int64_t widget = co.item("Widget");
    int64_t rice = kit::batch_item(co, "Rice");
    int64_t centre = kit::cost_centre(co, "Head Office");
    // This type and the next differ, apart from the name, only in the last flag. With it on, a
    // blank number is refused and a used one is reported as a duplicate. Row 6.2 uses the type
    // with it off.
    int64_t manual = kit::numbered_type(co, "Manual Sales", "Sales", "", 0, "", 1, "Manual", true);
    int64_t manual_free = kit::numbered_type(co, "Free Sales", "Sales", "", 0, "", 1, "Manual", false);

    // Takes the credit as a positive figure and negates it, so unequal arguments give an
    // unbalanced voucher. Row 2.7 passes INT64_MIN + 100, whose negation just fits in 64 bits and
    // turns the credit into a huge debit. Adding the other line's 100 would pass INT64_MAX, so the
    // size of a line has to be checked before totals are added.
    Voucher journal(int64_t dr, int64_t cr) {
        return kit::voucher(b, "Journal", 20260410, {kit::line_of(rent, dr), kit::line_of(cash, -cr)});
    }
    // The order of entries matters to the rows: entries[0] is the party, where bills are attached,
    // and entries[1] is the sales ledger, where invoice() puts the item lines.
    Voucher sale(int64_t amount = 100000) {
        return kit::voucher(b, "Sales", 20260410, {kit::line_of(ram, amount), kit::line_of(sales, -amount)}, ram);
    }
    // The item lines add up to a positive total while the sales entry is negative, so the rule
    // must compare sizes without the sign. Row 9.7 has 2 at 590.00 against a credit of 1,180.00
    // and passes; row 9.6 has items of 1,000.00 against the same credit and fails.
    Voucher invoice(std::vector<InvLine> lines, int64_t amount) {
        Voucher v = sale(amount);
        v.entries[1].inv = std::move(lines);
        return v;
    }
    // Puts the lines on the voucher itself and passes no ledger entries, unlike invoice(). A party
    // of 0 stands for none, which row 8.12 uses to reach the party rule.
    Voucher stock_voucher(const std::string& type, std::vector<InvLine> lines, int64_t party) {
        Voucher v = kit::voucher(b, type, 20260410, {}, party);
        v.inv = std::move(lines);
        return v;
    }
    // Works on its own copy of the line, so the widget line shared by the rows keeps its original
    // role. Role 1 is a source and 2 a destination. A role of 3 gets a different message (row 8.9)
    // from a line without a role (row 8.6).
    InvLine role(InvLine line, int r) {
        line.role = r;
        return line;
    }
};

TEST(Validate, EveryRuleInOrder) {
    Masters m;
    // Numbers 5 and 6 must be taken before the table runs. Rows 7.1 and 7.2 collide with 5, the
    // second only once its blanks are trimmed. Row 7.3 reuses 6 under the id kept here, because a
    // voucher must not count as a duplicate of itself.
    kit::raw_voucher(m.co, m.manual, "5");
    const int64_t existing = kit::raw_voucher(m.co, m.manual, "6");
    // 2 at 500.00 make 100000 paise, the default amount of sale(), so an invoice with this line
    // passes the item total rule unless a row changes something.
    const InvLine widget = kit::stock(m.widget, 2, 500, 100000);
    // Left without a batch on purpose: the item demands one, so the line fails on a delivery note
    // or an invoice but passes on a sales order.
    const InvLine rice = kit::stock(m.rice, 2, 500, 100000);

    struct Row {
        const char* id;
        // A function and not a finished voucher, so the voucher is built when its row runs, with
        // the import flag already set, and no row can alter another's.
        std::function<Voucher()> make;
        std::string expected;
        // Comes last with a default so that only import rows need to mention it. Importing lets
        // through a single zero entry and a date before the books begin (rows 3.1 and 3.2), but
        // amount limits, unknown masters and unequal totals are still refused.
        bool importing = false;
    };
    // A row has to satisfy the rules checked before its own, or an earlier message would come
    // back. Rows close to a boundary come in pairs: 29 February fails in 2027 and passes in 2028,
    // and an amount passes at the limit and fails one paisa above it. The lambdas capture by
    // reference, so they can be called only while m and the two lines above exist.
    const std::vector<Row> rows = {
        {"1 type", [&] { Voucher v = m.journal(100, 100); v.vtype = 999; return v; }, "Select a voucher type"},
        {"2.1 date", [&] { Voucher v = m.journal(100, 100); v.date = 20270229; return v; }, "Invalid voucher date"},
        {"2.2 date", [&] { Voucher v = m.journal(100, 100); v.date = 19001231; return v; }, "Invalid voucher date"},
        {"2.3 date", [&] { Voucher v = m.journal(100, 100); v.date = 30000101; return v; }, "Invalid voucher date"},
        {"2.4 leap day", [&] { Voucher v = m.journal(100, 100); v.date = 20280229; return v; }, ""},
        {"2.5 amount past the limit",
         [&] { return m.journal(amount_limit + 1, amount_limit + 1); },
         "Amount of Rent cannot exceed 1,00,00,00,00,00,000.00"},
        {"2.6 amount at the limit", [&] { return m.journal(amount_limit, amount_limit); }, ""},
        {"2.7 wrapped credit past the limit", [&] { return m.journal(100, INT64_MIN + 100); },
         "Amount of Cash cannot exceed 1,00,00,00,00,00,000.00"},
        {"2.8 total past the limit",
         [&] {
             Voucher v = m.journal(amount_limit, amount_limit);
             // No single line is over the limit and the voucher balances, but the debits now come
             // to twice the limit, so only the rule on the total can refuse it.
             v.entries.push_back(kit::line_of(m.bank, amount_limit));
             v.entries.push_back(kit::line_of(m.sales, -amount_limit));
             return v;
         },
         "The voucher's total cannot exceed 1,00,00,00,00,00,000.00"},
        {"2.9 bill past the limit",
         [&] {
             Voucher v = m.sale(50000);
             // The two bills add up to a single paisa, so a check on their sum alone would miss
             // the size of the first. The limit must also be reported ahead of the mismatch with
             // the 500.00 entry.
             v.entries[0].bills = {kit::bill("New Ref", "S1", amount_limit + 1), kit::bill("New Ref", "S2", -amount_limit)};
             return v;
         },
         "Bill amount of Ram Stores cannot exceed 1,00,00,00,00,00,000.00"},
        {"2.10 cost centre past the limit",
         [&] {
             Voucher v = m.journal(100, 100);
             // The allocations nearly cancel, leaving 101, although the first is the largest
             // 64-bit value. Each one has to be measured by itself, before any adding.
             v.entries[0].cc_allocs = {{m.centre, INT64_MAX}, {m.centre, 101 - INT64_MAX}};
             return v;
         },
         "Cost centre amount of Rent cannot exceed 1,00,00,00,00,00,000.00"},
        {"2.11 item line past the limit",
         [&] { return m.invoice({kit::stock(m.widget, 1e11, 1e11, 9000000000000000000LL)}, 100000); },
         "Amount of Widget cannot exceed 1,00,00,00,00,00,000.00"},
        {"2.12 stock lines past the limit",
         [&] {
             // The first line sits exactly at the limit and the second adds one paisa, so it is
             // the sum of the stock lines that goes over.
             return m.stock_voucher("Delivery Note",
                                    {kit::stock(m.widget, 1, 1, amount_limit), kit::stock(m.widget, 1, 1, 1)}, m.ram);
         },
         "The voucher's total cannot exceed 1,00,00,00,00,00,000.00"},
        {"2.13 stock journal sides apart",
         [&] {
             // Source and destination are totalled separately. Each side just reaches the limit,
             // so the voucher is accepted, though both together would be twice the limit.
             return m.stock_voucher("Stock Journal",
                                    {m.role(kit::stock(m.widget, 1, 1, amount_limit), 1),
                                     m.role(kit::stock(m.widget, 1, 1, amount_limit), 2)},
                                    0);
         },
         ""},
        {"2.14 import past the limit", [&] { return m.journal(amount_limit + 1, amount_limit + 1); },
         "Amount of Rent cannot exceed 1,00,00,00,00,00,000.00", true},
        {"3.1 import one zero entry",
         [&] { return kit::voucher(m.b, "Receipt", 20260410, {kit::line_of(m.cash, 0)}); }, "", true},
        {"3.2 import before books",
         [&] { Voucher v = m.journal(100, 100); v.date = 20200101; return v; }, "", true},
        {"3.3 import ledger", [&] { Voucher v = m.journal(100, 100); v.entries[0].ledger = 999; return v; },
         "Ledger not found", true},
        {"3.4 import totals", [&] { return m.journal(100000, 99950); },
         "Debit and Credit totals do not match (difference 0.50)", true},
        {"3.5 import item",
         [&] { InvLine l = widget; l.item = 999; return m.stock_voucher("Delivery Note", {l}, m.ram); },
         "Stock item not found", true},
        {"4 books beginning", [&] { Voucher v = m.journal(100, 100); v.date = 20260331; return v; },
         "Date is before books beginning (1-Apr-26)"},
        {"5 reference date", [&] { Voucher v = m.journal(100, 100); v.ref_date = 20260411; return v; },
         "Reference date cannot be after voucher date"},
        {"6.1 manual number", [&] { Voucher v = m.sale(); v.vtype = m.manual; v.number = "  "; return v; },
         "Voucher number is required"},
        {"6.2 manual without duplicates check",
         [&] { Voucher v = m.sale(); v.vtype = m.manual_free; return v; }, ""},
        {"7.1 duplicate", [&] { Voucher v = m.sale(); v.vtype = m.manual; v.number = "5"; return v; },
         "Duplicate voucher number '5' for Manual Sales"},
        {"7.2 duplicate with blanks", [&] { Voucher v = m.sale(); v.vtype = m.manual; v.number = " 5 "; return v; },
         "Duplicate voucher number '5' for Manual Sales"},
        {"7.3 own number",
         [&] { Voucher v = m.sale(); v.vtype = m.manual; v.number = "6"; v.id = existing; return v; }, ""},
        {"8.1 no items", [&] { return m.stock_voucher("Delivery Note", {}, m.ram); }, "Enter at least one stock item"},
        {"8.2 item", [&] { InvLine l = widget; l.item = 999; return m.stock_voucher("Delivery Note", {l}, m.ram); },
         "Stock item not found"},
        {"8.3 godown", [&] { InvLine l = widget; l.godown = 999; return m.stock_voucher("Delivery Note", {l}, m.ram); },
         "Godown not found"},
        {"8.4 counted", [&] { InvLine l = widget; l.qty = -1; return m.stock_voucher("Physical Stock", {l}, 0); },
         "Counted quantity cannot be negative"},
        {"8.5 quantity", [&] { InvLine l = widget; l.qty = -1; return m.stock_voucher("Delivery Note", {l}, m.ram); },
         "Quantity cannot be negative for Widget"},
        {"8.6 journal role", [&] { return m.stock_voucher("Stock Journal", {widget}, 0); },
         "Stock journal lines must be source or destination"},
        {"8.7 batch", [&] { return m.stock_voucher("Delivery Note", {rice}, m.ram); }, "Batch is required for Rice"},
        {"8.8 order needs no batch", [&] { return m.stock_voucher("Sales Order", {rice}, m.ram); }, ""},
        {"8.9 no side", [&] { return m.stock_voucher("Stock Journal", {m.role(widget, 3)}, 0); },
         "Enter source or destination items"},
        {"8.10 manufacturing", [&] { return m.stock_voucher("Manufacturing Journal", {m.role(widget, 1)}, 0); },
         "Manufacturing needs both components (source) and product (destination)"},
        {"8.11 stock journal source only", [&] { return m.stock_voucher("Stock Journal", {m.role(widget, 1)}, 0); },
         ""},
        {"8.12 party", [&] { return m.stock_voucher("Delivery Note", {widget}, 0); }, "Party A/c name is required"},
        {"9.1 two entries", [&] { return kit::voucher(m.b, "Journal", 20260410, {kit::line_of(m.cash, 0)}); },
         "A voucher needs at least two ledger entries"},
        {"9.2 ledger", [&] { Voucher v = m.journal(100, 100); v.entries[1].ledger = 999; return v; },
         "Ledger not found"},
        {"9.3 line item", [&] { InvLine l = widget; l.item = 999; return m.invoice({l}, 100000); },
         "Stock item not found"},
        {"9.4 line quantity", [&] { InvLine l = widget; l.qty = -2; return m.invoice({l}, 100000); },
         "Quantity cannot be negative"},
        {"9.5 line batch", [&] { return m.invoice({rice}, 100000); }, "Batch is required for Rice"},
        {"9.6 item total", [&] { return m.invoice({widget}, 118000); },
         "Item total does not match ledger amount for Sales"},
        {"9.7 credit line against item total", [&] { return m.invoice({kit::stock(m.widget, 2, 590, 118000)}, 118000); },
         ""},
        {"9.8 bill sum",
         [&] { Voucher v = m.sale(50000); v.entries[0].bills = {kit::bill("New Ref", "S1", 40000)}; return v; },
         "Bill-wise allocation of Ram Stores (400.00) must equal 500.00"},
        {"9.9 bill name",
         [&] { Voucher v = m.sale(50000); v.entries[0].bills = {kit::bill("New Ref", "  ", 50000)}; return v; },
         "Bill name is required for Ram Stores"},
        {"9.10 on account needs no name",
         [&] { Voucher v = m.sale(50000); v.entries[0].bills = {kit::bill("On Account", "", 50000)}; return v; }, ""},
        {"9.11 cost centre",
         [&] { Voucher v = m.journal(100, 100); v.entries[0].cc_allocs = {{999, 100}}; return v; },
         "Cost centre not found"},
        {"9.12 cost centre sum",
         [&] { Voucher v = m.journal(100, 100); v.entries[0].cc_allocs = {{m.centre, 60}}; return v; },
         "Cost centre allocation of Rent must equal the ledger amount"},
        {"9.13 totals", [&] { return m.journal(100000, 99950); },
         "Debit and Credit totals do not match (difference 0.50)"},
        {"9.14 totals swapped", [&] { return m.journal(99950, 100000); },
         "Debit and Credit totals do not match (difference (-)0.50)"},
        {"9.15 contra",
         [&] { return kit::voucher(m.b, "Contra", 20260410, {kit::line_of(m.cash, 100), kit::line_of(m.rent, -100)}); },
         "Contra can only use Cash/Bank ledgers (Rent is not)"},
        {"9.16 contra cash and bank",
         [&] { return kit::voucher(m.b, "Contra", 20260410, {kit::line_of(m.bank, 100), kit::line_of(m.cash, -100)}); },
         ""},
        {"9.17 accepted journal", [&] { return m.journal(100, 100); }, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        // Set for each row and not only for import rows, because the books are shared and a flag
        // left on would relax the rules for the rows that follow.
        m.b.importing = r.importing;
        // Validation reports a broken rule by returning its message, so the loop can go on after a
        // refusal. An exception is raised only on the save path tested below.
        EXPECT_EQ(validate_voucher(m.b, r.make()), r.expected);
    }
    m.b.importing = false;
}

TEST(Validate, SaveThrowsTheFirstBrokenRuleAndWritesNothing) {
    Masters m;
    // Sound apart from the totals: 100000 against 99950 is 50 paise, shown as 0.50.
    Voucher v = m.journal(100000, 99950);
    try {
        save_voucher(m.b, v);
        // Reached only if the save returns normally. Without it, a save that stopped throwing
        // could skip the message check unnoticed.
        FAIL() << "an unbalanced voucher was saved";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Debit and Credit totals do not match (difference 0.50)");
    }
    // The save takes the caller's record, so a refusal must also leave its id at 0. Otherwise the
    // voucher would look as if it had been stored.
    EXPECT_EQ(v.id, 0);
    // Zero is the right count only because Masters creates no vouchers; the numbered ones belong
    // to the other test's company.
    EXPECT_EQ(m.co.scalar("SELECT COUNT(*) FROM vouchers"), 0);
    EXPECT_EQ(kit::history_count(m.co, "Voucher", "Created"), 0);
}

} // namespace
