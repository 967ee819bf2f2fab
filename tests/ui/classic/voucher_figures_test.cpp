// The voucher screen's figures: recomputed item, production, tax and
// round-off amounts; the invoice's charge and tax rows and where each duty
// applies; the totals footer; the "Cur Bal: " texts; the heading widths.
#include <gtest/gtest.h>

#include "core/voucher_io.h"
#include "tests/kit/vouchers.h"
#include "tests/ui/classic/voucher_host.h"

namespace {

using test::item_row;
using test::row;
using test::VoucherHost;

// Checks amounts by writing rows straight into a hosted voucher screen's fields, having the screen
// work out its figures and comparing the resulting strings. The item and tax tests call
// recompute() and read the amounts back from the rows, while the footer tests call footer_texts()
// on rows as written. The balance texts depend on the screen's preview voucher, so that has to be
// rebuilt after the rows change and before balance_text() is read. Screens stay on the
// application's stack, which is why a test that opens several types pops one before opening the
// next.
std::vector<std::string> ledgers_of(const VoucherScreen& v)
{
    std::vector<std::string> out;
    for (const LedgerLine& l : v.lines) out.push_back(l.ledger + (l.auto_line ? " (auto)" : ""));
    return out;
}

// Gives the first row with exactly this ledger name, or null when there is none. The pointer goes
// into v.lines, so it must not be kept over a change to that vector.
const LedgerLine* line_of(const VoucherScreen& v, const std::string& ledger)
{
    for (const LedgerLine& l : v.lines)
        if (l.ledger == ledger) return &l;
    return nullptr;
}

std::vector<std::string> texts(const std::vector<FooterText>& footer)
{
    std::vector<std::string> out;
    for (const FooterText& t : footer) out.push_back(t.text);
    return out;
}

TEST(VoucherRecompute, ItemAmounts)
{
    VoucherHost h;
    h.item("Widget");
    VoucherScreen* v = h.open("Delivery Note");
    ASSERT_NE(v, nullptr);
    struct Case {
        const char* id;
        ItemLine line;
        bool fixed;
        std::string amount;
    };
    // Case 1 is 3 x 33.33 = 99.99, less 10% = 89.991, shown as 89.99. Case 2 has a quantity but no
    // rate, and the old 12.00 is cleared; case 3 has a rate but no quantity, and the old 12.00
    // stays. Case 4 would become 30.00 if its amount were not fixed. Case 6 reads 2.5 out of "2.5
    // Nos", which gives 10.00.
    const std::vector<Case> cases = {
        {"1 discount", item_row("Widget", "3", "33.33", "", 0), false, "89.99"},
        {"2 no rate", item_row("Widget", "3", "", "12.00"), false, ""},
        {"3 no quantity keeps the amount", item_row("Widget", "", "10.00", "12.00"), false, "12.00"},
        {"4 typed amount survives", item_row("Widget", "3", "10.00", "25.00"), true, "25.00"},
        {"5 no item", item_row("", "3", "10.00", "7.00"), false, "7.00"},
        {"6 quantity with words", item_row("Widget", "2.5 Nos", "4.00"), false, "10.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ItemLine line = c.line;
        // item_row() has no discount argument, so the one case that needs a discount gets it here.
        if (std::string(c.id) == "1 discount") line.disc = "10";
        line.amount_fixed = c.fixed;
        // Replacing the whole list keeps the row of the case before out of this result.
        v->items = {line};
        v->recompute();
        EXPECT_EQ(v->items[0].amount, c.amount);
    }
}

// The cost of what is consumed (side 1) is spread over the quantity produced (side 2). Steel 10 x
// 60.00 and Paint 4 x 100.00 make 1,000.00; the additional cost brings it to 1,100.00; 4 chairs
// and 6 tables share that at 110.00 a piece, so 440.00 and 660.00.
TEST(VoucherRecompute, ManufacturingJournalCostsProduction)
{
    VoucherHost h;
    for (const char* name : {"Steel", "Paint", "Chair", "Table"}) h.item(name);
    VoucherScreen* v = h.open("Manufacturing Journal");
    ASSERT_NE(v, nullptr);
    v->items = {item_row("Steel", "10", "60.00", "", 1), item_row("Paint", "4", "100.00", "", 1),
                item_row("Chair", "4", "", "", 2), item_row("Table", "6", "", "", 2)};
    // The text is taken as a percentage: 10% of 1,000.00 adds 100.00. As a plain amount of 10.00
    // it would give a rate of 101.00.
    v->addl_cost_text = "10";
    v->recompute();
    EXPECT_EQ(v->items[2].rate, "110.00");
    EXPECT_EQ(v->items[2].amount, "440.00");
    EXPECT_EQ(v->items[3].rate, "110.00");
    EXPECT_EQ(v->items[3].amount, "660.00");

    // A typed production amount stays; nothing produced changes nothing.
    v->items[3].amount = "700.00";
    // The flag is what protects the 700.00. With 5 chairs and 6 tables the shared rate would be
    // 1,100.00 / 11 = 100.00, and an unfixed table row would turn into 600.00.
    v->items[3].amount_fixed = true;
    v->items[2].qty = "5";
    v->recompute();
    EXPECT_EQ(v->items[3].amount, "700.00");
    // With one quantity blank and the other zero there is no produced quantity to divide the cost
    // by, so the rows are left as they are.
    v->items[2].qty = "";
    v->items[3].qty = "0";
    v->items[2].amount = "1.00";
    v->recompute();
    EXPECT_EQ(v->items[2].amount, "1.00");
}

// The item's GST rate is split in two halves for a party in the company's own state, and the
// round-off row brings the invoice total to a whole rupee.
TEST(VoucherRecompute, InvoiceTaxAndRoundOff)
{
    struct Case {
        const char* id;
        double rate;
        std::string cgst, round_off;
    };
    // At 18.06% each half is 9.03% of 1,000.00 = 90.30; the total 1,180.60 goes up to 1,181, so
    // the round-off is 0.40. At 18% the total is 1,180.00 already, and the round-off is blank
    // rather than 0.00.
    for (const Case& c : std::vector<Case>{{"1 half rupee up", 18.06, "90.30", "0.40"}, {"2 whole", 18, "90.00", ""}}) {
        SCOPED_TRACE(c.id);
        // A new company for each case, since both make an item called Widget with a different
        // rate.
        VoucherHost h;
        h.party("Vora Durod");
        h.item("Widget", c.rate);
        VoucherScreen* v = h.open("Sales");
        v->party_text = "Vora Durod";
        v->sales_ledger_text = "Sales";
        v->items = {item_row("Widget", "1", "1,000.00")};
        v->lines.back().amount = "9.99";  // round-off written before: recomputed all the same
        v->recompute();
        EXPECT_EQ(line_of(*v, "CGST")->amount, c.cgst);
        EXPECT_EQ(line_of(*v, "SGST")->amount, c.cgst);
        // The party is in the company's state, so the IGST row stays on the invoice but with a
        // blank amount.
        EXPECT_EQ(line_of(*v, "IGST")->amount, "");
        EXPECT_EQ(line_of(*v, "Round Off")->amount, c.round_off);
    }

    // A tax amount the user typed is kept.
    VoucherHost h;
    h.party("Vora Durod");
    h.item("Widget", 18);
    VoucherScreen* v = h.open("Sales");
    v->party_text = "Vora Durod";
    v->items = {item_row("Widget", "1", "1,000.00")};
    for (LedgerLine& l : v->lines)
        if (l.ledger == "CGST") {
            l.amount = "90.20";
            // Without the flag recompute() would put 90.00 back over the typed amount.
            l.amount_fixed = true;
        }
    v->recompute();
    EXPECT_EQ(line_of(*v, "CGST")->amount, "90.20");
    // The typed 90.20 and the computed SGST of 90.00 make 1,180.20, which goes down to 1,180; a
    // round-off that lowers the total is written with "(-)" in front.
    EXPECT_EQ(line_of(*v, "Round Off")->amount, "(-)0.20");
}

// The order of the rows matters as well as their presence: the configured charges come first, then
// the duties, then the round-off. The " (auto)" mark shows which rows the screen works out itself.
TEST(VoucherTaxRows, RowsOfANewInvoice)
{
    VoucherHost h;
    h.ledger("Discount", "Indirect Expenses");
    h.ledger("Freight Charges", "Indirect Expenses");
    h.app.books.meta_set("inv_discount", "1");
    h.app.books.meta_set("inv_freight", "1");
    VoucherScreen* v = h.open("Sales");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(ledgers_of(*v), (std::vector<std::string>{"Discount", "Freight Charges", "CGST (auto)", "SGST (auto)",
                                                         "IGST (auto)", "Round Off (auto)"}));
    h.app.pop();

    // A type's own CGST ledger that is also the company's gives one row.
    h.exec("UPDATE vtypes SET tax_cgst='cgst' WHERE name='Sales'");
    v = h.open("Sales");
    EXPECT_EQ(ledgers_of(*v).size(), 6u);
    h.app.pop();

    // GST off: no CGST, SGST or IGST rows; round-off stays.
    h.exec("UPDATE vtypes SET tax_cgst='' WHERE name='Sales'");
    h.app.books.meta_set("f_gst", "0");
    v = h.open("Sales");
    EXPECT_EQ(ledgers_of(*v), (std::vector<std::string>{"Discount", "Freight Charges", "Round Off (auto)"}));
    h.app.pop();

    // Orders and vouchers entered as vouchers get none.
    v = h.open("Sales Order");
    EXPECT_TRUE(v->lines.empty());
}

// Saves an invoice through the screen, opens it again by its id and checks that the computed tax
// row comes back as a computed one, not as one the user typed.
TEST(VoucherTaxRows, AutomaticRowsOfASavedInvoiceKeepTheirAmounts)
{
    VoucherHost h;
    const int64_t party = h.party("Vora Durod");
    h.item("Widget", 18);
    VoucherScreen* v = h.open("Sales");
    v->party_text = "Vora Durod";
    v->sales_ledger_text = "Sales";
    v->items = {item_row("Widget", "1", "1,000.00")};
    h.key(test::vk('A', true));
    // Stops the test here if the save was refused, since the steps below need a stored voucher.
    ASSERT_EQ(h.app.status_line.text, "Saved Sales No. 1");
    h.app.pop();

    // The type name is left blank because an existing id is given, and the screen then takes the
    // type from the voucher. The query needs no condition: this new company holds one voucher.
    h.app.push(make_voucher_screen(h.app, "", h.app.books.db.scalar_int("SELECT id FROM vouchers")));
    v = h.top_voucher();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->party_text, "Vora Durod");
    EXPECT_EQ(v->sales_ledger_text, "Sales");
    EXPECT_FALSE(v->accounting_invoice);
    const LedgerLine* cgst = line_of(*v, "CGST");
    ASSERT_NE(cgst, nullptr);
    EXPECT_TRUE(cgst->auto_line);
    // Saved as computed, it follows the items again until it is typed over.
    EXPECT_FALSE(cgst->amount_fixed);
    EXPECT_EQ(cgst->amount, "90.00");
    (void)party;
}

// Whether a duty row applies follows from the ledger it names and from the party's state against
// the company's: CGST and SGST for the same state, IGST for another, none of the three while no
// party is chosen.
TEST(VoucherTaxRows, WhereEachDutyApplies)
{
    VoucherHost h;
    h.party("Vora Durod");                // Rajasthan, as the company
    h.party("Patel Traders", "Gujarat");
    // A duty whose head is none of CGST, SGST and IGST, for the checks after the loop.
    h.ledger("Cess", "Duties & Taxes", [](Ledger& l) {
        l.tax_type = "GST";
        l.duty_head = "Cess";
    });
    VoucherScreen* v = h.open("Sales");
    ASSERT_NE(v, nullptr);
    // The amounts are blank, so the answers come from the ledger and the party alone. "Nowhere" is
    // the name of no ledger, and such a row does not apply.
    const LedgerLine cgst = row("CGST", ""), sgst = row("SGST", ""), igst = row("IGST", ""),
                     sales = row("Sales", ""), missing = row("Nowhere", "");
    struct Case {
        const char* id;
        std::string party, ship_state;
        bool cgst, sgst, igst;
    };
    const std::vector<Case> cases = {
        {"1 same state", "Vora Durod", "", true, true, false},
        {"2 other state", "Patel Traders", "", false, false, true},
        // The place of supply follows the party, wherever the goods are shipped.
        {"3 shipped into the company's state", "Patel Traders", " rajasthan ", false, false, true},
        {"4 shipped out of it", "Vora Durod", "Gujarat", true, true, false},
        {"5 neither party nor ship-to", "", "", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Party and ship-to state are both set for each case, because the cases share one screen.
        v->party_text = c.party;
        v->ship_state = c.ship_state;
        EXPECT_EQ(v->tax_line_applies(cgst), c.cgst);
        EXPECT_EQ(v->tax_line_applies(sgst), c.sgst);
        EXPECT_EQ(v->tax_line_applies(igst), c.igst);
        EXPECT_TRUE(v->tax_line_applies(sales));
        EXPECT_FALSE(v->tax_line_applies(missing));
    }
    // Party and ship-to are still blank from case 5, so the amount alone decides here: the Cess
    // row counts once it has one.
    EXPECT_FALSE(v->tax_line_applies(row("Cess", "")));
    EXPECT_TRUE(v->tax_line_applies(row("Cess", "12.00")));
}

// The footer depends on the voucher's kind: two column totals for a journal, total with tax and
// bills for an invoice, consumption against production for a stock journal, net pay for payroll,
// and nothing for physical stock.
TEST(VoucherFooter, TotalsByMode)
{
    VoucherHost h;
    // The width matters for the positions checked below: the texts are placed back from a right
    // edge 12 inside the screen, 1200 - 12 = 1188.
    const Rect screen{0, 0, 1200, 600};
    h.ledger("Rent", "Indirect Expenses");
    h.ledger("Freight Charges", "Indirect Expenses", [](Ledger& l) { l.gst_applicable = true; });
    h.ledger("Packing", "Indirect Expenses");
    h.party("Vora Durod");
    h.item("Widget", 18);

    VoucherScreen* v = h.open("Journal");
    v->lines = {row("Rent", "1,000.00", "Dr"), row("Cash", "900.00", "Cr")};
    std::vector<FooterText> f = v->footer_texts(screen);
    // Debits of 1,000.00 against credits of 900.00 leave 100.00 more on the debit side. The
    // difference is a third text that goes away once the two sides agree.
    EXPECT_EQ(texts(f), (std::vector<std::string>{"1,000.00", "900.00", "Difference: 100.00 Dr"}));
    EXPECT_EQ(f[2].tone, FooterText::alert);
    EXPECT_EQ(f[0].x, 1188 - 380);
    v->lines[1].amount = "1,000.00";
    EXPECT_EQ(texts(v->footer_texts(screen)), (std::vector<std::string>{"1,000.00", "1,000.00"}));
    // Narrow screens are laid out as a full one.
    EXPECT_EQ(v->footer_texts(Rect{0, 0, 300, 600})[0].x, 1150 - 380);
    h.app.pop();

    v = h.open("Sales");
    v->party_text = "Vora Durod";
    v->items = {item_row("Widget", "1", "1,000.00", "1,000.00")};
    v->items[0].amount_fixed = true;
    // Freight is GST applicable and joins the taxable value: 1,000.00 + 50.00 = 1,050.00. Adding
    // 90.00 of tax and 0.40 of round-off gives 1,140.40. Packing is blanked below and adds
    // nothing.
    v->lines = {row("Freight Charges", "50.00"), row("Packing", "10.00"), row("CGST", "90.00"),
                row("Round Off", "0.40")};
    v->lines[1].amount = "";
    EXPECT_EQ(texts(v->footer_texts(screen)),
              (std::vector<std::string>{"Total: 1,140.40", "Taxable Value: 1,050.00     Tax: 90.00",
                                        "Bill-wise: New Ref (Alt+B to change)"}));
    // The footer shows the number of allocations and not their contents, so two empty ones are
    // enough.
    v->party_bills = {BillAlloc{}, BillAlloc{}};
    v->party_bills_set = true;
    EXPECT_EQ(texts(v->footer_texts(screen))[2], "Bill-wise: 2 allocation(s)  (Alt+B)");
    h.app.books.meta_set("f_billwise", "0");
    EXPECT_EQ(texts(v->footer_texts(screen)).size(), 2u);
    h.app.pop();

    v = h.open("Delivery Note");
    v->items = {item_row("Widget", "2", "", "300.00")};
    EXPECT_EQ(texts(v->footer_texts(screen)), (std::vector<std::string>{"Total: 300.00"}));
    h.app.pop();

    h.item("Board");
    v = h.open("Stock Journal");
    // Side 1 is added up as consumption and side 2 as production. The two need not agree, and no
    // difference is shown.
    v->items = {item_row("Widget", "", "", "500.00", 1), item_row("Board", "", "", "520.00", 2)};
    EXPECT_EQ(texts(v->footer_texts(screen)),
              (std::vector<std::string>{"Consumption: 500.00     Production: 520.00"}));
    h.app.pop();

    v = h.open("Payment");
    v->lines = {row("Rent", "300.00"), row("Rent", "200.00")};
    EXPECT_EQ(texts(v->footer_texts(screen)), (std::vector<std::string>{"500.00"}));
    h.app.pop();

    v = h.open("Physical Stock");
    EXPECT_TRUE(v->footer_texts(screen).empty());
    h.app.pop();

    h.ledger("PF", "Current Liabilities", [](Ledger& l) { l.payhead_type = "Employees' Statutory Deductions"; });
    v = h.open("Payroll");
    // Pay is added and statutory deductions are taken off: 1,000.00 - 120.00 + 5.00 = 885.00.
    // "Bonus?" matches no ledger, and its amount is still added.
    v->pay_lines = {PayLine{"A", "Rent", "1,000.00"}, PayLine{"A", "PF", "120.00"}, PayLine{"A", "Bonus?", "5.00"}};
    EXPECT_EQ(texts(v->footer_texts(screen)), (std::vector<std::string>{"885.00", "Net payable from account"}));

    // Painting draws the same footer without failing.
    h.paint(*v);
}

TEST(VoucherBalances, CurrentBalanceBeforeAndAfter)
{
    VoucherHost h;
    // Balances are kept in hundredths with debit positive, so 500000 is 5,000.00 Dr.
    const int64_t bank = h.ledger("Bank", "Bank Accounts", [](Ledger& l) { l.opening = 500000; });
    h.ledger("Rent", "Indirect Expenses");
    VoucherScreen* v = h.open("Journal");
    v->lines = {row("Rent", "5,000.00", "Dr"), row("Bank", "5,000.00", "Cr")};
    // balance_text() takes the "after" figure from the preview, so the preview has to be built
    // again after each change to the rows.
    v->preview = v->build_voucher(true);
    EXPECT_EQ(v->balance_text(bank), "Cur Bal: 5,000.00 Dr  \xE2\x86\x92  0.00");
    v->lines[1].amount = "6,000.00";
    v->preview = v->build_voucher(true);
    // 5,000.00 Dr less a credit of 6,000.00 crosses zero, so the side changes to Cr.
    EXPECT_EQ(v->balance_text(bank), "Cur Bal: 5,000.00 Dr  \xE2\x86\x92  1,000.00 Cr");
    v->lines.clear();
    v->preview = v->build_voucher(true);
    // With no row touching the bank there is no "after" part. A zero balance, as Cash has below,
    // is shown without a side.
    EXPECT_EQ(v->balance_text(bank), "Cur Bal: 5,000.00 Dr");
    EXPECT_EQ(v->balance_text(h.app.books.ledger_by_name("Cash")->id), "Cur Bal: 0.00");

    // Painting rebuilds the preview.
    v->lines = {row("Rent", "5,000.00", "Dr"), row("Bank", "5,000.00", "Cr")};
    h.paint(*v);
    EXPECT_EQ(v->balance_text(bank), "Cur Bal: 5,000.00 Dr  \xE2\x86\x92  0.00");
}

// An optional voucher does not count in the books, so altering it must not first remove its
// amounts from the current balance. Removing the credit of 700.00 would show Cash as 700.00 Dr
// before and 0.00 after.
TEST(VoucherBalances, AnOptionalSavedVoucherIsNotTakenOff)
{
    VoucherHost h;
    const int64_t rent = h.ledger("Rent", "Indirect Expenses");
    const int64_t cash = h.app.books.ledger_by_name("Cash")->id;
    Books& b = h.app.books;
    Voucher v = kit::voucher(b, "Journal", 20260410, {kit::line_of(rent, 70000), kit::line_of(cash, -70000)});
    // Must be set before the save, so that the voucher is stored as optional and was not in the
    // balances at any time.
    v.optional = true;
    const int64_t id = save_voucher(b, v);
    h.app.push(make_voucher_screen(h.app, "", id));
    VoucherScreen* s = h.top_voucher();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->title(), "Voucher Alteration  (Optional)");
    s->preview = s->build_voucher(true);
    EXPECT_EQ(s->balance_text(cash), "Cur Bal: 0.00  \xE2\x86\x92  700.00 Cr");
}

TEST(VoucherHeadings, LabelWidths)
{
    const std::vector<HeadingColumn> cols = {{20, "Particulars", 'l'}, {700, "Debit", 'r'}, {900, "Credit", 'r'}};
    // The widths come from the gaps between columns: a left-aligned column gets the gap less 12,
    // 700 - 20 - 12 = 668, and a right-aligned one the gap less 30, 900 - 700 - 30 = 170. The last
    // column runs to 42 short of the screen's width.
    EXPECT_EQ(heading_widths(1200, cols), (std::vector<int>{668, 170, 1200 - 42 - 900}));
    const std::vector<HeadingColumn> left_last = {{20, "Ledger", 'l'}, {30, "Note", 'l'}, {1180, "x", 'l'}};
    // A width does not go below 40. The first gap gives 30 - 20 - 12 = -2 and the last column 1200
    // - 42 - 1180 = -22, and both become 40.
    EXPECT_EQ(heading_widths(1200, left_last), (std::vector<int>{40, 1138, 40}));
    // A screen 300 wide is measured as 1162 here too, which gives 1020.
    EXPECT_EQ(heading_widths(300, {{100, "Amount", 'r'}}), (std::vector<int>{1162 - 42 - 100}));

    // The band paints over the body the screen was last painted in.
    VoucherHost h;
    VoucherScreen* v = h.open("Journal");
    h.paint(*v, 1200, 600);
    plat::Canvas canvas(1200, 600);
    Painter p(canvas, 1.0);
    v->paint_headings(p, 100, cols);
    // The clip set for the band has to be taken off again, or it would cut whatever is painted
    // next on the same painter.
    EXPECT_EQ(p.clip_depth(), 0);
}

}
