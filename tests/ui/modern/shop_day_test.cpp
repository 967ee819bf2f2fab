// A shop's day in the Modern mode, where it went wrong: Esc on the question
// about unsaved work, refusals that are ordinary answers, a negative price,
// keys typed faster than a repaint, the staff lists, roles without the right
// to make masters or take payments, and the bounds of typed values.
#include <gtest/gtest.h>

#include <functional>

#include "app/confirm_box.h"
#include "cloud/users.h"
#include "core/save_masters.h"
#include "quick/doc_save.h"
#include "quick/documents.h"
#include "quick/masters.h"
#include "platform/window.h"
#include "tests/kit/recording_desktop.h"
#include "tests/ui/modern/doc_host.h"
#include "tests/ui/modern/picture_checks.h"
#include "ui/modern/home/sections.h"
#include "app/palette.h"
#include "ui/modern/entry/choices.h"
#include "ui/modern/framework/field.h"
#include "ui/modern/framework/mscreen.h"
#include "ui/modern/framework/shared.h"
#include "ui/modern/lists/add_more.h"
#include "ui/modern/masters/item_form.h"
#include "ui/modern/masters/party_form.h"
#include "ui/modern/share/share.h"
#include "util/money.h"
#include "util/text_limits.h"
#include "util/utf16.h"

namespace {

using quick::Kind;
using test::DocHost;

// Keys sent one after another with no paint between them.
void raw_type(DocHost& h, std::string_view utf8)
{
    // One key for each UTF-16 unit, so a character beyond the basic plane would arrive as two
    // keys.
    for (char16_t c : utf8_to_u16(utf8)) {
        Key k;
        k.ch = c;
        h.app().dispatch_key(k);
    }
}

// Sends the key code without a character, so it acts as a command and not as text. Like raw_type
// it does not paint.
void raw_press(DocHost& h, int32_t vk, bool ctrl = false)
{
    Key k;
    k.vk = vk;
    k.ctrl = ctrl;
    h.app().dispatch_key(k);
}

// A new sale to the test party with "Plain" picked on its first row.
mui::DocForm* sale_of_plain(DocHost& h)
{
    mui::DocForm* d = h.open(Kind::Sale);
    h.pick_party(h.m.p_one);
    // The item field is focused and painted before typing, so that its list is there to search;
    // Enter then takes the match.
    d->form.focus_key("i0");
    h.paint();
    h.type("Plain");
    h.press(VK_RETURN);
    return d;
}

// A sale of "Plain" at 100 to the test party, changed and not saved.
mui::DocForm* changed_sale(DocHost& h)
{
    mui::DocForm* d = sale_of_plain(h);
    h.fill("p0", "100");
    // Tab left the price for the new row's item, whose list opened: Esc closes it.
    h.press(VK_ESCAPE);
    // If the list were still open, the test's own first Esc would close it instead of asking about
    // the unsaved work.
    EXPECT_FALSE(d->form.list_open);
    return d;
}

TEST(ShopDay, EscOnCloseWithoutSavingGoesBackToTheInvoice)
{
    struct Case {
        const char* id;
        std::vector<int32_t> keys; // after the first Esc that asks
        bool left;
    };
    // A negative entry means Ctrl with that key, so -'A' is sent as Ctrl+A. Y and N go as typed
    // characters and the rest as key presses.
    const Case cases[] = {
        {"Esc answers no", {VK_ESCAPE}, false},
        {"N answers no", {'N'}, false},
        {"Ctrl+A keeps the work", {-'A'}, false},
        {"Y leaves", {'Y'}, true},
        {"Enter leaves", {VK_RETURN}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        DocHost h;
        mui::DocForm* d = changed_sale(h);
        // Without unsaved work there would be no question, and the Esc below would test something
        // else.
        ASSERT_TRUE(d->unsaved);
        h.press(VK_ESCAPE);
        ASSERT_EQ(h.app().top()->title(), "Close without saving?");
        auto* box = dynamic_cast<ConfirmBox*>(h.app().top());
        ASSERT_NE(box, nullptr);
        // This flag is what makes Esc mean "stay" on this question.
        EXPECT_FALSE(box->esc_is_yes);
        for (int32_t k : c.keys) {
            if (k == 'Y' || k == 'N')
                h.type(std::string(1, static_cast<char>(k)));
            else if (k < 0)
                h.press(-k, false, true);
            else
                h.press(k);
        }
        if (c.left) {
            // Only the pointer is compared here, because the form may be gone once it was left.
            EXPECT_NE(h.doc(), d);
        } else {
            EXPECT_EQ(h.doc(), d);
            EXPECT_EQ(d->form.value("p0"), "100");
        }
        // Checked whichever way the question was answered: leaving saves nothing, and so does
        // staying.
        EXPECT_EQ(h.sql("SELECT count(*) FROM vouchers"), "0\n");
    }
    // Esc meant for a list that had already closed, then one more: the invoice stays.
    DocHost h;
    mui::DocForm* d = changed_sale(h);
    // The first Esc brings up the question and the second answers it with no, so an extra Esc
    // cannot lose the invoice.
    h.press(VK_ESCAPE);
    h.press(VK_ESCAPE);
    EXPECT_EQ(h.doc(), d);
    EXPECT_EQ(h.app().top(), static_cast<Screen*>(d));
    // The Classic question about leaving keeps Esc as yes.
    EXPECT_EQ(confirm_answer(Key{.vk = VK_ESCAPE}, true, true), Answer::Yes);
}

TEST(ShopDay, DeletingAMasterWithVouchersIsRefusedOnTheForm)
{
    DocHost h;
    App& app = h.app();
    // One sale uses both the party and the item, so it stands in the way of deleting either.
    quick::Doc sale;
    sale.kind = Kind::Sale;
    sale.party = h.m.p_one;
    sale.date = 20250610;
    sale.rows.push_back({.item = h.m.plain, .qty = 1, .rate = 100});
    quick::save_doc(app.books, sale);
    struct Case {
        const char* id;
        bool item;
    };
    for (const Case& c : {Case{"party", false}, Case{"item", true}}) {
        SCOPED_TRACE(c.id);
        mui::MScreen* form = nullptr;
        if (c.item) {
            mui::open_item_form(app, h.m.plain, "", nullptr);
            h.paint();
            auto* f = dynamic_cast<mui::ItemFormS*>(app.top());
            ASSERT_NE(f, nullptr);
            // remove() only asks; the "Y" typed further down is the answer that attempts the
            // deletion.
            f->remove();
            form = f;
        } else {
            mui::open_party_form(app, h.m.p_one, "", nullptr, 0);
            h.paint();
            auto* f = dynamic_cast<mui::PartyForm*>(app.top());
            ASSERT_NE(f, nullptr);
            f->remove();
            form = f;
        }
        h.paint();
        h.type("Y");
        EXPECT_EQ(app.top(), static_cast<Screen*>(form)); // the form stays
        // The refusal is an ordinary answer, so it belongs in the form's own message. The two
        // checks after it make sure it was not also reported as an error on the status line or in
        // the log.
        EXPECT_NE(form->form.toast.find("cannot be deleted"), std::string::npos) << form->form.toast;
        // rfind from position 0 looks at the start of the text only, so this says that the line
        // does not begin with "Error".
        EXPECT_EQ(app.status_line.text.rfind("Error", 0), std::string::npos) << app.status_line.text;
        EXPECT_EQ(h.t.crash_log().find("ERROR"), std::string::npos) << h.t.crash_log();
        // Takes this form away so that the next case starts from the same screens.
        app.pop();
    }
    // The item's form ran after the party's, and the party's row is still in the table at the end.
    EXPECT_EQ(h.sql("SELECT count(*) FROM ledgers WHERE id=" + std::to_string(h.m.p_one)), "1\n");
}

TEST(ShopDay, ANegativePriceIsRefusedAtTheField)
{
    DocHost h;
    mui::DocForm* d = sale_of_plain(h);
    h.fill("p0", "-120");
    EXPECT_EQ(h.toast(), "A price cannot be negative");
    // The refused text is not kept, so -120 cannot reach the totals or a save.
    EXPECT_EQ(d->form.value("p0"), "");
    h.fill("p0", "120");
    // An accepted price also clears the earlier refusal.
    EXPECT_EQ(h.toast(), "");
    EXPECT_EQ(d->form.value("p0"), "120");
}

TEST(ShopDay, KeysFasterThanARepaintReachTheNewItemRow)
{
    DocHost h;
    mui::DocForm* d = h.open(Kind::Sale);
    h.pick_party(h.m.p_one);
    // This paint is the last one before the burst of keys.
    d->form.focus_key("i0");
    h.paint();
    // No paint between these keys: the pick adds row 1, the next keys reach it.
    raw_type(h, "Plain");
    raw_press(h, VK_RETURN);
    raw_press(h, VK_TAB);
    raw_type(h, "100");
    raw_press(h, VK_TAB);
    raw_type(h, "Widg");
    ASSERT_NE(d->form.focused_field(), nullptr);
    // Enter picks the item, and the second Tab moves from the price to the item of row 1. Were
    // that row added only at the next paint, the Tab would find no "i1" and "Widg" could land in a
    // later field such as the note.
    EXPECT_EQ(d->form.focused_field()->key, "i1");
    EXPECT_EQ(d->form.search, "Widg");
    EXPECT_EQ(d->form.value("note"), "");
}

TEST(ShopDay, TheJobFormsStaffListsHoldTheCompanysUsers)
{
    DocHost h;
    App& app = h.app();
    users::User asha{"Asha", "admin", true, ""};
    users::save_user(app.books.db, "", asha, "secret-1");
    // The same name as the employee below but for its case. The list must show one row for both,
    // as the employee, and not offer the person twice.
    users::User ravi{"ravi kumar", "viewer", true, ""};
    users::save_user(app.books.db, "", ravi, "secret-2");
    quick::Party emp;
    emp.name = "Ravi Kumar";
    emp.employee = true;
    quick::save_party(app.books, emp);
    const mui::ChoiceList rows = mui::staff_choices(app);
    std::vector<std::string> seen;
    for (const mui::Choice& c : rows) seen.push_back(c.text + "|" + c.side);
    EXPECT_EQ(seen, (std::vector<std::string>{"Ravi Kumar|employee", "Asha|user"}));
    // The money form's staff field keeps to the employees, whose ledger it stores.
    EXPECT_EQ(mui::employee_choices(app).size(), 1u);
}

TEST(ShopDay, RolesAreRefusedAtOnce)
{
    // Add More > Party and > Item without the right to make masters.
    // The menu's rows: Party is the ninth, Item the tenth.
    for (const int downs : {8, 9}) {
        SCOPED_TRACE(downs);
        DocHost h;
        App& app = h.app();
        app.company.login_user = "Clerk";
        app.company.login_role = "clerk";
        // Enough to make a sale but without the right to make masters; the assertion below
        // confirms it before the menu is tried.
        app.company.online.perms = {"sales", "payments"};
        ASSERT_FALSE(app.can("manage_masters"));
        mui::add_more_menu(app);
        h.paint();
        // The first row is chosen when the menu opens, so eight steps down reach the ninth row and
        // nine reach the tenth.
        for (int i = 0; i < downs; ++i) h.press(VK_DOWN);
        h.press(VK_RETURN);
        // Neither the form nor the menu is left on the stack. The title is read only when the
        // check fails, when there is a top screen to name.
        EXPECT_TRUE(app.screens.empty()) << app.top()->title();
        EXPECT_EQ(app.status_line.text, app.refusal("manage_masters"));
    }
}

TEST(ShopDay, PaymentLinesNeedThePaymentsRight)
{
    for (const bool may_pay : {false, true}) {
        SCOPED_TRACE(may_pay);
        DocHost h;
        App& app = h.app();
        app.company.login_user = "Clerk";
        app.company.login_role = "clerk";
        app.company.online.perms = {"sales", "enter_vouchers"};
        if (may_pay) app.company.online.perms.insert("payments");
        // Joins the books' own check to the App's role, so the right is enforced while saving and
        // not just on the screens.
        app.books.perm_check = [&app](const std::string& p) { app.require_perm(p); };
        quick::Doc sale;
        sale.kind = Kind::Sale;
        sale.party = h.m.p_one;
        sale.date = 20250610;
        sale.rows.push_back({.item = h.m.plain, .qty = 1, .rate = 1000});
        // 40000 paise is 400.00, paid towards a sale of 1 x 1000.
        sale.payments.push_back({"Cash", 0, "", 40000});
        if (may_pay) {
            EXPECT_NO_THROW(quick::save_doc(app.books, sale));
            // The sale and its payment are two vouchers.
            EXPECT_EQ(h.sql("SELECT count(*) FROM vouchers"), "2\n");
        } else {
            try {
                quick::save_doc(app.books, sale);
                ADD_FAILURE() << "saved";
            } catch (const std::exception& e) {
                // The text must be the same refusal the screens give, not merely some error.
                EXPECT_EQ(std::string(e.what()), app.refusal("payments"));
            }
            // The refused payment takes the sale with it: no invoice is left behind without its
            // payment line.
            EXPECT_EQ(h.sql("SELECT count(*) FROM vouchers"), "0\n");
            // Without a payment line the same role makes the sale.
            sale.payments.clear();
            // Reset in case the failed save had filled them in, so that this goes in as a new sale
            // and not as a change to one that does not exist.
            sale.id = 0;
            sale.number.clear();
            EXPECT_NO_THROW(quick::save_doc(app.books, sale));
            EXPECT_EQ(h.sql("SELECT count(*) FROM vouchers"), "1\n");
        }
    }
}

// Every field holding the same thing has the same bound, whatever its form.
TEST(ShopDay, FieldLengthTable)
{
    namespace L = text_limits;
    struct Case {
        mui::FK kind;
        const char* key;
        std::size_t length;
    };
    // The bound follows from the key and not from the kind alone: "party" and "product" are
    // different kinds with the same limit. Row fields such as "i12", "q4" and "pr3" are known by
    // their letters whatever the row number, and a key without a rule, like "anything", gets the
    // general text limit.
    const Case cases[] = {
        {mui::FK::text, "name", L::name},          {mui::FK::pick, "party", L::name},
        {mui::FK::pick, "i12", L::name},           {mui::FK::pick_or_text, "product", L::name},
        {mui::FK::pick_or_text, "callby", L::name}, {mui::FK::text, "phone", L::phone},
        {mui::FK::text, "email", L::email},        {mui::FK::text, "gstin", L::gstin},
        {mui::FK::text, "address", L::address},    {mui::FK::text, "note", L::note},
        {mui::FK::text, "notes", L::note},         {mui::FK::text, "ref", L::reference},
        {mui::FK::text, "pr3", L::reference},      {mui::FK::text, "hsn", L::hsn},
        {mui::FK::pick_or_text, "unit", L::unit},  {mui::FK::text, "ifsc", L::ifsc},
        {mui::FK::text, "acno", L::account_no},    {mui::FK::number, "q4", L::number},
        {mui::FK::number, "opening", L::number},   {mui::FK::date, "date", L::date},
        {mui::FK::text, "anything", L::text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(mui::make_field(c.kind, c.key).max_len, c.length);
    }
}

TEST(ShopDay, TypedValuesStopAtTheirBound)
{
    DocHost h;
    App& app = h.app();
    mui::open_party_form(app, 0, "", nullptr, 0);
    h.paint();
    auto* f = dynamic_cast<mui::PartyForm*>(app.top());
    ASSERT_NE(f, nullptr);
    f->form.focus_key("name");
    h.paint();
    // 150 letters are typed and the first 100 stay; the rest are dropped one by one and the
    // message says why.
    raw_type(h, std::string(150, 'a'));
    EXPECT_EQ(f->form.value("name"), std::string(text_limits::name, 'a'));
    EXPECT_EQ(f->form.toast, "At most 100 characters here");
    f->form.focus_key("phone");
    h.paint();
    // Far past the bound, so it also shows that a long run of keys does not slip through.
    raw_type(h, std::string(10000, '9'));
    EXPECT_EQ(f->form.value("phone").size(), text_limits::phone);
    // A pasted text is cut to the room left, on a character's edge.
    f->form.focus_key("address");
    h.paint();
    std::string rupees;
    for (int i = 0; i < 300; ++i) rupees += "\xE2\x82\xB9"; // ₹
    // Pasting takes another way in than typing, so its bound is checked separately.
    f->form.paste(rupees);
    // The bound counts characters and not bytes. Each rupee sign is three bytes, so the size is
    // exactly three times the limit, which also shows that no sign was cut in half.
    EXPECT_EQ(text_limits::code_points(f->form.value("address")), text_limits::address);
    EXPECT_EQ(f->form.value("address").size(), 3 * text_limits::address);

    // A number past the amount limit says so and keeps nothing.
    mui::DocForm* d = sale_of_plain(h);
    h.fill("q0", "99999999999999999");
    EXPECT_EQ(h.toast(), amount_limit_message("The quantity"));
    EXPECT_EQ(d->form.value("q0"), "");
    // One above the highest price accepted two lines below, so the pair pins the limit from both
    // sides and shows that the limit itself is allowed.
    h.fill("p0", "10000000000001");
    EXPECT_EQ(h.toast(), amount_limit_message("The price"));
    h.fill("p0", "10000000000000");
    EXPECT_EQ(h.toast(), "");
}

TEST(ShopDay, TheFormsMessageStandsClearOfTheStatusLine)
{
    // The status box takes bottom - 56 to bottom - 18; the message box is 34 high.
    for (const bool shown : {false, true}) {
        const int top = mui::toast_top(700, shown);
        if (shown) {
            // With a height of 700 the status box begins at 644, so the message may start at 610
            // at the latest.
            EXPECT_LE(top + 34, 700 - 56);
        } else {
            // With no status line to avoid, the message drops to 650 and ends at 684.
            EXPECT_EQ(top, 650);
        }
    }
}

TEST(ShopDay, AnOpenerThatFailsLaterSaysSoOnTheWindow)
{
    DocHost h;
    kit::RecordingDesktop desk;
    App& app = h.app();
    mui::share_whatsapp(app, "9000000001", "the message", "");
    // The launch is reported as done straight away; the failure comes later and has to replace
    // this text.
    EXPECT_EQ(app.status_line.text, "WhatsApp opened for +919000000001");
    // The share must have handed the desktop a callback, since calling an empty std::function
    // would throw.
    ASSERT_TRUE(static_cast<bool>(desk.open_failed));
    desk.open_failed(); // as the waiter's thread would
    // The callback only posts to the window, so its effect shows once the event is taken from the
    // queue. The count is a limit in case events keep coming.
    for (int i = 0; i < 20; ++i) {
        plat::Event e = app.window->poll_event();
        if (e.kind == plat::Event::Kind::None) break;
        if (e.kind == plat::Event::Kind::Wake && e.data) {
            // The event carries a bare pointer that whoever takes the event must free; the
            // unique_ptr does so even if the task throws.
            std::unique_ptr<PostedTask> task(static_cast<PostedTask*>(e.data));
            task->run(app);
        }
    }
    EXPECT_EQ(app.status_line.text, "Could not open WhatsApp - the message is copied, paste it in WhatsApp");
    // The message is put on the clipboard once, by the failure and not by the share before it.
    EXPECT_EQ(desk.texts, std::vector<std::string>{"the message"});
}

}

namespace {

// A month's big sale to a long-named party of a long-named item, with a UPI
// payment, on the screens a shop owner looks at, at the two small windows.
TEST(ShopDay, SmallWindowsKeepEveryFigureAndNameWhole)
{
    // Names that must be painted whole on these screens; the check looks for cut figures as well.
    const std::vector<std::string> names = {"Shree Ganesh Traders", "Basmati Rice 5kg", "UPI / Merchant QR",
                                            "Sale (this month)", "Purchase (this month)", "Expenses (this month)",
                                            "You'll Receive"};
    struct Shot {
        const char* id;
        std::function<void(DocHost&, int64_t)> open;
    };
    // Only the invoice view needs the voucher's id; the other screens are opened by section.
    const Shot screens[] = {
        {"home", [](DocHost& h, int64_t) { h.push(mui::open_section(h.app(), "home")); }},
        {"sale-list", [](DocHost& h, int64_t) { h.push(mui::open_section(h.app(), "sale")); }},
        {"invoice-view", [](DocHost& h, int64_t v) { h.open(Kind::Sale, v); }},
        {"settings", [](DocHost& h, int64_t) { h.push(mui::open_section(h.app(), "settings")); }},
    };
    for (const Shot& s : screens)
        for (const bool dark : {false, true})
            for (const auto& [w, ht] : {std::pair{900, 600}, std::pair{1024, 768}}) {
                const std::string name = std::string("small-") + s.id + (dark ? "-dark-" : "-light-") + std::to_string(w);
                SCOPED_TRACE(name);
                // Set before the host is built, and put back after the inner block has destroyed
                // it, so that later tests start in the light set.
                apply_theme("Default", dark);
                {
                    DocHost h(w, ht);
                    App& app = h.app();
                    quick::Party party;
                    party.name = "Shree Ganesh Traders";
                    party.state = app.books.info.state;
                    const int64_t ledger = quick::save_party(app.books, party);
                    quick::Item item;
                    item.name = "Basmati Rice 5kg";
                    const int64_t rice = quick::save_item(app.books, item);
                    quick::Doc sale;
                    sale.kind = Kind::Sale;
                    sale.party = ledger;
                    sale.date = 20250605;
                    // A rate of 12345678.90 gives figures wide enough to strain the narrow window.
                    sale.rows.push_back({.item = rice, .qty = 1, .rate = 12345678.90});
                    // 10000000 paise is a part payment of 100000.00, so the invoice has a balance
                    // pending as well.
                    sale.payments.push_back({"UPI / Merchant QR", h.m.bank_a, "4711", 10000000});
                    const int64_t v = quick::save_doc(app.books, sale);
                    app.section = "home";
                    s.open(h, v);
                    h.paint();
                    // Paints again while noting each text that was shortened, and the next line
                    // keeps those that are figures or listed names.
                    const std::vector<std::string> cuts = test::paint_and_cuts(h, name);
                    EXPECT_EQ(test::cut_figures_and_names(cuts, names), std::vector<std::string>{});
                }
                apply_theme("Default", false);
            }
}

}
