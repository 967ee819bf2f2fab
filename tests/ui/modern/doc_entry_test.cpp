// The document form's rules, each driven through the real form on an
// offscreen App: payments and what stays pending, finance sales, prices with
// tax, the place of supply, zero prices, switches a stored document forces on,
// view mode, serial numbers, and what saving and reopening keep safe.
#include <gtest/gtest.h>

#include "core/save_masters.h"
#include "cloud/users.h"
#include "core/voucher_io.h"
#include "platform/clock.h"
#include "quick/doc_save.h"
#include "quick/extras.h"
#include "quick/money.h"
#include "quick/open_bills.h"
#include "ui/modern/framework/shared.h"
#include "tests/ui/modern/doc_host.h"
#include "tests/ui/modern/settings_helpers.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/entry/doc_choices.h"
#include "ui/modern/entry/serial_form.h"

namespace {

using test::DocHost;
using quick::Kind;

// A stored document through the model, as another screen would have saved it.
int64_t stored(DocHost& h, quick::Doc d)
{
    // A document without a date gets 10 June 2025, written as yyyymmdd. It falls in the range from
    // 20250401 to 20260331 that the payment test lists.
    if (d.date == 0) d.date = 20250610;
    return quick::save_doc(h.app().books, d);
}

// Chooses an item as a user would: focus on the row's item field, the name typed, Enter to take
// it. The row must exist already; the form adds a blank one after each item taken.
void type_item(DocHost& h, int row, const std::string& name)
{
    h.doc()->form.focus_key(mui::row_key("i", row));
    h.type(name);
    h.press(VK_RETURN);
}

void pay(DocHost& h, int line, const std::string& way, const std::string& amount)
{
    h.doc()->form.focus_key(mui::row_key("pm", line));
    h.type(way);
    h.press(VK_RETURN);
    h.fill(mui::row_key("pa", line), amount);
}

// The item is saved first because the serial switch is set by its id. Serial numbers travel in a
// row's batch text, as in "A1, B2, C3", and the item has batches on as well.
int64_t serial_item(DocHost& h, const std::string& name)
{
    Item it;
    it.name = name;
    it.batches = true;
    const int64_t id = save_item(h.app().books, it);
    quick::set_tracks_serials(h.app().books, id, true);
    return id;
}

TEST(DocEntry, APartPaymentLeavesTheRestPendingAndAWalkInMustPayInFull)
{
    DocHost h;
    mui::DocForm* d = h.open(Kind::Sale);
    h.pick_party(h.m.p_one);
    type_item(h, 0, "Plain");
    h.fill("p0", "1000");
    pay(h, 0, "Cash", "400");
    // 1000 less 400 leaves 600.00, and the blank line that follows shows the same hint.
    EXPECT_EQ(d->form.find("pa0")->hint, "pending 600.00");
    EXPECT_EQ(d->form.find("pa1")->hint, "pending 600.00");
    // The last argument is Ctrl, so this is Ctrl+S, the save key used throughout these tests.
    h.press('S', false, true);
    EXPECT_EQ(h.app().status_line.text, "Sale Invoice No. 1 saved");
    const std::vector<quick::Txn> listed = quick::txn_list(h.app().books, 20250401, 20260331, "Sales", 0);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].status, "Partial");

    const std::string count = h.sql("SELECT count(*) FROM vouchers");
    d = h.open(Kind::Sale);
    // No party is picked this time, which makes it a walk-in sale: 600 against 1000 is refused,
    // the form stays open with a toast, and the number of vouchers does not change.
    type_item(h, 0, "Plain");
    h.fill("p0", "1000");
    pay(h, 0, "Cash", "600");
    h.press('S', false, true);
    EXPECT_EQ(h.app().top(), static_cast<Screen*>(d));
    EXPECT_FALSE(h.toast().empty());
    EXPECT_EQ(h.sql("SELECT count(*) FROM vouchers"), count);
}

TEST(DocEntry, AFinanceSaleFillsItsEmiAndNeedsItsCompany)
{
    DocHost h;
    Books& b = h.app().books;
    b.meta_set("mcfg.sale.finance", "Yes");
    mui::DocForm* d = h.open(Kind::Sale);
    // Joins the ways on offer with a semicolon after each, so a search for "Finance;" matches the
    // end of a name and not a part within it.
    auto ways = [d] {
        std::string s;
        for (const mui::Choice& c : d->pay_mode_choices()) s += c.text + ";";
        return s;
    };
    EXPECT_NE(ways().find("Finance;"), std::string::npos);
    h.pick_party(h.m.p_one);
    d->form.focus_key("fin");
    h.type("Yes");
    h.press(VK_RETURN);
    EXPECT_TRUE(d->is_finance());
    // Once the sale itself is financed, Finance is no longer offered as the way of a payment line.
    EXPECT_EQ(ways().find("Finance;"), std::string::npos);
    type_item(h, 0, "Plain");
    h.fill("p0", "30000");
    h.fill("fdown", "5000");
    h.fill("fmon", "12");
    // Amounts are in paise: 30000 rupees are 3000000. The down payment of 5000 leaves 25000 to
    // finance, and 25000 / 12 = 2083.33 is rounded up to a whole 2084.
    EXPECT_EQ(d->totals.bill, 3000000);
    EXPECT_EQ(d->financed, 2500000);
    EXPECT_EQ(d->form.value("femi"), "2084");
    h.fill("femi", "2000"); // typed: no longer filled
    h.fill("fmon", "10");
    // Ten months would give 2500, but the typed 2000 stays until the field is emptied.
    EXPECT_EQ(d->form.value("femi"), "2000");
    d->form.focus_key("femi");
    h.type("5");
    h.press(VK_BACK); // emptied: filled again
    h.press(VK_TAB);
    h.fill("fmon", "12");
    EXPECT_EQ(d->form.value("femi"), "2084");
    h.press('S', false, true);
    // The company is checked at save and not before; the toast names what is missing and no
    // voucher is written.
    EXPECT_EQ(h.toast(), "Choose the finance company (Alt+C: create)");
    EXPECT_EQ(h.sql("SELECT count(*) FROM vouchers"), "0\n");
}

TEST(DocEntry, PricesWithTaxShowAndStoreTheRateWithout)
{
    DocHost h;
    Books& b = h.app().books;
    b.meta_set("mcfg.sale.rate_incl", "Yes");
    // The stored price is without tax. The widget carries 18 % GST, so the form shows 100 as 118.
    quick::set_sale_price(b, h.m.widget, 100);
    mui::DocForm* d = h.open(Kind::Sale);
    h.pick_party(h.m.p_one);
    type_item(h, 0, "Widget");
    EXPECT_EQ(d->form.value("p0"), "118");
    h.fill("p0", "118");
    // The typed 118 is divided back to a rate of 100, while the bill stays at 118.00, which is
    // 11800 paise. Without that step the tax would be added twice.
    EXPECT_DOUBLE_EQ(d->to_doc().rows[0].rate, 100);
    EXPECT_EQ(d->totals.bill, 11800);
}

// A party of Gujarat under the group.
int64_t gujarat_party(Books& b, const std::string& name, const std::string& group)
{
    Ledger g;
    g.name = name;
    // The group has to exist in the books already, since the result is used without a check.
    g.grp = b.group_by_name(group)->id;
    g.state = "Gujarat";
    return b.save_ledger(g);
}

TEST(DocEntry, ThePlaceFollowsThePartyUntilAnotherStateIsPicked)
{
    DocHost h;
    Books& b = h.app().books;
    b.meta_set("mcfg.sale.place", "Yes");
    const int64_t gujarat = gujarat_party(b, "G Two", "Sundry Debtors");
    mui::DocForm* d = h.open(Kind::Sale);
    // With no party yet, the place shows Rajasthan.
    EXPECT_EQ(d->form.value("place"), "Rajasthan");
    h.pick_party(gujarat);
    EXPECT_EQ(d->form.value("place"), "Gujarat");
    type_item(h, 0, "Widget");
    h.fill("p0", "100");
    EXPECT_TRUE(d->totals.interstate);
    // A place that merely follows the party is not written to the document; it stays empty there
    // until the user picks another one.
    EXPECT_EQ(d->to_doc().place, "");

    d->form.focus_key("place");
    h.type("Kerala");
    h.press(VK_RETURN);
    EXPECT_TRUE(d->place_fixed);
    // Once the place is fixed, a change of party leaves it alone, and to_doc carries it.
    h.pick_party(h.m.p_one);
    EXPECT_EQ(d->form.value("place"), "Kerala");
    EXPECT_EQ(d->to_doc().place, "Kerala");

    d->form.focus_key("place");
    h.type("Rajasthan");
    h.press(VK_RETURN);
    // Picking Rajasthan again, the place first shown, gives up the fixed place, so the next party
    // sets it once more.
    EXPECT_FALSE(d->place_fixed);
    h.pick_party(gujarat);
    EXPECT_EQ(d->form.value("place"), "Gujarat");
}

// The information line reads the supply's kind from the party alone: IGST
// from the moment a supplier of another state is chosen, before any item.
TEST(DocEntry, AnotherStatesPartyMakesTheDocumentInterStateBeforeAnyItem)
{
    // Runs with and without the place field on the form, as the supply's kind must not depend on
    // the field being shown. Each pass has its own host, so the stored option does not carry over.
    for (const bool place_field : {false, true}) {
        DocHost h;
        Books& b = h.app().books;
        if (place_field) b.meta_set("mcfg.purchase.place", "Yes");
        const int64_t gujarat = gujarat_party(b, "Surat Mills", "Sundry Creditors");
        mui::DocForm* d = h.open(Kind::Purchase);
        EXPECT_FALSE(d->totals.interstate);
        h.pick_party(gujarat);
        EXPECT_TRUE(d->totals.interstate) << place_field;
        // Going back to the first party must clear the flag too, not only set it for the other
        // state.
        h.pick_party(h.m.p_one);
        EXPECT_FALSE(d->totals.interstate) << place_field;
    }
}

TEST(DocEntry, AZeroPriceIsRefusedUnlessAllowed)
{
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        DocHost h;
        if (allowed) h.app().books.meta_set("mcfg.sale.zero_rate", "Yes");
        mui::DocForm* d = h.open(Kind::Sale);
        h.pick_party(h.m.p_one);
        type_item(h, 0, "Plain");
        // An item without a sale price fills its price as 0; the row counts as entered, and the
        // decision falls at save.
        EXPECT_EQ(d->form.value("p0"), "0");
        h.press('S', false, true);
        if (allowed) {
            EXPECT_EQ(h.app().status_line.text, "Sale Invoice No. 1 saved");
            EXPECT_EQ(h.sql("SELECT count(*) FROM vouchers"), "1\n");
        } else {
            EXPECT_EQ(h.toast(), "The price of Plain is 0 - type the price (0-price / gift items: allow them in F12)");
            EXPECT_EQ(h.sql("SELECT count(*) FROM vouchers"), "0\n");
        }
    }
}

// The switches a stored document uses stay on after F12 and Esc (a reload), so
// saving it again keeps its salesman, reference, place and discounts.
TEST(DocEntry, AReloadKeepsTheSwitchesTheStoredDocumentForcedOn)
{
    DocHost h;
    Books& b = h.app().books;
    Ledger s;
    s.name = "Ravi";
    s.grp = b.group_by_name("Sundry Creditors")->id;
    const int64_t ravi = b.save_ledger(s);
    // The ledger has to be marked as an employee before the document names it as salesman.
    quick::set_employee(b, ravi, true);
    quick::Doc doc;
    doc.kind = Kind::Purchase;
    doc.party = h.m.p_one;
    doc.ref = "SB-9";
    // Kerala is another state, so the purchase posts IGST. The entries are counted now and again
    // after the second save, to show that the tax was not split differently.
    doc.place = "Kerala";
    doc.salesman = ravi;
    doc.rows.push_back({.item = h.m.widget, .qty = 2, .rate = 50, .disc_pct = 10});
    const int64_t id = stored(h, doc);
    const std::string igst_before = h.sql("SELECT count(*) FROM entries e JOIN ledgers l ON l.id=e.ledger WHERE l.name='IGST'");

    mui::DocForm* d = h.open(Kind::Purchase, id);
    // No option is stored in this test: the salesman switch is on because the document has one.
    ASSERT_TRUE(d->opt.salesman);
    h.press(VK_F12);
    ASSERT_NE(h.app().top(), static_cast<Screen*>(d));
    h.press(VK_ESCAPE); // the open list first
    h.press(VK_ESCAPE);
    ASSERT_EQ(h.app().top(), static_cast<Screen*>(d)) << h.app().top()->title();
    ASSERT_EQ(h.app().top(), static_cast<Screen*>(d));
    // Checked after the way back from F12, which reads the options again. A switch lost here would
    // take its field off the form, and the next save would drop the value.
    EXPECT_TRUE(d->opt.salesman && d->opt.ref && d->opt.place && d->opt.disc_pct);
    // A stored document opens in view mode; E makes it editable, and without it Ctrl+S would save
    // nothing.
    h.press('E');
    h.press('S', false, true);
    EXPECT_EQ(h.app().status_line.text, "Purchase Bill No. 1 saved");
    const quick::Doc back = quick::load_doc(b, id);
    EXPECT_EQ(back.salesman, ravi);
    EXPECT_EQ(back.ref, "SB-9");
    EXPECT_EQ(back.place, "Kerala");
    EXPECT_DOUBLE_EQ(back.rows.at(0).disc_pct, 10);
    EXPECT_EQ(h.sql("SELECT count(*) FROM entries e JOIN ledgers l ON l.id=e.ledger WHERE l.name='IGST'"), igst_before);
}

TEST(DocEntry, ViewModeTakesCtrlSAndSavesNothing)
{
    DocHost h;
    quick::Doc doc;
    // The kind is left at its default, a sale, which is how the form opens it below.
    doc.party = h.m.p_one;
    doc.rows.push_back({.item = h.m.plain, .qty = 1, .rate = 10});
    const int64_t id = stored(h, doc);
    const std::string before = test::books_dump(h);
    mui::DocForm* d = h.open(Kind::Sale, id);
    d->form.find("p0")->value = "99"; // even a changed field is not saved from view mode
    h.press('S', false, true);
    // Ctrl+A is tried as well: neither key may close the form, leave view mode or change the
    // books.
    h.press('A', false, true);
    EXPECT_EQ(h.app().top(), static_cast<Screen*>(d));
    EXPECT_TRUE(d->form.view_mode);
    EXPECT_EQ(test::books_dump(h), before);
}

TEST(DocEntry, AVoucherTheFormCannotRebuildOpensReadOnly)
{
    DocHost h;
    Books& b = h.app().books;
    quick::Doc doc;
    doc.party = h.m.p_one;
    doc.rows.push_back({.item = h.m.plain, .qty = 1, .rate = 100});
    const int64_t id = stored(h, doc);
    Voucher v = load_voucher(b, id);
    Ledger fl;
    fl.name = "Freight";
    fl.grp = b.group_by_name("Indirect Incomes")->id;
    const int64_t freight = b.save_ledger(fl);
    // A credit of 50.00 that no field of the document form stands for. Debits are positive and
    // credits negative, so the party's entry has to grow by the same 5000 to keep the voucher's
    // sum at zero.
    v.entries.push_back({.ledger = freight, .amount = -5000});
    for (Entry& e : v.entries)
        if (e.ledger == h.m.p_one) {
            e.amount += 5000;
            // The bill allocation grows with its entry, so the two still agree.
            for (BillAlloc& a : e.bills) a.amount += 5000;
        }
    save_voucher(b, v);
    const std::string before = test::books_dump(h);

    mui::DocForm* d = h.open(Kind::Sale, id);
    // Opening finds that the form could not give back this voucher. From then on E, the Edit
    // button and Ctrl+S are all refused, since a save from the form would lose the freight.
    EXPECT_TRUE(d->altered);
    h.press('E');
    EXPECT_TRUE(d->form.view_mode);
    EXPECT_EQ(h.app().status_line.text, mui::kClassicOnly);
    int x = 0, y = 0;
    ASSERT_TRUE(d->labelled_point("Edit  (E)", x, y));
    d->click(x, y);
    EXPECT_TRUE(d->form.view_mode);
    h.press('S', false, true);
    EXPECT_EQ(test::books_dump(h), before);
}

// The referrer list is written in the document's savepoint: when it fails the
// sale is not posted either, and the next save posts it once.
TEST(DocEntry, TheReferrerListFailingLeavesNothingAndTheNextSavePostsOnce)
{
    DocHost h;
    Books& b = h.app().books;
    b.meta_set("mcfg.sale.referred", "Yes");
    mui::DocForm* d = h.open(Kind::Sale);
    h.pick_party(h.m.p_one);
    // The referrer is put straight into the fields; saving has to store it with the sale and add
    // the name to the list of referrers.
    d->form.find("refby")->value = "Yes";
    d->form.find("refwho")->value = "Mohan";
    type_item(h, 0, "Plain");
    h.fill("p0", "100");
    const std::string before = test::books_dump(h);
    // Refuses just the one row that holds the list, so the posting of the sale itself can go
    // through before the save fails. The statement returns no text when it succeeds.
    ASSERT_EQ(h.sql("CREATE TRIGGER no_list BEFORE INSERT ON meta WHEN NEW.k='qreflist' "
                    "BEGIN SELECT RAISE(ABORT, 'list refused'); END;"),
              "");
    h.press('S', false, true);
    EXPECT_EQ(h.app().top(), static_cast<Screen*>(d));
    EXPECT_NE(h.toast().find("list refused"), std::string::npos) << h.toast();
    // The form must still count as a new document. Had it kept an id from the undone posting, the
    // next save would try to alter a voucher that does not exist.
    EXPECT_EQ(d->voucher, 0);
    EXPECT_EQ(h.sql("SELECT count(*) FROM vouchers"), "0\n");
    EXPECT_EQ(h.sql("SELECT v FROM meta WHERE k LIKE 'qref.%' AND v<>''"), "");
    (void)before;

    h.sql("DROP TRIGGER no_list;");
    h.press('S', false, true);
    // The same form is saved again without retyping, and it still gets number 1, because the
    // failed attempt left no voucher behind.
    EXPECT_EQ(h.app().status_line.text, "Sale Invoice No. 1 saved");
    EXPECT_EQ(h.sql("SELECT count(*) FROM vouchers"), "1\n");
    EXPECT_EQ(b.meta_get("qreflist", ""), "Mohan");
}

// A payment made against the bill after the form opened shows once the form
// recalculates, not at a mere paint.
TEST(DocEntry, LaterPaymentsAreReadAtRecalculation)
{
    DocHost h;
    Books& b = h.app().books;
    quick::Doc doc;
    doc.party = h.m.p_one;
    doc.rows.push_back({.item = h.m.plain, .qty = 1, .rate = 1000});
    const int64_t id = stored(h, doc);
    mui::DocForm* d = h.open(Kind::Sale, id);
    EXPECT_TRUE(d->later.empty());
    quick::Money m;
    m.party = h.m.p_one;
    // 300.00 in paise, against a bill of 1000.00, and dated one day after the document.
    m.amount = 30000;
    m.date = 20250611;
    m.settlement = "invoice";
    // The bill is named by its kind and number: the first sale is "Sale-1".
    m.bills = {{"Sale-1", 30000}};
    quick::save_money(b, m);
    h.paint();
    // A paint draws from what the form holds and does not read the books; reload does, and then
    // finds the payment.
    EXPECT_TRUE(d->later.empty());
    d->reload();
    ASSERT_EQ(d->later.size(), 1u);
    EXPECT_EQ(d->later[0].amount, 30000);
}

TEST(DocEntry, TheItemListShowsStockAndPrice)
{
    DocHost h;
    quick::set_sale_price(h.app().books, h.m.widget, 120);
    const mui::ChoiceList rows = mui::item_choices(h.app(), true);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].text, "Widget");
    EXPECT_EQ(rows[1].id, h.m.widget);
    // Nothing has been bought, so the stock is 0. The price of 120 is 12000 paise, and the
    // expected text goes through the same money function as the list.
    EXPECT_EQ(rows[1].side, "Stock 0 Nos   " + mui::money(12000, false));
}

TEST(DocSerials, TheQuantityDecidesThePiecesAsked)
{
    struct Case {
        const char* qty;
        const char* toast;
        int pieces;
    };
    // The quantity is rounded to whole pieces: 0.4 gives 0 and is refused, 0.5 gives 1, 500.4
    // gives 500, which is still allowed, and 500.5 gives 501, one past the limit.
    const Case cases[] = {
        {"0.4", "Give the quantity first", 0},
        {"0.5", "", 1},
        {"500.4", "", 500},
        {"500.5", "More than 500 pieces: type the serial numbers in parts", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qty);
        DocHost h;
        serial_item(h, "Phone X");
        mui::DocForm* d = h.open(Kind::Purchase);
        type_item(h, 0, "Phone X");
        d->form.focus_key("q0");
        h.type(c.qty);
        h.press(VK_RETURN);
        if (h.app().top() == static_cast<Screen*>(d)) {
            // Enter asks only when the count differs; the row's serial box asks always.
            int x = 0, y = 0;
            ASSERT_TRUE(d->labelled_point("serials0", x, y));
            d->click(x, y);
        }
        // Null when the document form is still on top, which is what the refused quantities expect
        // along with their toast.
        auto* s = dynamic_cast<mui::SerialForm*>(h.app().top());
        if (c.pieces == 0) {
            EXPECT_EQ(s, nullptr);
            EXPECT_EQ(h.toast(), c.toast);
        } else {
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->count, c.pieces);
        }
    }
}

TEST(DocSerials, EveryPieceNeedsOneNumberOfItsOwn)
{
    DocHost h;
    serial_item(h, "Phone X");
    mui::DocForm* d = h.open(Kind::Purchase);
    type_item(h, 0, "Phone X");
    // Filling in the quantity opens the serial form by itself, with one field for each of the 3
    // pieces.
    h.fill("q0", "3");
    auto* s = dynamic_cast<mui::SerialForm*>(h.app().top());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->title(), "Serial numbers - Phone X  (3 pieces)");
    h.type("A1");
    h.press(VK_TAB);
    // The second Tab skips piece 2, so the save below finds a gap between A1 and A3.
    h.press(VK_TAB);
    h.type("A3");
    h.press('S', false, true);
    EXPECT_EQ(s->form.toast, "Serial number 2 is empty - one for every piece");
    // The message counts pieces from 1 and the keys from 0, so number 2 is s1. The focus moves
    // there, and the next text typed lands in the empty field.
    EXPECT_EQ(s->form.focused_field()->key, "s1");
    // Typed in lower case, it is refused as a second A1. The field keeps the focus, and A2 then
    // replaces the text.
    h.type("a1");
    h.press('S', false, true);
    EXPECT_EQ(s->form.toast, "A1 is typed twice");
    h.type("A2");
    h.press('S', false, true);
    ASSERT_EQ(h.app().top(), static_cast<Screen*>(d));
    // The numbers return to the row's batch field joined by a comma and a space, in the order of
    // the pieces. The focus goes on to the price, the next thing to fill in.
    EXPECT_EQ(d->form.value("b0"), "A1, A2, A3");
    EXPECT_EQ(d->form.focused_field()->key, "p0");
    EXPECT_TRUE(d->serials_match(0));
}

TEST(DocSerials, CaseMattersAndASerialPickedOnASaleIsNotOfferedAgain)
{
    DocHost h;
    Books& b = h.app().books;
    const int64_t phone = serial_item(h, "Phone X");
    quick::Doc buy;
    buy.kind = Kind::Purchase;
    buy.party = h.m.p_one;
    // Three pieces with three numbers, which become the stock that the sale below can choose from.
    buy.rows.push_back({.item = phone, .qty = 3, .rate = 100, .batch = "A1, B2, C3"});
    stored(h, buy);

    // Declared ahead of the form, because the callback writes to it by reference when the numbers
    // are accepted.
    std::string got;
    h.app().push(std::unique_ptr<Screen>(new mui::SerialForm(h.app(), phone, 2, "", false,
                                                              [&](const std::string& t) { got = t; })));
    auto* s = dynamic_cast<mui::SerialForm*>(h.app().top());
    s->form.find("s0")->value = "A1";
    // Set directly and not typed, a1 stays in lower case and counts as a different number from A1.
    s->form.find("s1")->value = "a1";
    s->accept();
    EXPECT_EQ(got, "A1, a1");
    EXPECT_TRUE(s->serial_choices(0).empty()); // a purchase offers no list

    // A form for a sale, the flag before the callback being true. It is neither pushed nor
    // accepted, so it needs no callback.
    mui::SerialForm sale(h.app(), phone, 2, "", true, nullptr);
    auto texts = [&](int piece) {
        std::string out;
        for (const mui::Choice& c : sale.serial_choices(piece)) out += c.text + ";";
        return out;
    };
    EXPECT_EQ(texts(1), "A1;B2;C3;");
    sale.form.find("s0")->value = "B2";
    // B2 is taken by piece 0 and so disappears from the list of piece 1, while piece 0 itself is
    // still offered its own number in the next check.
    EXPECT_EQ(texts(1), "A1;C3;");
    EXPECT_EQ(texts(0), "A1;B2;C3;");
    (void)b;
}

}

namespace {

// A configured prefix numbers a new document when it is saved, as a series
// would, so the number shown is the number kept; a manual number is typed.
TEST(DocEntry, APrefixNumbersTheDocumentItShows)
{
    DocHost h;
    Books& b = h.app().books;
    b.meta_set("mcfg.sale.prefix", "INV/");
    mui::DocForm* d = h.open(Kind::Sale);
    EXPECT_EQ(d->form.value("number"), "INV/1");
    // An automatic number cannot be typed over, so the one shown is the one that the save keeps.
    EXPECT_TRUE(d->form.find("number")->read_only);
    h.pick_party(h.m.p_one);
    type_item(h, 0, "Plain");
    h.fill("p0", "10");
    h.press('S', false, true);
    EXPECT_EQ(h.app().status_line.text, "Sale Invoice No. INV/1 saved");
    EXPECT_EQ(h.sql("SELECT number FROM vouchers"), "INV/1\n");
    EXPECT_EQ(h.open(Kind::Sale)->form.value("number"), "INV/2");

    // Manual numbering makes the field editable and puts the focus there first, since the user has
    // to supply the number.
    b.meta_set("mcfg.sale.numbering", "Manual");
    d = h.open(Kind::Sale);
    EXPECT_FALSE(d->form.find("number")->read_only);
    EXPECT_EQ(d->form.focused_field()->key, "number");
}

}

namespace {

TEST(DocEntry, RowsAndPaymentLinesAreRemovedByTheirMarks)
{
    DocHost h;
    mui::DocForm* d = h.open(Kind::Sale);
    h.pick_party(h.m.p_one);
    type_item(h, 0, "Widget");
    h.fill("p0", "100");
    type_item(h, 1, "Plain");
    h.fill("p1", "50");
    pay(h, 0, "Cash", "10");
    // The rows hold ids and not positions: 0 and 1 are filled, and 2 is the blank row that waits
    // for the next item.
    ASSERT_EQ(d->rows, (std::vector<int>{0, 1, 2}));
    // The widget's 100 with 18 % GST is 118.00, and Plain adds 50.00 without tax: 16800 paise.
    EXPECT_EQ(d->totals.bill, 16800);
    d->form.focus_key("q1");
    h.paint();
    int x = 0, y = 0;
    ASSERT_TRUE(d->labelled_point("remove row0", x, y));
    d->click(x, y);
    h.paint();
    // The remaining rows keep their ids, so the keys of their fields stay valid and the focus
    // remains on q1. Renumbering them would move the focus to another row's field.
    EXPECT_EQ(d->rows, (std::vector<int>{1, 2}));
    EXPECT_EQ(d->form.find("i0"), nullptr);
    EXPECT_EQ(d->form.focused_field()->key, "q1");
    EXPECT_EQ(d->totals.bill, 5000);

    ASSERT_EQ(d->pays, (std::vector<int>{0, 1}));
    ASSERT_TRUE(d->labelled_point("remove payment0", x, y));
    d->click(x, y);
    h.paint();
    EXPECT_EQ(d->pays, (std::vector<int>{1}));
    EXPECT_FALSE(d->labelled_point("remove payment1", x, y)); // the only line keeps no mark
    d->remove_pay(1);
    // Removing the last line leaves a fresh blank one under a new id, so the form still has a line
    // to type a payment in.
    EXPECT_EQ(d->pays, (std::vector<int>{2}));
    EXPECT_EQ(d->totals.paid, 0);
}

// Removing a row brings the next row's mark under the pointer: a double click
// on a mark, or two presses within the double-click time, remove one row; a
// press on the same spot after that time removes the next.
TEST(DocEntry, ADoubleClickOnARowsMarkRemovesOneRow)
{
    uint64_t now = 1000;
    plat::set_tick_source([&now] { return now; });
    // Puts the real clock back even when an ASSERT leaves the test early. It is declared after now
    // and so is destroyed first, before the lambda's reference to now would dangle.
    struct Restore {
        ~Restore() { plat::set_tick_source(nullptr); }
    } restore;
    for (const bool as_double_click : {false, true}) {
        DocHost h;
        mui::DocForm* d = h.open(Kind::Sale);
        h.pick_party(h.m.p_one);
        // Widget, Plain, Widget at 100 each, with blank row 3 after them.
        for (int r = 0; r < 3; ++r) {
            type_item(h, r, r == 1 ? "Plain" : "Widget");
            h.fill(mui::row_key("p", r), "100");
        }
        ASSERT_EQ(d->rows, (std::vector<int>{0, 1, 2, 3}));
        d->form.focus_key("date"); // no list open over the marks
        h.paint();
        int x = 0, y = 0;
        ASSERT_TRUE(d->labelled_point("remove row0", x, y));
        App& a = h.app();
        // labelled_point answers in the screen's own coordinates while App::click takes those of
        // the window, so the sidebar and the screen's offset are added to x.
        const int wx = x + a.sidebar_w + a.screen_x;
        a.click(wx, y);
        h.paint();
        // The second press comes 200 after the first, soon enough to belong to the same double
        // click, so it must not remove the row that has just moved under the pointer.
        now += 200;
        if (as_double_click)
            a.double_click(wx, y);
        else
            a.click(wx, y);
        h.paint();
        EXPECT_EQ(d->rows, (std::vector<int>{1, 2, 3})) << as_double_click;
        int x1 = 0, y1 = 0;
        ASSERT_TRUE(d->labelled_point("remove row1", x1, y1));
        EXPECT_EQ(std::make_pair(x1, y1), std::make_pair(x, y)); // the next row's mark is where the pointer is
        // This makes 600 since the press that removed row 0, though only 400 since the ignored
        // one, and the press counts again.
        now += 400;
        a.click(wx, y);
        h.paint();
        EXPECT_EQ(d->rows, (std::vector<int>{2, 3})) << as_double_click;
        EXPECT_EQ(d->totals.bill, 11800);
        // Keeps the first click of the second pass well away from the last click of this one.
        now += 1000;
    }
}

}

namespace {

// Every figure the totals card, the rows and the status are drawn from.
void no_figure_negative(const quick::DocTotals& t)
{
    // The totals of the whole document come first; the loop below then checks each row alone and
    // with its tax, where a row without a tax figure passes as 0.
    for (int64_t v : {t.gross, t.taxable, t.discount_share, t.cgst, t.sgst, t.igst, t.cess, t.bill, t.paid})
        EXPECT_GE(v, 0);
    for (size_t i = 0; i < t.row_amounts.size(); ++i) {
        EXPECT_GE(t.row_amounts[i], 0) << i;
        EXPECT_GE(i < t.row_taxes.size() ? t.row_amounts[i] + t.row_taxes[i] : 0, 0) << i;
    }
}

TEST(DocEntry, AQuantityPriceOrDiscountThatTakesARowPastTheLimitIsRefusedAtTheField)
{
    // The limit is ten million million rupees, or 10^15 paise, written in Indian digit groups.
    const std::string past = "Amount of Widget cannot exceed 1,00,00,00,00,00,000.00";
    DocHost h;
    h.app().books.meta_set("mcfg.sale.disc_pct", "Yes");
    mui::DocForm* d = h.open(Kind::Sale);
    h.pick_party(h.m.p_one);
    type_item(h, 0, "Widget");
    h.fill("q0", "999999999");
    EXPECT_EQ(h.toast(), "");
    // The product is nearly 10^18 rupees, or 10^20 paise, more than an int64 can hold, so it has
    // to be refused before it reaches the totals.
    h.fill("p0", "999999999");
    EXPECT_EQ(h.toast(), past);
    // Only the field just filled is emptied; the quantity accepted earlier stays.
    EXPECT_EQ(d->form.value("p0"), "");
    EXPECT_EQ(d->form.value("q0"), "999999999");
    no_figure_negative(d->totals);

    // Within before tax, past with the row's 18 % GST; then within.
    h.fill("p0", "9000");
    // 999999999 x 9000 is just under 9 x 10^12 rupees and within the limit, but 18 % more makes
    // about 1.06 x 10^13.
    EXPECT_EQ(h.toast(), past);
    EXPECT_EQ(d->form.value("p0"), "");
    h.fill("p0", "8000");
    EXPECT_EQ(h.toast(), "");
    // 999999999 x 8000 in paise before tax; the bill below is this with 18 % added, still under
    // 10^15.
    EXPECT_EQ(d->totals.row_amounts.at(0), 799999999200000);
    EXPECT_EQ(d->totals.bill, 943999999056000);

    // A negative discount that lifts the row past the limit, and a quantity typed after the price.
    h.fill("d0", "-10");
    // Ten percent added to the 8000 price gives about 8.8 x 10^12, and with tax about 1.04 x
    // 10^13, so the discount is what gets emptied.
    EXPECT_EQ(h.toast(), past);
    EXPECT_EQ(d->form.value("d0"), "");
    // The same limit holds whichever field comes last: ten times the quantity at 8000 is past it
    // even before tax.
    h.fill("q0", "9999999999");
    EXPECT_EQ(h.toast(), past);
    EXPECT_EQ(d->form.value("q0"), "");
    no_figure_negative(d->totals);

    // Nothing past the limit is saved: the emptied quantity leaves no row to save.
    const std::string before = h.sql("SELECT count(*) FROM vouchers");
    h.press('S', false, true);
    EXPECT_EQ(h.app().top(), static_cast<Screen*>(d));
    EXPECT_EQ(h.sql("SELECT count(*) FROM vouchers"), before);
}

TEST(DocEntry, ARoleWithoutPaymentsIsRefusedTheWayOfAPaymentLine)
{
    DocHost h;
    // This role may enter sales but has no right to payments, which is what the payment line has
    // to notice.
    users::save_role(h.app().books.db, "", users::Role{"Counter", {"sales", "enter_vouchers"}, false});
    h.app().set_local_user("Ravi", "Counter");
    mui::DocForm* d = h.open(Kind::Sale);
    type_item(h, 0, "Plain");
    h.fill("p0", "1000");
    const size_t lines = d->pays.size();
    d->form.focus_key("pm0");
    h.type("Cash");
    h.press(VK_RETURN);
    // The refusal comes when the way is chosen and not at save. The line goes back to blank, no
    // further line is added, and nothing counts as paid.
    EXPECT_EQ(h.toast(), "Your role (Counter) cannot receive or make payments in this company");
    EXPECT_EQ(d->form.value("pm0"), "");
    EXPECT_EQ(d->pays.size(), lines);
    EXPECT_EQ(d->totals.paid, 0);

    // The way stays blank, as "pending" would leave it, and the focus goes on to the save step.
    EXPECT_TRUE(d->save_focus);

    // With the right the same way is taken.
    h.press(VK_BACK);
    h.app().set_local_user("Ravi", "data_entry");
    d->form.focus_key("pm0");
    h.type("Cash");
    h.press(VK_RETURN);
    EXPECT_EQ(d->form.value("pm0"), "Cash");
    // An accepted way adds the next blank line, which the refused one did not.
    EXPECT_EQ(d->pays.size(), lines + 1);
}

}
