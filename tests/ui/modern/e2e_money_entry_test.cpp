// The real program in the Modern mode entering money and an expense from the
// keyboard: a Payment-In set against two sales with the rest kept as an advance,
// and an expense with GST paid from the bank; the books are read with sqlite3.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/books.h"
#include "core/save_masters.h"
#include "quick/doc_save.h"
#include "quick/documents.h"
#include "quick/open_bills.h"
#include "tests/kit/classic_program.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/app_kit.h"
#include "ui/modern/entry/money_form.h"
#include "ui/modern/lists/open_txn.h"

namespace {

// The books are prepared in the constructor through a Books that closes when it ends, so the
// program later opens the file on its own. dir must stay declared before program, whose
// initialiser uses its path.
struct MoneyProgram {
    kit::TempDir dir;
    kit::ProgramFolder program{dir.path()};
    std::string db;

    // Test Traders of Rajasthan with the GST ledgers, Bank A and P One, who owes
    // Sale 1 of 600.00 and Sale 2 of 300.00 of the item Plain.
    MoneyProgram()
    {
        db = kit::create_test_traders(program, "Rajasthan", true);
        Books b;
        b.open(db);
        b.ensure_tax_ledgers();
        Item it;
        it.name = "Plain";
        if (const Unit* u = b.unit_by_symbol("Nos")) it.unit = u->id;
        const int64_t plain = save_item(b, it);
        Ledger p;
        p.name = "P One";
        p.grp = b.group_by_name("Sundry Debtors")->id;
        p.state = "Rajasthan";
        p.reg_type = "Unregistered";
        // Keeps the party's balance bill by bill, which lets a payment be set against Sale-1 and
        // Sale-2 separately.
        p.billwise = true;
        const int64_t p_one = b.save_ledger(p);
        Ledger bank;
        bank.name = "Bank A";
        bank.grp = b.group_by_name("Bank Accounts")->id;
        b.save_ledger(bank);
        // Plain is given no GST rate, so the bills are exactly 600.00 and 300.00. The numbers 1
        // and 2 become the bill names Sale-1 and Sale-2 that the tests look for.
        for (auto [number, rupees] : {std::pair{"1", 600.0}, std::pair{"2", 300.0}}) {
            quick::Doc d;
            d.kind = quick::Kind::Sale;
            d.party = p_one;
            d.date = 20260501;
            d.number = number;
            d.rows = {{.item = plain, .qty = 1, .rate = rupees}};
            quick::save_doc(b, d);
        }
        program.write_settings("Mode=Modern\r\n");
        // The fixed day falls after both sales, so they are already owed when the payment is
        // entered.
        program.set_today("2026-05-15 10:00:00");
    }

    // The query is placed inside double quotes for the shell, so it may use single quotes but not
    // double ones. Columns come back separated by "|", and each row ends in a newline.
    std::string sql(const std::string& query) const
    {
        std::string out;
        kit::run_tool("sqlite3 '" + db + "' \"" + query + "\"", &out);
        return out;
    }
    // The status text is written when a script presses Ctrl+F11, which is why the scripts here end
    // with it.
    std::string status() const { return kit::read_file(dir.file("test-status.txt")); }
};

TEST(ModernMoneyProgram, APaymentInAgainstTwoSalesKeepsTheRestAsAnAdvance)
{
    MoneyProgram m;
    // Of the 1000 typed, 600 goes to Sale-1 and 300 to Sale-2, which leaves 100 as the advance.
    const kit::ProgramRun run = m.program.play_with_hooks(
        "test{ENTER}{WAIT}{WAIT}{F6}{WAIT}P One{ENTER}{WAIT}1000{ENTER}{WAIT}{ENTER}{WAIT}"
        "{ENTER}{WAIT}{ENTER}{WAIT}Cash{ENTER}{WAIT}^s{WAIT}^{F11}",
        60000);
    ASSERT_TRUE(run.done) << run.done_text;
    EXPECT_EQ(run.done_text.find("click not found"), std::string::npos) << run.done_text;
    EXPECT_FALSE(std::filesystem::exists(m.dir.file("crash.log"))) << kit::read_file(m.dir.file("crash.log"));
    EXPECT_EQ(m.status(), "Payment-In of \xE2\x82\xB9 1,000.00 saved");

    // The two sales are vouchers too, so the receipt is picked out by the base of its type.
    const std::string id = m.sql("SELECT v.id FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE t.base='Receipt'");
    ASSERT_FALSE(id.empty());
    // Cuts the newline sqlite3 prints after the row, so the id can be joined into further queries.
    // The number below keeps its newline, which is removed where the advance's name is built.
    const std::string vid = id.substr(0, id.find('\n'));
    const std::string number = m.sql("SELECT number FROM vouchers WHERE id=" + vid);
    // Amounts are in paise, with debits positive and credits negative: the party is credited and
    // Cash debited by 1,000.00.
    EXPECT_EQ(m.sql("SELECT l.name, e.amount FROM entries e JOIN ledgers l ON l.id=e.ledger WHERE e.voucher=" + vid +
                    " ORDER BY e.id"),
              "P One|-100000\nCash|100000\n");
    // Credits are negative, so ascending order puts the largest first. The three add up to
    // -100000, the party's whole entry.
    EXPECT_EQ(m.sql("SELECT kind, name, amount FROM bills WHERE voucher=" + vid + " ORDER BY amount"),
              "Agst Ref|Sale-1|-60000\nAgst Ref|Sale-2|-30000\nAdvance|Adv-" + number.substr(0, number.size() - 1) +
                  "|-10000\n");
    EXPECT_EQ(m.sql("SELECT v FROM meta WHERE k='qmoney." + vid + "'"), "in|invoice|0|Cash|\n");
    // The brackets tell an empty value from a missing row: the first prints "[]", the second
    // nothing at all.
    EXPECT_EQ(m.sql("SELECT '[' || v || ']' FROM meta WHERE k='qby." + vid + "'"), "[]\n");

    // Opened again from the list it is only viewed, and Ctrl+S writes nothing.
    kit::OffscreenApp host;
    // A second app inside the test opens the same file after the program has finished, with the
    // mode, company flag and day set by hand because no start-up runs here.
    App& app = host.app();
    app.settings.classic = false;
    app.books.open(m.db);
    app.company_open = true;
    app.books.today = 20260515;
    const std::vector<quick::Txn> rows = quick::txn_list(app.books, 20260401, 20270331, "Receipt", 0);
    ASSERT_EQ(rows.size(), 1u);
    mui::open_txn(app, rows[0]);
    host.paint();
    // The cast gives null if the list opened some other kind of screen, so the assertion also
    // checks which form was chosen.
    auto* f = dynamic_cast<mui::MoneyForm*>(app.top());
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->form.view_mode);
    EXPECT_FALSE(f->classic_only);
    EXPECT_EQ(f->form.value("ptype"), "Against invoices");
    EXPECT_EQ(f->form.value("al_Sale-1"), "600");
    EXPECT_EQ(f->form.value("al_Sale-2"), "300");
    // The dump is the whole database as text, so a change to any table would show in the
    // comparison after Ctrl+S. The form must also still be on top, not closed as after a save.
    const std::string before = m.sql(".dump");
    Key ctrl_s;
    ctrl_s.vk = 'S';
    ctrl_s.ctrl = true;
    app.dispatch_key(ctrl_s);
    EXPECT_EQ(app.top(), f);
    EXPECT_EQ(m.sql(".dump"), before);
}

// A double click on a bill's row takes the bill once: the payment is that
// bill's pending amount, set against it.
TEST(ModernMoneyProgram, ADoubleClickOnABillTakesItOnce)
{
    MoneyProgram m;
    const kit::ProgramRun run = m.program.play_with_hooks(
        "test{ENTER}{WAIT}{WAIT}{F6}{WAIT}P One{ENTER}{WAIT}{DCLICK bill Sale-2}{WAIT}^s{WAIT}^{F11}", 60000);
    ASSERT_TRUE(run.done) << run.done_text;
    EXPECT_EQ(run.done_text.find("click not found"), std::string::npos) << run.done_text;
    EXPECT_EQ(m.status(), "Payment-In of \xE2\x82\xB9 300.00 saved");
    // A single row proves the bill was taken once: a second taking or a leftover would change the
    // amount or add an Agst Ref or Advance row.
    EXPECT_EQ(m.sql("SELECT b.kind, b.name, b.amount FROM bills b JOIN vouchers v ON v.id=b.voucher JOIN vtypes t "
                    "ON t.id=v.vtype WHERE t.base='Receipt'"),
              "Agst Ref|Sale-2|-30000\n");
}

// 18 % of 1,000.00 is 180.00, shown as ITC and split into 90.00 CGST and 90.00 SGST.
TEST(ModernMoneyProgram, AnExpenseWithGstPaidFromTheBank)
{
    MoneyProgram m;
    const kit::ProgramRun run = m.program.play_with_hooks(
        "test{ENTER}{WAIT}{WAIT}^6{WAIT}{CLICK + Add Expense}{WAIT}"
        "Electricity{ENTER}{WAIT}{ENTER}{WAIT}{ENTER}{WAIT}1000{ENTER}{WAIT}18{ENTER}{WAIT}{ENTER}{WAIT}"
        "Bank A{ENTER}{WAIT}^s{WAIT}^{F11}",
        60000);
    ASSERT_TRUE(run.done) << run.done_text;
    EXPECT_EQ(run.done_text.find("click not found"), std::string::npos) << run.done_text;
    EXPECT_FALSE(std::filesystem::exists(m.dir.file("crash.log"))) << kit::read_file(m.dir.file("crash.log"));
    EXPECT_EQ(m.status(), "Expense of \xE2\x82\xB9 1,180.00 saved - ITC \xE2\x82\xB9 180.00");

    // The expense is stored under a type based on Purchase, the only such voucher in these books.
    const std::string id = m.sql("SELECT v.id FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE t.base='Purchase'");
    ASSERT_FALSE(id.empty());
    const std::string vid = id.substr(0, id.find('\n'));
    // Sorted by ledger name, so the expectation does not depend on the order in which entries were
    // written. The four amounts add up to zero: the bank's -118000 against 100000 and twice 9000.
    EXPECT_EQ(m.sql("SELECT l.name, e.amount FROM entries e JOIN ledgers l ON l.id=e.ledger WHERE e.voucher=" + vid +
                    " ORDER BY l.name"),
              "Bank A|-118000\nCGST|9000\nElectricity|100000\nSGST|9000\n");
    EXPECT_EQ(m.sql("SELECT v FROM meta WHERE k='qexp." + vid + "'"), "0|18|1|0|100000|0\n");
}

}
