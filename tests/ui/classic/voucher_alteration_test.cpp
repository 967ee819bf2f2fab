// Altering saved vouchers on the voucher screen: automatic tax rows follow the
// items until one is typed over, the party keeps its bills while it stays the
// same, further sales entries keep their items, and rows without an amount or
// tax rows that do not apply are no part of the voucher.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/voucher_io.h"
#include "ui/classic/framework/grid_popup.h"
#include "tests/kit/vouchers.h"
#include "tests/ui/classic/voucher_host.h"

namespace {

using test::item_row;
using test::row;
using test::VoucherHost;

// Saves vouchers, opens them again on the alteration screen, changes or simply accepts them, and
// compares what the database then holds. SavedSale prepares one taxed sale through the screen
// itself, while the later tests mostly write vouchers with save_voucher() to get shapes the screen
// would not start from. Amounts on the screen are text in rupees, such as "33.75"; saved entries
// are whole paise, with debits positive and credits negative. After direct changes to the rows a
// test calls recompute() before it reads taxes or totals.
std::vector<std::string> texts(const std::vector<FooterText>& f)
{
    std::vector<std::string> out;
    for (const FooterText& t : f) out.push_back(t.text);
    return out;
}

// A Sales invoice of 2 Widgets at 250.00 (9% GST) to Vora Durod, saved from the screen.
struct SavedSale : VoucherHost {
    int64_t id = 0;

    // The two parties differ in state: a sale to Vora Durod is taxed as CGST and SGST, one to
    // Patel Traders in Gujarat as IGST.
    SavedSale()
    {
        party("Vora Durod");
        party("Patel Traders", "Gujarat");
        item("Widget", 9);
        VoucherScreen* v = open("Sales");
        v->party_text = "Vora Durod";
        v->sales_ledger_text = "Sales";
        v->items = {item_row("Widget", "2", "250.00")};
        v->recompute();
        // accept() is called directly here, so the state that a real Ctrl+A would bring is set by
        // hand.
        v->ctrl_a_down = true;
        v->accept();
        // The newest id is this sale's, as nothing else has been saved since.
        id = app.books.db.scalar_int("SELECT MAX(id) FROM vouchers");
        app.pop();
    }
    VoucherScreen* reopen()
    {
        app.push(make_voucher_screen(app, "", id));
        return top_voucher();
    }
    // Gives null when there is no such row. The pointer leads into v->lines, so look the row up
    // again after anything that may rebuild the rows.
    LedgerLine* line(VoucherScreen* v, const std::string& ledger)
    {
        for (LedgerLine& l : v->lines)
            if (l.ledger == ledger) return &l;
        return nullptr;
    }
    // Lists the saved entries in the order of their ids as "ledger paise"; the inner query sorts
    // first because group_concat joins the rows as they come.
    std::string entries()
    {
        return text("SELECT group_concat(l.name||' '||e.amount, '; ') FROM (SELECT * FROM entries WHERE voucher=" +
                    std::to_string(id) + " ORDER BY id) e JOIN ledgers l ON l.id=e.ledger");
    }
};

TEST(VoucherAlteration, TaxRowsFollowTheItemsUntilOneIsTyped)
{
    SavedSale h;
    // 2 x 250.00 = 500.00; the 9% is split into 4.5% CGST and 4.5% SGST, 22.50 each, so the party
    // owes 545.00.
    ASSERT_EQ(h.entries(), "Vora Durod 54500; Sales -50000; CGST -2250; SGST -2250");
    VoucherScreen* v = h.reopen();
    ASSERT_NE(v, nullptr);
    ASSERT_NE(h.line(v, "CGST"), nullptr);
    EXPECT_FALSE(h.line(v, "CGST")->amount_fixed);

    // Three units: both taxes and the total follow.
    v->set_item_qty(0, "3");
    v->recompute();
    EXPECT_EQ(h.line(v, "CGST")->amount, "33.75");
    EXPECT_EQ(h.line(v, "Round Off")->amount, "0.50");
    const Rect screen{0, 0, 1200, 600};
    EXPECT_EQ(texts(v->footer_texts(screen))[0], "Total: 818.00");

    // A typed CGST stays; the footer tells how far it is from the computed tax.
    v->set_extra_amount(size_t(h.line(v, "CGST") - v->lines.data()), "30.00");
    // 4 x 250.00 = 1,000.00 calls for 45.00 of each tax. SGST follows, CGST stays at the typed
    // 30.00, and the difference of 30.00 - 45.00 is shown as (-)15.00.
    v->set_item_qty(0, "4");
    v->recompute();
    EXPECT_EQ(h.line(v, "CGST")->amount, "30.00");
    EXPECT_EQ(h.line(v, "SGST")->amount, "45.00");
    const std::vector<std::string> f = texts(v->footer_texts(screen));
    EXPECT_NE(std::find(f.begin(), f.end(), "Tax vs computed: (-)15.00"), f.end());

    h.key(test::vk('A', true));
    EXPECT_EQ(h.app.status_line.text, "Altered Sales No. 1") << v->error_text;
    // 1,000.00 + 30.00 + 45.00 = 1,075.00 is already a whole amount, so no Round Off entry is
    // saved.
    EXPECT_EQ(h.entries(), "Vora Durod 107500; Sales -100000; CGST -3000; SGST -4500");

    // Reopened, the typed CGST is still the user's; SGST follows the items again.
    v = h.reopen();
    // The mark of a typed amount has to outlive saving and loading; otherwise the next recompute()
    // would replace 30.00 with 45.00.
    EXPECT_TRUE(h.line(v, "CGST")->amount_fixed);
    EXPECT_FALSE(h.line(v, "SGST")->amount_fixed);
}

TEST(VoucherAlteration, TaxRowsThatDoNotApplyAreNotSaved)
{
    SavedSale h;
    VoucherScreen* v = h.reopen();
    ASSERT_NE(v, nullptr);
    // The new party is in another state, so the CGST and SGST rows no longer apply and IGST takes
    // their place.
    v->set_party("Patel Traders");
    v->recompute();
    // A CGST amount typed before the change stays on its hidden row but is not saved.
    h.line(v, "CGST")->amount_fixed = true;
    h.line(v, "CGST")->amount = "22.50";
    // The lenient build has to leave the row out as well, not just the one used for saving.
    const Voucher lenient = v->build_voucher(true);
    for (const Entry& e : lenient.entries)
        EXPECT_NE(h.app.books.ledger_name(e.ledger), "CGST");
    h.key(test::vk('A', true));
    // The whole 9% of 500.00 goes to IGST, 45.00, so the total stays at 545.00.
    EXPECT_EQ(h.entries(), "Patel Traders 54500; Sales -50000; IGST -4500");
}

TEST(VoucherAlteration, PartyKeepsItsBillsWhileItIsTheSame)
{
    SavedSale h;
    ASSERT_EQ(h.text("SELECT kind||' '||name FROM bills"), "New Ref 1");
    VoucherScreen* v = h.reopen();
    ASSERT_TRUE(v->party_bills_set);
    // Setting the same name again is not a change and must not drop the bill; another party must,
    // since the bill belongs to the first one.
    v->set_party("Vora Durod");
    EXPECT_TRUE(v->party_bills_set);
    EXPECT_EQ(v->party_bills.size(), 1u);
    v->set_party("Patel Traders");
    EXPECT_FALSE(v->party_bills_set);
    EXPECT_TRUE(v->party_bills.empty());
}

TEST(VoucherAlteration, EverySalesEntryKeepsItsItems)
{
    VoucherHost h;
    const int64_t party = h.party("Vora Durod");
    const int64_t widget = h.item("Widget");
    const int64_t gadget = h.item("Gadget");
    const int64_t sales = h.app.books.ledger_by_name("Sales")->id;
    const int64_t exports = h.ledger("Export Sales", "Sales Accounts");
    Books& b = h.app.books;
    // Each sales entry carries its own stock line: 2 x 250.00 = 500.00 here and 3 x 100.00 =
    // 300.00 below, against 800.00 on the party.
    Entry first = kit::line_of(sales, -50000);
    first.inv.push_back(kit::stock(widget, 2, 250, 50000));
    Entry second = kit::line_of(exports, -30000);
    second.inv.push_back(kit::stock(gadget, 3, 100, 30000));
    Voucher v = kit::voucher(b, "Sales", 20260410, {kit::line_of(party, 80000), first, second}, party);
    const int64_t id = save_voucher(b, v);

    h.app.push(make_voucher_screen(h.app, "", id));
    VoucherScreen* s = h.top_voucher();
    ASSERT_NE(s, nullptr);
    // The screen has a single field for the sales ledger and shows the first entry's there; the
    // second must survive even so.
    EXPECT_EQ(s->sales_ledger_text, "Sales");
    // Accepted with nothing changed, so every entry and its items must come back as they were, in
    // the same order.
    h.key(test::vk('A', true));
    EXPECT_EQ(h.app.status_line.text, "Altered Sales No. 1");
    const Voucher again = load_voucher(b, id);
    ASSERT_EQ(again.entries.size(), 3u);
    EXPECT_EQ(again.entries[1].ledger, sales);
    ASSERT_EQ(again.entries[1].inv.size(), 1u);
    EXPECT_EQ(again.entries[1].inv[0].item, widget);
    EXPECT_EQ(again.entries[2].ledger, exports);
    EXPECT_EQ(again.entries[2].amount, -30000);
    ASSERT_EQ(again.entries[2].inv.size(), 1u);
    EXPECT_EQ(again.entries[2].inv[0].item, gadget);
}

TEST(VoucherAlteration, BodiesThatCannotShowAVoucherWholeOpenInDoubleEntry)
{
    VoucherHost h;
    Books& b = h.app.books;
    const int64_t cash = b.ledger_by_name("Cash")->id;
    const int64_t bank = h.ledger("City Bank", "Bank Accounts");
    const int64_t petty = h.ledger("Petty Cash", "Cash-in-Hand");
    // Payroll is switched on straight in the meta table, before the pay head ledger and the
    // Payroll voucher are made.
    h.exec("UPDATE meta SET v='1' WHERE k='f_payroll'");
    const int64_t basic = h.ledger("Basic Pay", "Indirect Expenses", [](Ledger& l) { l.payhead_type = "Earnings for Employees"; });
    struct Case {
        const char* id;
        Voucher v;
        EntryMode mode;
    };
    // A contra with one ledger on each side fits single entry. Two credited ledgers do not, and
    // neither does a pay head for earnings on the credit side, so those open in double entry.
    const std::vector<Case> cases = {
        {"contra of two", kit::voucher(b, "Contra", 20260410, {kit::line_of(cash, -100), kit::line_of(bank, 100)}),
         EntryMode::single_entry},
        {"contra of three",
         kit::voucher(b, "Contra", 20260410,
                      {kit::line_of(cash, -60), kit::line_of(petty, -40), kit::line_of(bank, 100)}),
         EntryMode::double_entry},
        {"payroll with an earning credited",
         kit::voucher(b, "Payroll", 20260410, {kit::line_of(basic, -100), kit::line_of(bank, 100)}),
         EntryMode::double_entry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A copy is saved, so c.v keeps the expected entries for the comparison after the voucher
        // is accepted unchanged.
        Voucher v = c.v;
        const int64_t id = save_voucher(b, v);
        h.app.push(make_voucher_screen(h.app, "", id));
        VoucherScreen* s = h.top_voucher();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->mode, c.mode);
        h.key(test::vk('A', true));
        const Voucher again = load_voucher(b, id);
        // Stops here if the number differs, as the loop below uses one index for both lists.
        ASSERT_EQ(again.entries.size(), c.v.entries.size());
        for (size_t i = 0; i < again.entries.size(); ++i) {
            EXPECT_EQ(again.entries[i].ledger, c.v.entries[i].ledger);
            EXPECT_EQ(again.entries[i].amount, c.v.entries[i].amount);
        }
    }
}

TEST(VoucherAlteration, ChangedBillWiseRowOpensItsGridAgain)
{
    VoucherHost h;
    Books& b = h.app.books;
    const int64_t mehta = h.ledger("Mehta Suppliers", "Sundry Creditors", [](Ledger& l) { l.billwise = true; });
    Voucher pay = kit::voucher(b, "Payment", 20260410,
                               {kit::line_of(mehta, 200000, {kit::bill("Agst Ref", "P-1", 200000)}),
                                kit::line_of(b.ledger_by_name("Cash")->id, -200000)});
    const int64_t id = save_voucher(b, pay);
    h.app.push(make_voucher_screen(h.app, "", id));
    VoucherScreen* v = h.top_voucher();
    ASSERT_NE(v, nullptr);
    // The bill P-1 covers the whole 2,000.00 (200000 paise) of the row.
    ASSERT_TRUE(v->bills_add_up(0));

    // Alt+B on the row opens its grid at any time, with the amount as it stands.
    v->set_line_amount(0, "2,500.00");
    EXPECT_FALSE(v->bills_add_up(0));
    v->focus("l0:amt");
    h.key(test::vk('B', false, true));
    const GridPopup* g = h.top_as<GridPopup>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->title_text, "Bill-wise Details for: Mehta Suppliers   (2,500.00 Dr)");
    ASSERT_FALSE(g->rows.empty());
    // The bill entered earlier is kept as the first row, so only the difference is left to be
    // settled.
    EXPECT_EQ(g->cell_text(0, "name"), "P-1");
}

TEST(VoucherBuild, SingleEntryRowWithoutAmountIsLeftOut)
{
    VoucherHost h;
    h.ledger("Rent", "Indirect Expenses");
    h.ledger("Repairs", "Indirect Expenses");
    VoucherScreen* v = h.open("Payment");
    ASSERT_NE(v, nullptr);
    // Repairs has a ledger but no amount, and the last row is blank; neither may become an entry.
    v->lines = {row("Rent", "300.00"), row("Repairs", ""), row("", "")};
    const Voucher built = v->build_voucher(false);
    ASSERT_EQ(built.entries.size(), 2u);
    EXPECT_EQ(h.app.books.ledger_name(built.entries[0].ledger), "Rent");
    // The second entry is the other side of the payment: it credits just the 300.00 of Rent, so
    // the voucher balances without the row left out.
    EXPECT_EQ(built.entries[1].amount, -30000);
}

}
