// The real program, headless, altering saved vouchers on the Classic voucher
// screen and entering an invoice shipped to another state: each case saves
// its vouchers before the program starts, plays its keys and reads the books
// with SQLite before and after. Every voucher must balance and the kept
// monthly totals must equal a plain sum over the entries.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/books.h"
#include "core/company.h"
#include "core/save_masters.h"
#include "core/voucher_io.h"
#include "tests/kit/books_reader.h"
#include "tests/kit/classic_program.h"
#include "tests/kit/program.h"
#include "tests/kit/tempdir.h"
#include "tests/kit/vouchers.h"

namespace fs = std::filesystem;

namespace {

using Sql = kit::BooksReader;

// "Test Traders" in Rajasthan: bill-wise debtors in Rajasthan and Delhi, a
// consignee in Delhi, a bill-wise supplier, a bank and an item at 18% GST.
std::string make_company(const kit::ProgramFolder& program)
{
    const std::string path = kit::create_test_traders(program, "Rajasthan", true);
    Books b;
    b.open(path);
    for (const char* type : {"Sales", "Credit Note", "Contra", "Payment"})
        b.meta_set(std::string("cfg.voucher.") + type + ".negcash", "No");
    auto ledger = [&b](const std::string& name, const std::string& group, const std::string& state, bool billwise) {
        Ledger l;
        l.name = name;
        l.grp = b.group_by_name(group)->id;
        l.state = state;
        l.billwise = billwise;
        b.save_ledger(l);
    };
    ledger("Ram Stores", "Sundry Debtors", "Rajasthan", true);
    ledger("Delhi Traders", "Sundry Debtors", "Delhi", true);
    ledger("Delhi Branch", "Sundry Debtors", "Delhi", false);
    ledger("Mehta Suppliers", "Sundry Creditors", "Rajasthan", true);
    ledger("City Bank", "Bank Accounts", "", false);
    ledger("Petty Cash", "Cash-in-Hand", "", false);
    Item widget;
    widget.name = "Widget";
    widget.gst_rate = 18;
    widget.gst_app = true;
    for (const Unit& u : b.units)
        if (u.symbol == "Nos") widget.unit = u.id;
    save_item(b, widget);
    return path;
}

int64_t id_of(Books& b, const std::string& ledger) { return b.ledger_by_name(ledger)->id; }

// INV-1: 2 Widgets at 1,300.01 to Ram Stores with CGST and SGST 234.00, round-off 0.02
// and the party's bill "New Ref INV-1".
void invoice_one(Books& b)
{
    const int64_t ram = id_of(b, "Ram Stores");
    Entry sales = kit::line_of(id_of(b, "Sales"), -260002);
    sales.inv.push_back(kit::stock(b.item_by_name("Widget")->id, 2, 1300.01, 260002));
    Voucher v = kit::voucher(b, "Sales", 20260405,
                             {kit::line_of(ram, 306800, {kit::bill("New Ref", "INV-1", 306800)}), sales,
                              kit::line_of(id_of(b, "CGST"), -23400), kit::line_of(id_of(b, "SGST"), -23400),
                              kit::line_of(id_of(b, "Round Off"), 2)},
                             ram, "INV-1");
    save_voucher(b, v);
}

// CN-1 against INV-1: 1 Widget back, CGST and SGST 117.00, round-off (-)0.01.
void credit_note(Books& b)
{
    invoice_one(b);
    const int64_t ram = id_of(b, "Ram Stores");
    Entry sales = kit::line_of(id_of(b, "Sales"), 130001);
    sales.inv.push_back(kit::stock(b.item_by_name("Widget")->id, 1, 1300.01, 130001));
    Voucher v = kit::voucher(b, "Credit Note", 20260406,
                             {kit::line_of(ram, -153400, {kit::bill("Agst Ref", "INV-1", -153400)}), sales,
                              kit::line_of(id_of(b, "CGST"), 11700), kit::line_of(id_of(b, "SGST"), 11700),
                              kit::line_of(id_of(b, "Round Off"), -1)},
                             ram, "CN-1");
    save_voucher(b, v);
}

// A Contra of three entries on a single-entry type: two cash credits, the bank last.
void three_entry_contra(Books& b)
{
    Voucher v = kit::voucher(b, "Contra", 20260407,
                             {kit::line_of(id_of(b, "Cash"), -60000), kit::line_of(id_of(b, "Petty Cash"), -40000),
                              kit::line_of(id_of(b, "City Bank"), 100000)});
    save_voucher(b, v);
}

// A purchase bill P-1 of 2,500.00 from Mehta Suppliers and a payment of 2,000.00 against it.
void payment_against_bill(Books& b)
{
    const int64_t mehta = id_of(b, "Mehta Suppliers");
    Voucher bill = kit::voucher(b, "Journal", 20260402,
                                {kit::line_of(id_of(b, "Purchase"), 250000),
                                 kit::line_of(mehta, -250000, {kit::bill("New Ref", "P-1", -250000)})});
    save_voucher(b, bill);
    Voucher pay = kit::voucher(b, "Payment", 20260408,
                               {kit::line_of(mehta, 200000, {kit::bill("Agst Ref", "P-1", 200000)}),
                                kit::line_of(id_of(b, "Cash"), -200000)});
    save_voucher(b, pay);
}

// INV-1 as books brought in from Tally keep it: its tax posted to "Output CGST" and "Output
// SGST"; the invoice screens take the first ledger of each head by name for their own tax
// rows ("CGST", "Output SGST").
void invoice_with_output_tax(Books& b)
{
    for (const auto& [name, head] : {std::pair{"Output CGST", "CGST"}, std::pair{"Output SGST", "SGST/UTGST"}}) {
        Ledger l;
        l.name = name;
        l.grp = b.group_by_name("Duties & Taxes")->id;
        l.tax_type = "GST";
        l.duty_head = head;
        b.save_ledger(l);
    }
    const int64_t ram = id_of(b, "Ram Stores");
    Entry sales = kit::line_of(id_of(b, "Sales"), -260002);
    sales.inv.push_back(kit::stock(b.item_by_name("Widget")->id, 2, 1300.01, 260002));
    Voucher v = kit::voucher(b, "Sales", 20260405,
                             {kit::line_of(ram, 306800, {kit::bill("New Ref", "INV-1", 306800)}), sales,
                              kit::line_of(id_of(b, "Output CGST"), -23400),
                              kit::line_of(id_of(b, "Output SGST"), -23400), kit::line_of(id_of(b, "Round Off"), 2)},
                             ram, "INV-1");
    save_voucher(b, v);
}

struct Program : kit::ClassicProgram {
    Program() : kit::ClassicProgram(make_company) {}
};

// The entries of the voucher of that number, in order: ledger and amount.
std::string entries_of(const std::string& number)
{
    return "SELECT group_concat(l.name||' '||e.amount, '; ') FROM (SELECT e.* FROM entries e JOIN vouchers v ON "
           "v.id=e.voucher WHERE v.number='" + number + "' ORDER BY e.id) e JOIN ledgers l ON l.id=e.ledger";
}

// The bills of the voucher of that number: kind, name, amount.
std::string bills_of(const std::string& number)
{
    return "SELECT group_concat(b.kind||' '||b.name||' '||b.amount, '; ') FROM bills b JOIN entries e ON "
           "e.id=b.entry JOIN vouchers v ON v.id=e.voucher WHERE v.number='" + number + "'";
}

// Vouchers whose entries do not add up to zero.
const char* kUnbalanced =
    "SELECT COUNT(*) FROM (SELECT voucher FROM entries GROUP BY voucher HAVING SUM(amount)<>0)";

// The kept monthly totals, and the same figures summed plainly over the entries.
const char* kKeptTotals =
    "SELECT group_concat(r, ' ') FROM (SELECT ledger||':'||month||':'||debit||':'||credit||':'||lines AS r "
    "FROM month_totals WHERE lines<>0 ORDER BY ledger, month)";
const char* kPlainTotals =
    "SELECT group_concat(r, ' ') FROM (SELECT e.ledger||':'||(v.date/100)||':'||SUM(max(e.amount,0))||':'||"
    "SUM(max(-e.amount,0))||':'||COUNT(*) AS r FROM vouchers v JOIN entries e ON e.voucher=v.id "
    "WHERE v.posting=1 AND v.optional=0 AND v.cancelled=0 AND v.postdated=0 "
    "GROUP BY e.ledger, v.date/100 ORDER BY e.ledger, v.date/100)";

std::string enters(int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += "{ENTER}";
    return out;
}

struct Check {
    std::string sql;
    std::string before;
    std::string after;
};

struct Case {
    const char* id;
    std::function<void(Books&)> setup;
    std::string keys;  // after the voucher screen of the Gateway's "v" opened
    std::string status;
    std::vector<Check> checks;
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"1 quantity 2 to 3 recomputes the taxes and the round-off", invoice_one,
         // Date, reference, its date, party, ship-to, sales ledger, item, quantity.
         "{F8}{PGUP}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}3{ENTER}^a",
         "Altered Sales No. INV-1",
         {{entries_of("INV-1"),
           "Ram Stores 306800; Sales -260002; CGST -23400; SGST -23400; Round Off 2",
           "Ram Stores 460200; Sales -390003; CGST -35100; SGST -35100; Round Off 3"},
          {"SELECT qty||' '||amount FROM inv", "2.0 260002", "3.0 390003"}}},
        {"2 a credit note walked through with Enter keeps its settlement", credit_note,
         // Date, reference, its date, party, ledger; item, quantity, rates, discount, amount, the empty
         // item row; the empty charge row, CGST, SGST, round-off; reverse charge, e-commerce GSTIN,
         // narration; then "Accept?".
         "%{F8}{PGUP}" + enters(19) + "y",
         "Altered Credit Note No. CN-1",
         {{bills_of("CN-1"), "Agst Ref INV-1 -153400", "Agst Ref INV-1 -153400"},
          {entries_of("CN-1"), "Ram Stores -153400; Sales 130001; CGST 11700; SGST 11700; Round Off -1",
           "Ram Stores -153400; Sales 130001; CGST 11700; SGST 11700; Round Off -1"}}},
        {"3 a party in another state takes IGST only", invoice_one,
         // The new party is asked for its bills again: Esc takes the suggested row.
         "{F8}{PGUP}{ENTER}{ENTER}{ENTER}Delhi Traders{ENTER}{ESC}^a",
         "Altered Sales No. INV-1",
         {{entries_of("INV-1"),
           "Ram Stores 306800; Sales -260002; CGST -23400; SGST -23400; Round Off 2",
           "Delhi Traders 306800; Sales -260002; Round Off 2; IGST -46800"},
          {bills_of("INV-1"), "New Ref INV-1 306800", "New Ref INV-1 306800"}}},
        {"4 billed in the company's state, shipped to Delhi: CGST and SGST", nullptr,
         "{F8}5-4-26{ENTER}INV-9{ENTER}{ENTER}Ram Stores{ENTER}Delhi Branch{ENTER}^a"
         "Sales{ENTER}Widget{ENTER}2{ENTER}{ENTER}1300.01{ENTER}{ENTER}{ENTER}^a",
         "Saved Sales No. 1",
         {{entries_of("1"), "", "Ram Stores 306800; Sales -260002; CGST -23400; SGST -23400; Round Off 2"},
          {"SELECT ship_name||' '||ship_state FROM vouchers", "<none>", "Delhi Branch Delhi"}}},
        {"5 a three-entry contra saved unchanged keeps three entries", three_entry_contra,
         "{F4}{PGUP}^a",
         "Altered Contra No. 1",
         {{"SELECT COUNT(*)||' '||SUM(abs(amount)) FROM entries", "3 200000", "3 200000"}}},
        {"6 a bill-wise row changed from 2,000 to 2,500 reopens its grid", payment_against_bill,
         // Date, account, the row's ledger, its amount; in the grid the type and the bill, whose
         // own due date holds (the cursor passes it), the row's amount, then Esc.
         "{F5}{PGUP}{ENTER}{ENTER}{ENTER}2500{ENTER}{ENTER}{ENTER}2500{ENTER}{ESC}^a",
         "Altered Payment No. 1",
         {{bills_of("1") + " AND v.vtype=(SELECT id FROM vtypes WHERE name='Payment')", "Agst Ref P-1 200000",
           "Agst Ref P-1 250000"},
          {"SELECT SUM(amount) FROM entries e JOIN vouchers v ON v.id=e.voucher JOIN vtypes t ON t.id=v.vtype "
           "WHERE t.name='Payment' AND e.amount>0", "200000", "250000"}}},
        {"7 a tax invoice switched to a credit note carries its tax once", invoice_with_output_tax,
         // Alt+F8 on the altered invoice, then Ctrl+A.
         "{F8}{PGUP}%{F8}^a",
         "Altered Credit Note No. 1",
         {{entries_of("INV-1"),
           "Ram Stores 306800; Sales -260002; Output CGST -23400; Output SGST -23400; Round Off 2", ""},
          {"SELECT group_concat(l.name||' '||e.amount, '; ') FROM (SELECT e.* FROM entries e JOIN vouchers v ON "
           "v.id=e.voucher JOIN vtypes t ON t.id=v.vtype WHERE t.base='Credit Note' ORDER BY e.id) e JOIN ledgers l "
           "ON l.id=e.ledger",
           "", "Ram Stores -306800; Sales 260002; CGST 23400; Output SGST 23400; Round Off -2"}}},
    };
    return all;
}

// Each case is a test of its own, so the cases' programs run side by side.
class ProgramVoucherAlteration : public testing::TestWithParam<size_t> {};

TEST_P(ProgramVoucherAlteration, ScriptedAlterationsKeepWhatWasNotChanged)
{
    const Case& c = cases()[GetParam()];
    SCOPED_TRACE(c.id);
    Program r;
    if (c.setup) {
        Books b;
        b.open(r.db);
        c.setup(b);
    }
    {
        Sql s(r.db);
        for (const Check& k : c.checks) EXPECT_EQ(s.text(k.sql), k.before) << k.sql;
    }
    const kit::ProgramRun run =
        r.program.play_with_hooks("test{ENTER}v" + c.keys + "^{F11}{ESC}{ESC}{ESC}{ESC}y{WAIT}{WAIT}x");
    EXPECT_EQ(run.exit_status, 0) << run.progress;
    EXPECT_FALSE(fs::exists(r.dir.file("crash.log"))) << r.crash_log();
    EXPECT_EQ(r.status(), c.status);
    Sql s(r.db);
    for (const Check& k : c.checks) EXPECT_EQ(s.text(k.sql), k.after) << k.sql;
    EXPECT_EQ(s.text(kUnbalanced), "0");
    EXPECT_EQ(s.text(kKeptTotals), s.text(kPlainTotals));
}

// "Case1" .. "Case7", after the number each case's id starts with.
INSTANTIATE_TEST_SUITE_P(EachCase, ProgramVoucherAlteration, testing::Range<size_t>(0, cases().size()),
                         [](const testing::TestParamInfo<size_t>& i) { return "Case" + std::to_string(i.param + 1); });

}
