// Saving a ledger: the checks in their order, the tidying written back to the record,
// renaming carried into voucher types, opening bills and the history row.
#include "core/bills.h"
#include "core/gstin.h"
#include "tests/kit/company.h"

#include <gtest/gtest.h>

namespace {

// Checks what save_ledger refuses, what it tidies and what it carries into other tables.
// save_error() turns the outcome into text, with an empty string for success, and takes the ledger
// by value, so what the save tidies is not seen by the caller. Tests that need the tidied record
// or its new id call b.save_ledger directly. The GSTIN check digit is tested on its own first,
// since a ledger save relies on it.
std::string save_error(Books& b, Ledger l, const std::vector<BillAlloc>* bills = nullptr)
{
    try {
        b.save_ledger(l, bills);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(Gstin, CheckDigit)
{
    struct Row {
        const char* gstin;
        bool ok;
    };
    // The second and third rows differ in the last character alone: 0 is the right check digit
    // there and 5 is not. Length must be exactly 15, and lower case fails here because raising the
    // case is left to save_ledger.
    const std::vector<Row> rows = {
        {"27AAPFU0939F1ZV", true}, {"08ABCDE1234F1Z0", true}, {"08ABCDE1234F1Z5", false},
        {"27AAPFU0939F1Z", false}, {"27aapfu0939f1zv", false}, {"27AAPFU0939F1ZV1", false},
        {"", false},               {"27AAPFU0939F1-V", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.gstin);
        EXPECT_EQ(gstin_check_ok(r.gstin), r.ok);
    }
}

TEST(SaveLedger, RefusalsComeBeforeAnyWrite)
{
    kit::Company co;
    Books& b = co.books();
    const int64_t debtors = b.group_by_name("Sundry Debtors")->id;
    co.ledger("Cash Register", "Cash-in-Hand");
    const size_t count = b.ledgers.size();
    struct Row {
        const char* id;
        Ledger ledger;
        const char* message;
    };
    // Row 1 also lacks a group, yet the blank name is reported, so the name is checked first.
    // Names and aliases are compared trimmed and without regard to case, and the message quotes
    // the trimmed text as typed. A group of 0 and an unknown id get the same answer.
    const std::vector<Row> rows = {
        {"1", {.name = "  "}, "Name cannot be blank"},
        {"2", {.name = " cash ", .grp = debtors}, "Name 'cash' already exists"},
        {"3", {.name = "Ram", .alias = "cash register", .grp = debtors},
         "Alias 'cash register' is already used by ledger 'Cash Register'"},
        {"4", {.name = "Ram", .grp = 0}, "Select a group (Under)"},
        {"5", {.name = "Ram", .grp = 999999}, "Select a group (Under)"},
        {"6", {.name = "Ram", .grp = debtors, .gstin = "27AAPFU0939F1Z"},
         "GSTIN '27AAPFU0939F1Z' is invalid (check digit mismatch)"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(save_error(b, r.ledger), r.message);
    }
    // An alias naming another ledger is refused the other way round too.
    co.exec("UPDATE ledgers SET alias='CR' WHERE name='Cash Register'");
    EXPECT_EQ(save_error(b, {.name = "cr", .grp = debtors}), "Name 'cr' is already the alias of ledger 'Cash Register'");
    std::vector<BillAlloc> bills{{.name = "B1", .amount = 500}};
    EXPECT_EQ(save_error(b, {.name = "Ram", .grp = debtors, .opening = 700, .billwise = true}, &bills),
              "Opening bill-wise allocations (5.00) must equal opening balance (7.00)");
    // Openings and their bills are capped so that every sum of them fits: two of 9e17 paise are refused.
    const std::vector<BillAlloc> huge{{.name = "B1", .amount = 900000000000000000LL},
                                      {.name = "B2", .amount = 900000000000000000LL}};
    // The bills add up to the opening, 1.8e18 paise, so the equality rule is met and the cap is
    // what refuses. That sum still fits in 64 bits; the cap in the message is 1e15 paise.
    EXPECT_EQ(save_error(b, {.name = "Ram", .grp = debtors, .opening = 1800000000000000000LL, .billwise = true}, &huge),
              "Opening balance of Ram cannot exceed 1,00,00,00,00,00,000.00");
    // The cap holds for credits too: one paisa beyond it on the negative side is refused.
    EXPECT_EQ(save_error(b, {.name = "Ram", .grp = debtors, .opening = -amount_limit - 1}),
              "Opening balance of Ram cannot exceed 1,00,00,00,00,00,000.00");
    // The opening is 0 and the bills do not match it, but the message is about their total, so the
    // cap on bills comes before the equality check.
    EXPECT_EQ(save_error(b, {.name = "Ram", .grp = debtors, .opening = 0, .billwise = true}, &huge),
              "Opening bills may add up to at most 1,00,00,00,00,00,000.00 (debits and credits together)");
    // The net is max_opening_bills - 1 and equals the opening. Sizes are added without sign,
    // though, which gives max_opening_bills + 1, one paisa too much.
    const std::vector<BillAlloc> edge{{.name = "B1", .amount = max_opening_bills},
                                      {.name = "B2", .amount = -1}};
    EXPECT_EQ(save_error(b, {.name = "Ram", .grp = debtors, .opening = max_opening_bills - 1, .billwise = true}, &edge),
              "Opening bills may add up to at most 1,00,00,00,00,00,000.00 (debits and credits together)");
    EXPECT_EQ(b.ledgers.size(), count);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM ledgers"), static_cast<int64_t>(count));

    // Refused by the role: nothing is written either.
    b.perm_check = [](const std::string& p) {
        if (p == "manage_masters") throw std::runtime_error("Your role (Viewer) cannot manage masters in this company");
    };
    // This record has a good name and group, so the role is the one thing that can refuse it.
    EXPECT_EQ(save_error(b, {.name = "Ram", .grp = debtors}), "Your role (Viewer) cannot manage masters in this company");
}

TEST(SaveLedger, TidiesWritesAndRenames)
{
    kit::Company co;
    Books& b = co.books();
    const int64_t debtors = b.group_by_name("Sundry Debtors")->id;

    Ledger ram{.name = "  Ram Stores ", .alias = " RS ", .grp = debtors, .gstin = " 27aapfu0939f1zv "};
    const int64_t id = b.save_ledger(ram);
    EXPECT_EQ(ram.id, id);
    EXPECT_EQ(ram.name, "Ram Stores");
    EXPECT_EQ(ram.alias, "RS");
    EXPECT_EQ(ram.gstin, "27AAPFU0939F1ZV");
    // The alias finds the ledger as well as the name does, in any case.
    EXPECT_EQ(b.ledger_by_name("rs")->id, id);
    EXPECT_EQ(co.text("SELECT action||'|'||name||'|'||info FROM history ORDER BY id DESC"), "Created|Ram Stores|");

    // A Consumer's GSTIN is emptied instead of checked; otherwise this text would fail the check
    // digit.
    Ledger consumer{.name = "Walk-in", .grp = debtors, .gstin = "not checked", .reg_type = "Consumer"};
    b.save_ledger(consumer);
    EXPECT_EQ(b.ledger_by_name("Walk-in")->gstin, "");

    // A reserved ledger without a group can be altered.
    Ledger pl = *b.ledger_by_name("Profit & Loss A/c");
    pl.alias = "P&L";
    EXPECT_EQ(save_error(b, pl), "");

    // Renaming, even in case only, is carried into the voucher types' tax ledgers.
    co.exec("UPDATE vtypes SET tax_cgst='cgst', tax_round='Round Off' WHERE name='Sales'");
    Ledger cgst = *b.ledger_by_name("CGST");
    cgst.name = "CGST Output";
    b.save_ledger(cgst);
    // The type held 'cgst' in lower case, so the old name is matched without regard to case and
    // replaced by the new spelling.
    EXPECT_EQ(b.vtype_by_name("Sales")->tax_cgst, "CGST Output");
    EXPECT_EQ(co.text("SELECT action||'|'||info FROM history ORDER BY id DESC"), "Altered|renamed from CGST");
    Ledger round = *b.ledger_by_name("Round Off");
    round.name = "ROUND OFF";
    b.save_ledger(round);
    EXPECT_EQ(b.vtype_by_name("Sales")->tax_round, "ROUND OFF");

    // Opening bills replace the old ones, each as a new reference on the books-from date.
    Ledger party{.name = "Shyam", .grp = debtors, .opening = 1000, .billwise = true};
    std::vector<BillAlloc> bills{{.kind = "Agst Ref", .name = "B1", .due = 20260501, .amount = 600},
                                 {.kind = "New Ref", .name = "B2", .amount = 400}};
    const int64_t shyam = b.save_ledger(party, &bills);
    // With B2 gone the opening must drop from 1000 to 600 as well, or the save is refused. party
    // got its id from the first save, so this one alters the same ledger.
    bills.pop_back();
    party.opening = 600;
    b.save_ledger(party, &bills);
    EXPECT_EQ(co.text("SELECT group_concat(kind||'|'||name||'|'||date||'|'||due||'|'||amount, ';') FROM bills "
                      "WHERE ledger=" + std::to_string(shyam)),
              "New Ref|B1|20260401|20260501|600");
    // Quiet batches write no history of their own.
    const int64_t rows = co.scalar("SELECT COUNT(*) FROM history");
    b.quiet = true;
    Ledger quiet{.name = "Quiet One", .grp = debtors};
    b.save_ledger(quiet);
    b.quiet = false;
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM history"), rows);
}

}
