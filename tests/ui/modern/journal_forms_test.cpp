// The Modern transfer and journal forms in process: which form a voucher opens
// in, the staff-account journal of a transfer, the unequal journal, a Contra
// turned Journal whose save fails, vouchers that only Classic may alter, the
// view-mode save keys and a missing voucher type.
#include <gtest/gtest.h>

#include "core/db.h"
#include "core/voucher_io.h"
#include "quick/extras.h"
#include "tests/kit/vouchers.h"
#include "tests/ui/modern/modern_host.h"
#include "ui/modern/entry/journal_form.h"
#include "ui/modern/framework/shared.h"
#include "ui/modern/home/sections.h"

namespace {

// Each test, or each table row, builds its own Shop: a hosted Modern app with five ledgers, so a
// count over the whole voucher table sees just that case's entries. Tests open a form through
// open_journal or a function key, fill it with set(), press keys, then read the toast, the status
// line and the stored voucher. The member b refers into host, so host has to be declared first.
struct Shop {
    test::ModernHost host;
    ::Books& b = host.app().books;
    int64_t cash = 0, bank = 0, staff = 0, rent = 0, ravi = 0;

    Shop()
    {
        cash = b.ledger_by_name("Cash")->id;
        bank = ledger("Bank A", "Bank Accounts");
        staff = ledger("Shop Boy", "Loans & Advances (Asset)");
        // This mark sets Shop Boy apart from an ordinary loan ledger: the transfer list below
        // offers it beside Cash and Bank A, and a transfer to it is stored as a Journal.
        quick::set_staff_account(b, staff, true);
        rent = ledger("Rent", "Indirect Expenses");
        // The one ledger kept bill by bill, needed by the cases that compare an on-account line
        // with a named bill.
        ravi = ledger("Ravi", "Sundry Debtors", true);
    }
    int64_t ledger(const std::string& name, const std::string& group, bool billwise = false)
    {
        Ledger l;
        l.name = name;
        l.grp = b.group_by_name(group)->id;
        l.billwise = billwise;
        return b.save_ledger(l);
    }
    // Stores a voucher directly, without a form, always dated 5 June 2025. Amounts are in paise,
    // debit positive and credit negative, and the lines of each call sum to zero.
    int64_t save(const std::string& type, std::vector<Entry> entries, const std::string& ref = "")
    {
        Voucher v = kit::voucher(b, type, 20250605, std::move(entries));
        v.ref_no = ref;
        return save_voucher(b, v);
    }
    App& app() { return host.app(); }
    mui::MScreen* top() { return dynamic_cast<mui::MScreen*>(app().top()); }
    // Writes straight into the field instead of typing and picking from a list, so a ledger field
    // needs its id as well as its text. Leaving the id out resets it to 0. The ASSERT leaves only
    // this helper when a key is unknown; the calling test runs on.
    void set(const std::string& key, const std::string& value, int64_t id = 0)
    {
        mui::Field* f = top()->form.find(key);
        ASSERT_NE(f, nullptr) << key;
        f->value = value;
        f->id = id;
    }
    int64_t count(const std::string& sql) { return b.db.scalar_int(sql); }
};

TEST(TransferForm, NewEntriesAndTheirLists)
{
    Shop t;
    t.app().section = "home";
    t.host.push(mui::open_section(t.app(), "home"));
    t.host.press(VK_F4);
    auto* tr = dynamic_cast<mui::TransferForm*>(t.app().top());
    ASSERT_NE(tr, nullptr);
    EXPECT_EQ(tr->title(), "Transfer - New");
    EXPECT_EQ(tr->form.focused, tr->form.index_of("from"));
    std::vector<std::string> names;
    for (const mui::Choice& c : tr->ledger_choices()) names.push_back(c.text);
    // The whole list is compared, order included, so Rent and Ravi turning up in a transfer would
    // fail here.
    EXPECT_EQ(names, (std::vector<std::string>{"Cash", "Bank A", "Shop Boy"}));
    // Back to the home screen, so that F7 is pressed there and not inside the transfer form.
    t.app().pop();

    t.host.press(VK_F7);
    auto* jr = dynamic_cast<mui::TransferForm*>(t.app().top());
    ASSERT_NE(jr, nullptr);
    EXPECT_EQ(jr->title(), "Journal - New");
    bool rent = false;
    for (const mui::Choice& c : jr->ledger_choices())
        if (c.text == "Rent") rent = c.side == "Indirect Expenses";
    EXPECT_TRUE(rent);
}

TEST(TransferForm, SavesAndRefuses)
{
    // An empty type marks a row that must be refused; its message is then looked for in the toast
    // and its narration is not used.
    struct Row {
        const char* id;
        bool contra;
        const char* from;
        const char* to;
        const char* amount;
        const char* note;
        const char* message; // toast, or the status of a save
        const char* type;    // the saved voucher's type
        const char* narration;
    };
    // Rows 1 and 2 ask for a transfer, yet the staff account makes the saved type Journal. With no
    // note a narration is generated; a note replaces it and loses its outer spaces. Row 3 stays a
    // Contra with an empty narration, and its 250.5 is stored as 25050 paise.
    const std::vector<Row> rows = {
        {"1 bank to staff", true, "Bank A", "Shop Boy", "1000", "", "Transfer saved: Bank A to Shop Boy", "Journal",
         "Transfer Bank A to Shop Boy (Tamso Modern: staff account)"},
        {"2 with a note", true, "Bank A", "Shop Boy", "1000", " float ", "Transfer saved: Bank A to Shop Boy",
         "Journal", "float"},
        {"3 cash to bank", true, "Cash", "Bank A", "250.5", "", "Transfer saved: Cash to Bank A", "Contra", ""},
        {"4 journal", false, "Ravi", "Rent", "10", "", "Journal saved: Ravi to Rent", "Journal", ""},
        {"5 no from", true, "", "Bank A", "10", "", "Pick where the money goes from", "", ""},
        {"6 no to", false, "Cash", "", "10", "", "Pick the ledger it goes to (debit)", "", ""},
        {"7 same", true, "Cash", "Cash", "10", "", "From and To are the same account", "", ""},
        {"8 no amount", true, "Cash", "Bank A", "0", "", "Enter the amount", "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        Shop t;
        App& app = t.app();
        mui::open_journal(app, r.contra, 0);
        // An empty name gives id 0, the state of a ledger field where nothing was picked.
        auto id_of = [&](const char* name) { return *name ? t.b.ledger_by_name(name)->id : 0; };
        t.set("from", r.from, id_of(r.from));
        t.set("to", r.to, id_of(r.to));
        t.set("amount", r.amount);
        t.set("note", r.note);
        t.host.press('S', false, true);
        // A refusal leaves the form on top with its toast and must not have written a voucher.
        // After a save the message is on the app's status line instead.
        if (*r.type == 0) {
            EXPECT_EQ(t.top()->form.toast, r.message);
            EXPECT_EQ(t.count("SELECT COUNT(*) FROM vouchers"), 0);
            continue;
        }
        EXPECT_EQ(app.status_line.text, r.message);
        // No filter is needed: the Shop is new for this row, so the one voucher in it is the one
        // just saved.
        Stmt q(t.b.db, "SELECT t.name, v.narration, v.id FROM vouchers v JOIN vtypes t ON t.id=v.vtype");
        ASSERT_TRUE(q.step());
        EXPECT_EQ(q.column_text(0), r.type);
        EXPECT_EQ(q.column_text(1), r.narration);
        const Voucher v = load_voucher(t.b, q.column_int(2));
        ASSERT_EQ(v.entries.size(), 2u);
        // The debit line comes first. For row 4, Ravi to Rent with 10, that means Rent with +1000
        // paise and then Ravi.
        EXPECT_EQ(v.entries[0].ledger, id_of(r.to));
        EXPECT_EQ(v.entries[0].amount, mui::text_to_paise(r.amount));
        EXPECT_EQ(v.entries[1].ledger, id_of(r.from));
    }
}

TEST(TransferForm, AContraTurnedJournalIsOneStep)
{
    Shop t;
    App& app = t.app();
    // Cash is debited and the bank credited with 50000 paise, which the form must read back as
    // from Bank A, to Cash, amount 500.
    const int64_t contra = t.save("Contra", {kit::line_of(t.cash, 50000), kit::line_of(t.bank, -50000)});
    mui::open_journal(app, true, contra);
    auto* tr = dynamic_cast<mui::TransferForm*>(app.top());
    ASSERT_NE(tr, nullptr);
    EXPECT_TRUE(tr->form.view_mode);
    EXPECT_EQ(tr->form.value("from"), "Bank A");
    EXPECT_EQ(tr->form.value("to"), "Cash");
    EXPECT_EQ(tr->form.value("amount"), "500");
    // The key e leaves view mode; until then a save is not carried out.
    t.host.type("e");
    t.set("to", "Shop Boy", t.staff);
    // A date before the books begin makes the new Journal fail: the Contra stays.
    t.set("date", "01-01-2020");
    t.host.press('S', false, true);
    EXPECT_NE(tr->form.toast.find("before books beginning"), std::string::npos) << tr->form.toast;
    EXPECT_EQ(app.top(), tr);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE t.name='Contra'"), 1);
    // The count alone would miss a Contra that was kept but altered, so its first line is checked
    // to be Cash still.
    EXPECT_EQ(load_voucher(t.b, contra).entries[0].ledger, t.cash);

    // The same open form is saved again with a good date, which shows that the failed attempt left
    // it usable.
    t.set("date", "06-06-2025");
    t.host.press('S', false, true);
    EXPECT_EQ(app.status_line.text, "Transfer saved: Bank A to Shop Boy");
    // Both counts matter: a Contra left beside the new Journal would book the transfer twice.
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE t.name='Contra'"), 0);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE t.name='Journal'"), 1);
}

TEST(JournalForm, RowsTotalsAndUnequalSides)
{
    Shop t;
    App& app = t.app();
    // Three lines do not fit a from and to pair, so this voucher is expected to open in
    // JournalForm and not in TransferForm.
    const int64_t j = t.save("Journal", {kit::line_of(t.rent, 100000), kit::line_of(t.cash, -60000),
                                         kit::line_of(t.bank, -40000)});
    mui::open_journal(app, false, j);
    auto* jf = dynamic_cast<mui::JournalForm*>(app.top());
    ASSERT_NE(jf, nullptr);
    EXPECT_EQ(jf->title(), "Journal");
    // Rows 0 to 2 hold the saved lines and row 3 is an empty one for adding another.
    EXPECT_EQ(jf->rows, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(jf->form.value("dr0"), "1000");
    EXPECT_EQ(jf->form.value("cr1"), "600");
    EXPECT_EQ(jf->form.value("l3"), "");
    EXPECT_EQ(jf->column_total("dr"), 100000);
    EXPECT_EQ(jf->column_total("cr"), 100000);

    // Ctrl+S while only viewed rewrites nothing.
    t.set("note", "changed");
    t.host.press('S', false, true);
    EXPECT_EQ(app.top(), jf);
    EXPECT_EQ(load_voucher(t.b, j).narration, "");
    t.set("note", "");

    t.host.type("e");
    // The credits now come to 500 + 400 = 900 against a debit of 1000. The 5 typed in row 3 would
    // make the debit 1005 if a row without a ledger counted.
    t.set("cr1", "500");
    t.set("cr2", "400");
    t.set("dr3", "5"); // no ledger: counts in neither total
    t.host.press('S', false, true);
    EXPECT_EQ(jf->form.toast, "Debit 1,000.00 and Credit 900.00 are not equal");
    EXPECT_EQ(load_voucher(t.b, j).entries[1].amount, -60000);

    // Row 2 now has zero on both sides, leaving 1000 against 600.
    t.set("cr1", "600");
    t.set("cr2", "0");
    t.set("dr2", "0");
    t.host.press('S', false, true);
    EXPECT_EQ(jf->form.toast, "Debit 1,000.00 and Credit 600.00 are not equal");
    // With 600 on each side the save passes. Row 2 has no amount and row 3 no ledger, so neither
    // is stored and two entries remain.
    t.set("dr0", "600");
    t.host.press('S', false, true);
    EXPECT_EQ(app.status_line.text, "Journal saved");
    EXPECT_EQ(load_voucher(t.b, j).entries.size(), 2u);
}

TEST(JournalForm, VouchersCarryingMoreOpenOnlyToView)
{
    struct Row {
        const char* id;
        std::function<int64_t(Shop&)> make;
        bool locked;
    };
    // Cases 2 and 3 use the same bill-wise ledger: only the named bill locks the voucher. Cases 1
    // and 4 differ only in the reference, and case 5 repeats that with three lines.
    const std::vector<Row> rows = {
        {"1 plain two lines", [](Shop& s) { return s.save("Journal", {kit::line_of(s.rent, 100), kit::line_of(s.cash, -100)}); }, false},
        {"2 bill-wise on account", [](Shop& s) { return s.save("Journal", {kit::line_of(s.ravi, 100), kit::line_of(s.cash, -100)}); }, false},
        {"3 a named bill", [](Shop& s) {
             return s.save("Journal", {kit::line_of(s.ravi, 100, {kit::bill("New Ref", "B-1", 100)}), kit::line_of(s.cash, -100)});
         }, true},
        {"4 a reference", [](Shop& s) { return s.save("Journal", {kit::line_of(s.rent, 100), kit::line_of(s.cash, -100)}, "R-9"); }, true},
        {"5 three lines with a reference", [](Shop& s) {
             return s.save("Journal", {kit::line_of(s.rent, 100), kit::line_of(s.cash, -50), kit::line_of(s.bank, -50)}, "R-9");
         }, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        Shop t;
        App& app = t.app();
        const int64_t id = r.make(t);
        mui::open_journal(app, false, id);
        mui::MScreen* s = t.top();
        ASSERT_NE(s, nullptr);
        t.host.type("e");
        // For a locked voucher the key e must leave view mode on and explain why in the toast; for
        // the others it opens the fields and shows no toast.
        EXPECT_EQ(s->form.view_mode, r.locked);
        EXPECT_EQ(s->form.toast, r.locked ? mui::kClassicOnly : "");
        // Saving is refused while locked, and works for the others.
        t.host.press('S', false, true);
        // A successful save closes the form, so the form still being on top means the save was
        // refused.
        EXPECT_EQ(app.top() == s, r.locked);
    }
}

TEST(TransferForm, AMissingVoucherTypeIsNamed)
{
    for (const char* type : {"Contra", "Journal"}) {
        SCOPED_TRACE(type);
        Shop t;
        // Renaming the type keeps its row in the table while a lookup by its usual name finds
        // nothing. The types are then reloaded so that the books see the new name.
        sql_exec(t.b.db, std::string("UPDATE vtypes SET name='Old ") + type + "' WHERE name='" + type + "'");
        t.b.reload_vtypes();
        const bool contra = std::string(type) == "Contra";
        // The same Cash to Bank A entry needs Contra when opened as a transfer and Journal
        // otherwise, so the flag decides which missing name is reported.
        mui::open_journal(t.app(), contra, 0);
        t.set("from", "Cash", t.cash);
        t.set("to", "Bank A", t.bank);
        t.set("amount", "5");
        t.host.press('S', false, true);
        EXPECT_EQ(t.top()->form.toast, std::string("Voucher type ") + type + " is missing");
    }
}

TEST(TransferForm, DeleteNeedsTheRight)
{
    Shop t;
    App& app = t.app();
    const int64_t id = t.save("Contra", {kit::line_of(t.cash, 100), kit::line_of(t.bank, -100)});
    app.company.login_user = "Clerk";
    app.company.login_role = "clerk";
    // This clerk may do something, but holds no right to delete.
    app.company.online.perms = {"payments"};
    mui::open_journal(app, true, id);
    auto* tr = dynamic_cast<mui::TransferForm*>(app.top());
    tr->ask_delete();
    EXPECT_EQ(app.status_line.text, "Your role cannot delete entries");
    EXPECT_EQ(app.top(), tr);
    // The right is added while the form stays open, so the second ask_delete must look at the
    // rights anew and not remember the earlier refusal.
    app.company.online.perms.insert("delete_vouchers");
    tr->ask_delete();
    // Asking only puts a question on top; the voucher is deleted once y answers it.
    EXPECT_EQ(app.top()->title(), "Delete this entry?");
    t.host.type("y");
    EXPECT_EQ(app.status_line.text, "Deleted");
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM vouchers"), 0);
}

}
