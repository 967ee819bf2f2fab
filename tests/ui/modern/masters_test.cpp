// The Modern parties and items screen in process: the list's search, keys and
// wheel, the panes' transactions and running balances, and the party, bank
// account and item forms saving through the quick-entry model.
#include <gtest/gtest.h>

#include "app/painter.h"
#include "core/delete_masters.h"
#include "core/gstin.h"
#include "core/save_masters.h"
#include "core/voucher_io.h"
#include "quick/extras.h"
#include "quick/masters.h"
#include "tests/kit/vouchers.h"
#include "tests/ui/modern/modern_host.h"
#include "ui/modern/home/sections.h"
#include "ui/modern/masters/bank_form.h"
#include "ui/modern/masters/item_form.h"
#include "ui/modern/masters/master.h"
#include "ui/modern/masters/master_texts.h"
#include "ui/modern/masters/party_form.h"
#include "ui/modern/settings/mcfg.h"

namespace {

// A host with helpers that put records into its books. Amounts are in paise; a positive one is
// owed by the party (Dr), a negative one is owed to it (Cr).
struct Shop {
    // Must stand before b, which is bound to this host's books when the shop is built: members are
    // set up in the order they are declared.
    test::ModernHost host;
    ::Books& b = host.app().books;

    App& app() { return host.app(); }
    // Finds the ledger by name or saves it in the group, so that repeated sales share one Sales
    // ledger. The group must exist, as its pointer is used unchecked.
    int64_t ledger(const std::string& name, const std::string& group)
    {
        if (const Ledger* l = b.ledger_by_name(name)) return l->id;
        Ledger l;
        l.name = name;
        l.grp = b.group_by_name(group)->id;
        return b.save_ledger(l);
    }
    int64_t party(const std::string& name, int64_t opening = 0, const std::string& phone = "")
    {
        quick::Party p;
        p.name = name;
        p.phone = phone;
        p.opening = opening;
        return quick::save_party(b, p);
    }
    int64_t item(const std::string& name)
    {
        quick::Item it;
        it.name = name;
        // The rate tests count on this 18 %: it is what the form goes back to when a typed rate is
        // refused.
        it.gst_rate = 18;
        return quick::save_item(b, it);
    }
    // A sale to the party (bill "S" + number) of the amount, optionally of one item.
    int64_t sale(int64_t party, int32_t date, int64_t paise, int64_t item = 0)
    {
        const int64_t sales = ledger("Sales", "Sales Accounts");
        // Sales and receipts share one counter, so no two vouchers of a shop get the same number:
        // a sale and then a receipt are 1 and 2.
        const std::string number = std::to_string(++m_n);
        Voucher v = kit::voucher(b, "Sales", date,
                                 {kit::line_of(party, paise, {kit::bill("New Ref", "S" + number, paise)}),
                                  kit::line_of(sales, -paise)},
                                 party, number);
        // One piece at the whole amount: 1000 paise gives a rate of 10.00. Item 0 means a sale
        // without stock.
        if (item != 0) v.inv.push_back(kit::stock(item, 1, paise / 100.0, paise));
        return save_voucher(b, v);
    }
    // The mirror of a sale: the party is credited and cash debited. The amount is On Account, so
    // it is not set against a bill.
    int64_t receipt(int64_t party, int32_t date, int64_t paise)
    {
        const int64_t cash = ledger("Cash", "Cash-in-Hand");
        Voucher v = kit::voucher(b, "Receipt", date,
                                 {kit::line_of(party, -paise, {kit::bill("On Account", "", -paise)}),
                                  kit::line_of(cash, paise)},
                                 party, std::to_string(++m_n));
        return save_voucher(b, v);
    }
    // Opens the items or the parties list. The pointer returned stays the host's, so the caller
    // must not delete it.
    mui::Master* master(bool items)
    {
        auto s = mui::open_section(app(), items ? "items" : "parties");
        auto* m = dynamic_cast<mui::Master*>(s.get());
        // The old owner lets go before the pointer is wrapped again as a Master; otherwise both
        // would delete the screen.
        s.release();
        return host.push(std::unique_ptr<mui::Master>(m));
    }
    int m_n = 0;
};

// A key without Ctrl or Alt, for the tests that call a screen's key handler directly instead of
// going through the host.
Key key_of(int32_t vk)
{
    Key k;
    k.vk = vk;
    return k;
}

TEST(MasterPane, RunningBalanceNewestFirst)
{
    Shop s;
    const int64_t ravi = s.party("Ravi", 100000);
    const int64_t sale = s.sale(ravi, 20250501, 50000);
    const int64_t rec = s.receipt(ravi, 20250601, 30000);
    mui::Master* m = s.master(false);
    ASSERT_EQ(m->selected, ravi);
    ASSERT_EQ(m->txns.size(), 2u);
    EXPECT_EQ(m->txns[0].voucher, rec);
    EXPECT_EQ(m->txns[1].voucher, sale);
    // Each entry holds the voucher's own amount and the balance after it, reckoned from the oldest
    // up: 100000 opening + 50000 sale = 150000, and less the 30000 receipt = 120000.
    EXPECT_EQ(m->balances[rec], std::make_pair(int64_t{-30000}, int64_t{120000}));
    EXPECT_EQ(m->balances[sale], std::make_pair(int64_t{50000}, int64_t{150000}));
    EXPECT_EQ(mui::running_text(120000), "1,200.00 Dr");
    // Zero is shown on the Dr side.
    EXPECT_EQ(mui::running_text(0), "0.00 Dr");
    EXPECT_EQ(mui::running_text(-30000), "300.00 Cr");
}

TEST(MasterPane, TableScrollsByEightAndClamps)
{
    Shop s;
    const int64_t ravi = s.party("Ravi");
    for (int i = 0; i < 25; ++i) s.sale(ravi, 20250501 + i, 1000 + i);
    mui::Master* m = s.master(false);
    ASSERT_EQ(m->txns.size(), 25u);
    Painter p(s.host.t.paint(), 1.0);
    // A table 484 high shows (484 - 80 - 24) / 38 = 10 rows above the range line.
    auto footer = [&] {
        // The table is drawn before the scroll is read, so the text tells the position after a
        // drawing.
        m->draw_txns(p, 396, 0, 1000, 484, m->txns, true);
        return mui::txn_range_text(m->txn_scroll, 10, 25);
    };
    EXPECT_EQ(footer(), "1-10 of 25  (PgUp / PgDn, or the wheel over the list)");
    // Rows 1-10 move on by 8 to 9-18, so two rows of the old page stay in sight.
    m->key(key_of(VK_NEXT));
    EXPECT_EQ(footer().substr(0, 10), "9-18 of 25");
    // 8 + 8 would be 16, but the last full page of 25 rows starts at 25 - 10 = 15.
    m->key(key_of(VK_NEXT));
    EXPECT_EQ(footer().substr(0, 11), "16-25 of 25");
    EXPECT_EQ(m->txn_scroll, 15);
    // Back from the clamped 15, not from 16: 15 - 8 = 7, so row 8 comes first.
    m->key(key_of(VK_PRIOR));
    EXPECT_EQ(footer().substr(0, 10), "8-17 of 25");
}

TEST(MasterPane, ItemListsItsSixtyLatestVouchers)
{
    Shop s;
    const int64_t ravi = s.party("Ravi");
    const int64_t widget = s.item("Widget");
    std::vector<int64_t> ids;
    // 75 sales over 28 days put three on each of days 1 to 19 and two on the others, so dates
    // repeat and the order within a day is tested too.
    for (int i = 0; i < 75; ++i) ids.push_back(s.sale(ravi, 20250501 + i % 28, 1000, widget));
    mui::Master* m = s.master(true);
    ASSERT_EQ(m->selected, widget);
    // The latest 60 are 18 of days 20 to 28 and 42 of days 6 to 19; the 15 sales of days 1 to 5
    // are left out.
    ASSERT_EQ(m->txns.size(), 60u);
    // Newest first by date, then by voucher id.
    std::vector<std::pair<int64_t, int64_t>> want;
    for (size_t i = 0; i < ids.size(); ++i) want.emplace_back(20250501 + static_cast<int64_t>(i % 28), ids[i]);
    // Sorting through reverse iterators puts the largest pair first: the latest date, and within
    // it the highest voucher id.
    std::sort(want.rbegin(), want.rend());
    for (size_t i = 0; i < 60; ++i) EXPECT_EQ(m->txns[i].voucher, want[i].second) << i;
}

TEST(MasterPane, ContactLineAndNarrowButtons)
{
    quick::Party p;
    // Empty parts are left out of the line together with their labels; with nothing to show it
    // says Unregistered.
    EXPECT_EQ(mui::party_contact_line(p), "Unregistered");
    p.phone = "98";
    p.email = "a@b";
    p.gstin = "08AAA";
    EXPECT_EQ(mui::party_contact_line(p), "Phone: 98     E-mail: a@b     GSTIN: 08AAA");
    p.state = "Rajasthan";
    EXPECT_EQ(mui::party_address_line(p), "Rajasthan");
    p.address = "Main Road";
    EXPECT_EQ(mui::party_address_line(p), "Main Road, Rajasthan");

    // A pane under 960 wide puts its buttons on a line of their own below the name.
    for (int width : {1800, 1200}) {
        SCOPED_TRACE(width);
        test::ModernHost host(width, 768);
        quick::Party r;
        r.name = "Ravi";
        quick::save_party(host.app().books, r);
        auto sec = mui::open_section(host.app(), "parties");
        auto* m = host.push(std::unique_ptr<mui::Master>(dynamic_cast<mui::Master*>(sec.release())));
        int nx = 0, ny = 0, ex = 0, ey = 0;
        ASSERT_TRUE(m->form.area_centre("Ravi", nx, ny));
        ASSERT_TRUE(m->form.area_centre("Edit", ex, ey));
        // The pane gets the content width less 416. The expected layout is worked out from that
        // and not from the window's width, which also holds the sidebar.
        const bool wide = host.app().content_w - 416 >= 960;
        // The first row's centre is 188 + 24 below the area's top, the pane's
        // top 16 below it: its buttons' centres lie 33 (wide) or 69 (narrow) below that.
        EXPECT_EQ(ey - (ny - 212 + 16), wide ? 33 : 69) << host.app().content_w;
    }
}

TEST(MasterList, SearchKeysAndWheel)
{
    Shop s;
    for (int i = 0; i < 100; ++i) {
        char name[16];
        // Three digits make the order by name the same as the order of the numbers, so P000 is the
        // first row and P099 the last.
        std::snprintf(name, sizeof name, "P%03d", i);
        // P042 alone has a phone, so a search that finds it by number proves that phones are
        // searched as well as names.
        s.party(name, 0, i == 42 ? "090000 00001" : "");
    }
    mui::Master* m = s.master(false);
    ASSERT_EQ(m->filtered().size(), 100u);
    const int shown = mui::Master::rows_shown(s.app().content_h);
    // Down from the last visible row scrolls by one.
    for (int i = 0; i < shown; ++i) s.host.press(VK_DOWN);
    // The selection starts on row 0 and the last visible row is shown - 1, so the last of the
    // presses goes one row past it and the list moves up by one.
    EXPECT_EQ(m->top_row, 1);
    // Pads the number as the names were made: with 12 rows shown the selected party is P012.
    EXPECT_EQ(s.b.ledger_name(m->selected), "P" + std::string(shown < 10 ? "00" : "0") + std::to_string(shown));
    for (int i = 0; i < shown; ++i) s.host.press(VK_UP);
    EXPECT_EQ(m->top_row, 0);
    EXPECT_EQ(s.b.ledger_name(m->selected), "P000");
    // Alt+Down and Ctrl+Enter do nothing here.
    Key alt_down = key_of(VK_DOWN), ctrl_enter = key_of(VK_RETURN);
    alt_down.alt = true;
    ctrl_enter.ctrl = true;
    // False tells the caller that the key was not used. Both handlers are asked, and neither may
    // move the selection or open a form.
    EXPECT_FALSE(m->on_key(alt_down));
    EXPECT_FALSE(m->on_key(ctrl_enter));
    EXPECT_FALSE(m->key(ctrl_enter));
    EXPECT_EQ(s.b.ledger_name(m->selected), "P000");
    EXPECT_EQ(s.app().top(), m);
    // The wheel over the list moves the top row by 3 and selects it.
    s.app().mouse_move(100, 300);
    // The wheel is called on the screen directly, so the form's own pointer position is set too;
    // it decides whether the list or the pane scrolls.
    m->form.mouse_x = 100;
    m->wheel(-120);
    EXPECT_EQ(m->top_row, 3);
    EXPECT_EQ(s.b.ledger_name(m->selected), "P003");
    s.host.type("00001");
    ASSERT_EQ(m->filtered().size(), 1u);
    EXPECT_EQ(s.b.ledger_name(m->selected), "P042");
    // The search is now "00001x", which nothing matches.
    s.host.type("x");
    EXPECT_TRUE(m->filtered().empty());
    EXPECT_EQ(m->empty_text(), "No match");
    EXPECT_EQ(s.b.ledger_name(m->selected), "P042"); // the pane keeps the last one
}

TEST(MasterList, ImportNeedsTheRole)
{
    Shop s;
    mui::Master* m = s.master(false);
    EXPECT_EQ(m->empty_text(), "No parties yet");
    EXPECT_EQ(m->selected, 0);
    s.app().set_local_user("clerk", "viewer");
    ASSERT_FALSE(s.app().can("import_data"));
    // Set by hand so that a refused import can be seen to leave it alone.
    m->loaded = true;
    m->import_excel();
    EXPECT_EQ(s.app().status_line.text, "Your role cannot import data");
    EXPECT_TRUE(m->loaded);
}

TEST(MasterList, DeletedRecordLeavesNoPane)
{
    Shop s;
    const int64_t ravi = s.party("Ravi");
    mui::Master* m = s.master(false);
    ASSERT_EQ(m->selected, ravi);
    // Deleted in the books behind the screen's back, so the list must be told to reload before it
    // can drop the row and the selection.
    delete_master(s.b, "ledger", ravi);
    m->reload();
    s.host.paint();
    EXPECT_EQ(m->selected, 0);
    EXPECT_EQ(m->empty_text(), "No parties yet");
}

// ---- the party form ----

mui::PartyForm* party_form(Shop& s, int64_t id, int mode = 0)
{
    // Id 0 opens an empty form for a new party. The paint lays out the fields before a test uses
    // them.
    mui::open_party_form(s.app(), id, "", nullptr, mode);
    s.host.paint();
    return dynamic_cast<mui::PartyForm*>(s.app().top());
}

// Assigns the text without typing, so nothing the form does at a keystroke runs, such as the state
// following the GSTIN. The key must be one of the form's fields.
void set(mui::MScreen* f, const std::string& key, const std::string& value)
{
    f->form.find(key)->value = value;
}

TEST(PartyForm, SavesWhatTheFieldsSay)
{
    Shop s;
    // GSTIN 08 with Maharashtra chosen is refused with the company form's words;
    // with Rajasthan, or no State, it saves Rajasthan.
    mui::PartyForm* f = party_form(s, 0);
    set(f, "name", "Mehta");
    set(f, "gstin", "08AAPFU0939F1ZV");
    set(f, "state", "Maharashtra");
    f->save();
    EXPECT_EQ(s.b.ledger_by_name("Mehta"), nullptr);
    EXPECT_EQ(f->form.toast, "GSTIN 08... is of Rajasthan, but the state is Maharashtra - check the GSTIN or change "
                             "the state first");
    set(f, "state", "");
    // The refused save left the form open with its fields, so the same form is saved again; the
    // empty state is filled from the 08 of the GSTIN.
    f->save();
    const Ledger* mehta = s.b.ledger_by_name("Mehta");
    ASSERT_NE(mehta, nullptr) << f->form.toast;
    EXPECT_EQ(mehta->state, "Rajasthan");

    // 2500 To Pay stores -250000 and reopens as it was typed.
    f = party_form(s, 0);
    set(f, "name", "Supplier");
    set(f, "opening", "2500");
    set(f, "side", "To Pay (supplier)");
    f->save();
    const Ledger* sup = s.b.ledger_by_name("Supplier");
    ASSERT_NE(sup, nullptr);
    // The amount is turned into paise and To Pay makes it negative: 2500 x 100 = 250000, stored as
    // -250000.
    EXPECT_EQ(sup->opening, -250000);
    f = party_form(s, sup->id);
    EXPECT_EQ(f->form.value("opening"), "2500");
    EXPECT_EQ(f->form.value("side"), "To Pay (supplier)");
    s.app().pop();

    // Mode 3 presets the kind and the payment flag.
    f = party_form(s, 0, 3);
    // The mode decides the title as well as the preset fields.
    EXPECT_EQ(f->title(), "Add Staff Payment Account");
    EXPECT_EQ(f->form.value("ptype"), "Employee / Salesman");
    EXPECT_EQ(f->form.value("payac"), "Yes");
    set(f, "ptype", "Finance company");
    EXPECT_EQ(f->note(), "Shown under Finance in the bill's payments.  Payments through it are Journals, listed as Payment-In / Out");
    s.app().pop();

    // Picking the value a list shows changes nothing; a typed phone does.
    f = party_form(s, sup->id);
    f->form.focus_key("state");
    // Picks the text the field already holds.
    f->form.pick(mui::Choice{f->form.value("state"), "", 0, ""});
    EXPECT_FALSE(f->unsaved);
    f->form.focus_key("phone");
    s.host.type("5");
    EXPECT_TRUE(f->unsaved);
    f->unsaved = false;
    s.app().pop();

    // An empty name stays in the form with its message.
    f = party_form(s, 0);
    f->save();
    EXPECT_EQ(s.app().top(), f);
    EXPECT_EQ(f->form.toast, "Enter the party name");
    s.app().pop();
}

// A GSTIN of Karnataka (29) with the check character that makes it valid.
std::string karnataka_gstin()
{
    // The first 14 characters are fixed, so trying the 36 possible last ones finds the valid one.
    // An empty result would fail the length check in the test.
    for (char c : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        if (const std::string g = std::string("29AABCU9603R1Z") + c; gstin_check_ok(g)) return g;
    return {};
}

TEST(PartyForm, TheStateFollowsTheGstinTypedUnlessAStateIsChosenAfterIt)
{
    Shop s;
    const std::string gstin = karnataka_gstin();
    ASSERT_EQ(gstin.size(), 15u);
    // One run of the form: what is typed and chosen, the state shown once the two digits of the
    // code are in, and the state saved.
    struct Step {
        const char* id;
        bool pick_goa_after;  // a state chosen once the GSTIN's code is typed
        const char* shown_after_code;
        const char* saved; // "": refused
    };
    const Step steps[] = {
        {"the state follows the code", false, "Karnataka", "Karnataka"},
        {"a state chosen afterwards that is not the GSTIN's is refused", true, "Karnataka", ""},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.id);
        mui::PartyForm* f = party_form(s, 0);
        set(f, "name", st.id);
        const std::string before = f->form.value("state");
        f->form.focus_key("gstin");
        // One digit is not yet a code; the state changes at the second, when the text is "29".
        s.host.type("2");
        EXPECT_EQ(f->form.value("state"), before);  // no state code yet
        s.host.type("9");
        EXPECT_EQ(f->form.value("state"), st.shown_after_code);
        if (st.pick_goa_after) {
            f->form.focus_key("state");
            s.host.type("Goa");
            s.host.press(VK_RETURN);
            EXPECT_EQ(f->form.value("state"), "Goa");
            // Back in the GSTIN its text shows selected: typed again whole, with the same code.
            f->form.focus_key("gstin");
            // The code is the same 29 as before, so it does not replace the Goa chosen since.
            s.host.type(gstin.substr(0, 2));
            EXPECT_EQ(f->form.value("state"), "Goa");
        }
        s.host.type(gstin.substr(2));
        EXPECT_EQ(f->form.value("gstin"), gstin);
        // Takes over the text of the box still being edited before the save reads the fields.
        f->form.commit();
        f->save();
        const Ledger* l = s.b.ledger_by_name(st.id);
        if (*st.saved == 0) {
            // Said, and nothing saved: the form stays with both as typed.
            EXPECT_EQ(l, nullptr);
            EXPECT_EQ(s.app().top(), f);
            EXPECT_EQ(f->form.toast, "GSTIN 29... is of Karnataka, but the state is Goa - check the GSTIN or change "
                                     "the state first");
            EXPECT_EQ(f->form.value("state"), "Goa");
            f->unsaved = false;
            s.app().pop();
            continue;
        }
        ASSERT_NE(l, nullptr) << f->form.toast;
        EXPECT_EQ(l->state, st.saved);
    }

    // Another state code typed over a chosen state is followed again; a code of no state changes nothing.
    mui::PartyForm* f = party_form(s, 0);
    f->form.focus_key("state");
    s.host.type("Goa");
    s.host.press(VK_RETURN);
    f->form.focus_key("gstin");
    // 99 is no state's code, so the chosen Goa stays.
    s.host.type("99");
    EXPECT_EQ(f->form.value("state"), "Goa");
    f->form.find("gstin")->value.clear();
    // 27 is a state's code and differs from the one before, so it replaces the chosen state.
    s.host.type("27");
    EXPECT_EQ(f->form.value("state"), "Maharashtra");
    f->unsaved = false;
    s.app().pop();
}

TEST(PartyForm, CompositionStaysAfterAPhoneEdit)
{
    Shop s;
    Ledger l;
    l.name = "Comp";
    l.grp = s.b.group_by_name("Sundry Debtors")->id;
    l.gstin = "08AAPFU0939F1ZV";
    // Set on the ledger itself, as the test is about a registration type that the form must carry
    // through a save without the user touching it.
    l.reg_type = "Composition";
    l.billwise = true;
    const int64_t id = s.b.save_ledger(l);
    mui::PartyForm* f = party_form(s, id);
    set(f, "phone", "99999");
    f->save();
    EXPECT_EQ(s.b.ledger_by_id(id)->phone, "99999");
    EXPECT_EQ(s.b.ledger_by_id(id)->reg_type, "Composition");
    // Removing the GSTIN makes it Unregistered.
    f = party_form(s, id);
    set(f, "gstin", "");
    f->save();
    EXPECT_EQ(s.b.ledger_by_id(id)->reg_type, "Unregistered");
}

TEST(PartyForm, PartyWithVouchersIsNotDeleted)
{
    Shop s;
    const int64_t ravi = s.party("Ravi");
    s.sale(ravi, 20250501, 1000);
    mui::PartyForm* f = party_form(s, ravi);
    f->remove();
    // remove first asks; Enter answers yes, and only then is the deletion tried and refused
    // because of the sale.
    s.host.press(VK_RETURN); // yes
    EXPECT_NE(s.b.ledger_by_id(ravi), nullptr);
    EXPECT_EQ(s.app().top(), f);
    EXPECT_NE(f->form.toast.find("cannot be deleted"), std::string::npos) << f->form.toast;
}

TEST(PartyForm, OpeningSplitIntoBillsIsReadOnly)
{
    Shop s;
    Ledger l;
    l.name = "Split";
    l.grp = s.b.group_by_name("Sundry Debtors")->id;
    l.billwise = true;
    l.opening = 30000;
    // The two bills add up to the opening, 10000 + 20000 = 30000. One amount box cannot show such
    // a split, so the form locks it.
    const std::vector<BillAlloc> bills = {kit::bill("New Ref", "A1", 10000), kit::bill("New Ref", "A2", 20000)};
    const int64_t id = s.b.save_ledger(l, &bills);
    mui::PartyForm* f = party_form(s, id);
    EXPECT_TRUE(f->form.find("opening")->read_only);
    EXPECT_TRUE(f->form.find("side")->read_only);
    set(f, "phone", "123");
    f->save();
    EXPECT_EQ(f->form.toast, "");
    // Saving the phone must leave the split opening as it was.
    EXPECT_EQ(s.b.ledger_by_id(id)->opening, 30000);
    EXPECT_EQ(s.b.ledger_by_id(id)->phone, "123");
}

// ---- the bank and item forms ----

TEST(BankForm, UpiAndOverdraft)
{
    Shop s;
    // The name passed in fills the form, so it can be saved at once.
    mui::open_bank_form(s.app(), 0, "Current", true, nullptr);
    s.host.paint();
    auto* f = dynamic_cast<mui::BankForm*>(s.app().top());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->form.value("upi"), "Yes");
    f->save();
    const Ledger* l = s.b.ledger_by_name("Current");
    ASSERT_NE(l, nullptr) << f->form.toast;
    // Besides the ledger, the form writes an entry in the books' meta under "qbank." and the
    // ledger's id.
    EXPECT_EQ(s.b.meta_get("qbank." + std::to_string(l->id), ""), "1||");

    quick::Bank od;
    od.name = "OD";
    od.opening = -500000;
    const int64_t odid = quick::save_bank(s.b, od);
    mui::open_bank_form(s.app(), odid, "", false, nullptr);
    s.host.paint();
    f = dynamic_cast<mui::BankForm*>(s.app().top());
    // An overdraft shows as a minus amount in rupees, -500000 / 100 = -5000, and must come back
    // with its sign when saved.
    EXPECT_EQ(f->form.value("open"), "-5000");
    f->save();
    EXPECT_EQ(s.b.ledger_by_id(odid)->opening, -500000);
}

mui::ItemFormS* item_form(Shop& s, int64_t id)
{
    mui::open_item_form(s.app(), id, "", nullptr);
    s.host.paint();
    return dynamic_cast<mui::ItemFormS*>(s.app().top());
}

TEST(ItemForm, PricesOpeningTrackingAndService)
{
    Shop s;
    // Set before the form is opened, since the test fills the "batches" field that goes with this
    // setting.
    s.b.meta_set("mcfg.item.batch", "Yes");
    mui::ItemFormS* f = item_form(s, 0);
    // Prices are typed with GST in them, which the figures below depend on.
    ASSERT_TRUE(f->incl);
    set(f, "name", "Soap");
    set(f, "gst", "18 %");
    set(f, "sale", "118");
    set(f, "purchase", "59");
    set(f, "oqty", "10");
    set(f, "batches", "Serial no. (each piece)");
    f->save();
    const Item* soap = s.b.item_by_name("Soap");
    ASSERT_NE(soap, nullptr) << f->form.toast;
    const quick::Item r = quick::load_item(s.b, soap->id);
    // Stored without GST: 118 / 1.18 = 100.
    EXPECT_NEAR(r.sale_price, 100, 1e-9);
    // The opening stock is valued at the purchase price before GST: 59 / 1.18 = 50.
    EXPECT_NEAR(r.opening_rate, 50, 1e-9);
    // Serial numbers are a kind of batch tracking, so this one choice sets both flags.
    EXPECT_TRUE(r.serials);
    EXPECT_TRUE(r.batches);
    EXPECT_EQ(r.unit, "Nos");
    f = item_form(s, soap->id);
    // GST is added back to the stored 100 for display, so the user sees the price as typed.
    EXPECT_EQ(f->form.value("sale"), "118");
    EXPECT_EQ(f->price_hint(), "before GST \u20B9 100.00");

    // A service keeps its stock values though the row is hidden.
    set(f, "type", "Service");
    // The paint works out anew which rows are drawn after the change of type.
    s.host.paint();
    EXPECT_FALSE(f->form.find("oqty")->drawn);
    f->save();
    const quick::Item sv = quick::load_item(s.b, soap->id);
    EXPECT_TRUE(sv.services);
    EXPECT_NEAR(sv.opening_qty, 10, 1e-9);
}

TEST(ItemForm, AFineRateShowsWholeAndSavesUnchanged)
{
    Shop s;
    quick::Item it;
    it.name = "Diamond";
    // Eighths and sixteenths are exact in binary, so any rounding to two decimals on the way to
    // the form and back would show.
    it.gst_rate = 0.125;
    it.cess_rate = 0.0625;
    const int64_t id = quick::save_item(s.b, it);
    mui::ItemFormS* f = item_form(s, id);
    EXPECT_EQ(f->form.value("gst"), "0.125 %");
    EXPECT_EQ(f->form.value("cess"), "0.0625");
    set(f, "sale", "10");
    f->save();
    const quick::Item r = quick::load_item(s.b, id);
    EXPECT_DOUBLE_EQ(r.gst_rate, 0.125);
    EXPECT_DOUBLE_EQ(r.cess_rate, 0.0625);
}

TEST(ItemForm, ARateTypedIsTakenWhenTheLawHasItElseKeptWithAWord)
{
    // Each case tells what is typed, how the box is left, and the text, message and saved rate
    // that follow. A refused rate puts the old text back, so the save keeps 18.
    const struct {
        const char* typed;
        bool by_enter; // else by a click on the next box
        const char* shown;
        const char* toast;
        double saved;
    } cases[] = {
        {"0.125", false, "0.125 %", "", 0.125},
        {"0.125%", false, "0.125 %", "", 0.125},
        {"40", false, "40 %", "", 40},
        {"0.125", true, "0.125 %", "", 0.125},
        {"12", true, "12 %", "", 12},
        {"7", false, "18 %", "No GST rate of 7 % - the rate stays 18 %", 18},
        {"0.13", false, "18 %", "No GST rate of 0.13 % - the rate stays 18 %", 18},
        {"abc", false, "18 %", "No GST rate of abc - the rate stays 18 %", 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.by_enter ? ", Enter" : ", a click"));
        // A fresh shop for each case, so that no rate or message is carried over from the one
        // before.
        Shop s;
        const int64_t id = s.item("Rate Item");
        mui::ItemFormS* f = item_form(s, id);
        f->form.focus_key("gst");
        s.host.paint();
        s.host.type(c.typed);
        if (c.by_enter) {
            s.host.press(VK_RETURN);
        } else {
            int x = 0, y = 0;
            ASSERT_TRUE(f->form.area_centre("sale", x, y));
            // Clicking the sale price box moves the focus away, which makes the form judge the
            // typed rate just as Enter does.
            f->click(x, y);
            s.host.paint();
        }
        EXPECT_EQ(f->form.value("gst"), c.shown);
        EXPECT_EQ(f->form.toast, c.toast);
        f->form.commit();
        f->save();
        EXPECT_DOUBLE_EQ(quick::load_item(s.b, id).gst_rate, c.saved);
    }
}

TEST(ItemForm, OpeningOfSeveralRowsIsReadOnly)
{
    Shop s;
    Godown g;
    g.name = "Back Store";
    const int64_t back = save_godown(s.b, g);
    ::Item it;
    it.name = "Rows";
    it.kind = "Goods";
    it.valuation = "Avg. Cost";
    // Units are stored by id, so the id of Nos is looked up by its symbol.
    for (const Unit& u : s.b.units)
        if (u.symbol == "Nos") it.unit = u.id;
    std::vector<ItemOpening> rows(2);
    rows[0].godown = back;
    rows[0].qty = 2;
    rows[0].rate = 5;
    rows[1].godown = back;
    rows[1].qty = 3;
    rows[1].rate = 5;
    // Saved with its opening rows directly, since the form's single quantity box could not enter
    // two of them.
    const int64_t id = save_item(s.b, it, &rows);
    mui::ItemFormS* f = item_form(s, id);
    EXPECT_TRUE(f->form.find("oqty")->read_only);
    set(f, "sale", "10");
    f->save();
    EXPECT_EQ(f->form.toast, "");
    // Adds up the rows after the save: 2 + 3 = 5 shows that the form did not replace or drop them.
    double q = 0;
    for (const ItemOpening& o : item_openings(s.b, id)) q += o.qty;
    EXPECT_EQ(q, 5);
}

}
