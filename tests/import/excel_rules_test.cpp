// The Excel import's readers and column rules on sheets given as rows of cell texts:
// the heading search, numbers with units, the ledger and stock-item columns with their
// errors and warnings. No workbook file is needed here; the screens' tests read real ones.
#include <gtest/gtest.h>

#include "core/books.h"
#include "import/excel/plan.h"
#include "tests/kit/company.h"
#include "util/money.h"
#include "tests/kit/run_tool.h"

#include <stdexcept>

using import_xl::Plan;
using import_xl::PlanRow;
using import_xl::SheetRows;

namespace {

// A sheet of one heading row and one data row.
SheetRows sheet(std::vector<std::string> headings, std::vector<std::string> row)
{
    // The headings become sheet row 1 and the data row 2. The rules get plain cell texts, just as
    // the larger sheets below give them.
    return {std::move(headings), std::move(row)};
}

// Plans a sheet of one data row and hands back that row for its fields, action and notes to be
// checked. The plan is never applied, so the books stay as they were and one test can plan "Asha"
// many times and still get "Create".
PlanRow ledger_row(Books& b, std::vector<std::string> headings, std::vector<std::string> row)
{
    Plan p = import_xl::ledger_rules(b, sheet(std::move(headings), std::move(row)));
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. The next line
    // therefore has to cope with an empty plan: it returns a blank PlanRow, on which the caller's
    // checks fail, in place of reading past the end.
    EXPECT_EQ(p.rows.size(), 1u);
    return p.rows.empty() ? PlanRow{} : p.rows[0];
}

// The stock-item twin of ledger_row: item_rules on one data row, the plan not applied, a blank
// PlanRow if the count is wrong.
PlanRow item_row(Books& b, std::vector<std::string> headings, std::vector<std::string> row)
{
    Plan p = import_xl::item_rules(b, sheet(std::move(headings), std::move(row)));
    EXPECT_EQ(p.rows.size(), 1u);
    return p.rows.empty() ? PlanRow{} : p.rows[0];
}

}

// Blank text is a good zero, while a number followed by a unit is refused: splitting off the unit
// is the work of split_qty_unit. A percent sign is dropped without dividing, so "18%" gives 18 and
// not 0.18.
TEST(ExcelReaders, ParseNumber)
{
    struct Case {
        const char* id;
        const char* text;
        bool ok;
        double value;
    };
    // Case 8 is the rupee sign in UTF-8 bytes. The space after it ends the last hex escape, which
    // would otherwise take the digits that follow as part of itself.
    const Case cases[] = {
        {"1", "1,50,000", true, 150000}, {"2", "Rs 250.50", true, 250.5}, {"3", "", true, 0},
        {"4", "12 Kg", false, 0},        {"5", "18%", true, 18},          {"6", "-3", true, -3},
        {"7", "Rs500", true, 500},       {"8", "\xE2\x82\xB9 99", true, 99}, {"9", "1.2.3", false, 0},
        {"10", "inf", false, 0},         {"11", "1e2", true, 100},        {"12", "+7", true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Starts as the opposite of what is expected, so a parser that forgets to set the flag
        // fails the case.
        bool ok = !c.ok;
        const double v = import_xl::parse_number(c.text, ok);
        EXPECT_EQ(ok, c.ok);
        // For refused text only the flag is checked; the value returned with it is left open.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value);
        }
    }
}

// The split works on text alone: the number keeps its commas ("1,000") and is not parsed. Joining
// words or marks such as "per" and "-" belong to neither part. Text with no digits stays whole in
// the number with the unit empty, as "Kg" shows.
TEST(ExcelReaders, SplitQuantityAndTitleCase)
{
    struct Case {
        const char* text;
        const char* number;
        const char* unit;
    };
    const Case cases[] = {{"100 Kg", "100", "Kg"}, {"2.5 per Box", "2.5", "Box"}, {"12 - Nos", "12", "Nos"},
                          {"1,000 pcs", "1,000", "pcs"}, {"Kg", "Kg", ""}, {"", "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string number, unit;
        import_xl::split_qty_unit(c.text, number, unit);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(unit, c.unit);
    }
    // A capital follows the start, a space or a hyphen, and the other letters are made small. A
    // digit does not start a new word, so "x2y" gives "X2y" and not "X2Y".
    EXPECT_EQ(import_xl::title_case("jAMMU-kashmir"), "Jammu-Kashmir");
    EXPECT_EQ(import_xl::title_case("new delhi"), "New Delhi");
    EXPECT_EQ(import_xl::title_case("x2y"), "X2y");
}

// Tests both sides of the limit: a heading in sheet row 20 is found, one in row 21 is not.
TEST(ExcelReaders, HeadingRowWithinTheFirstTwenty)
{
    kit::Company co;
    for (int at : {20, 21}) {
        SCOPED_TRACE(at);
        // Puts at - 1 filler rows before the heading, so the heading is sheet row `at` counted
        // from 1. For 20 that is 19 fillers, the heading in row 20 and the data in row 21, which
        // is the number the plan row must carry.
        SheetRows rows(static_cast<size_t>(at - 1), std::vector<std::string>{"Price list"});
        rows.push_back({"Name", "Group"});
        rows.push_back({"Asha Stores", "Sundry Debtors"});
        if (at == 20) {
            const Plan p = import_xl::ledger_rules(co.books(), rows);
            ASSERT_EQ(p.rows.size(), 1u);
            EXPECT_EQ(p.rows[0].number, 21);
        } else {
            try {
                import_xl::ledger_rules(co.books(), rows);
                ADD_FAILURE() << "no error";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "No 'Name' column found in the first rows of the sheet");
            }
        }
    }
    // A sheet with no rows at all is refused with an exception too, not returned as an empty plan.
    EXPECT_THROW(import_xl::ledger_rules(co.books(), {}), std::runtime_error);
}

// The sheet holds a second "Name" column, a column without a heading, a row of blanks and rows
// shorter than the headings, to show which columns and rows count.
TEST(ExcelReaders, AddressColumnsAndHeadingLists)
{
    kit::Company co;
    const Plan p = import_xl::ledger_rules(
        co.books(), {{"Name", "Address", "City", "District", "Name", "Bank Name", "Opening Balance Type", ""},
                     {"Asha Stores", "12 Main Rd", "", "Pune", "x", "SBI", "Dr"},
                     {"", "", " ", ""},
                     {"asha stores"},
                     {"", "", "", "", "", "", "", "9876543210"}});
    // Four data rows give three plan rows: the one holding only blanks is passed over. The last
    // one has a value under the blank heading alone, yet it counts as a row and is reported for
    // its missing name.
    ASSERT_EQ(p.rows.size(), 3u);
    EXPECT_EQ(p.columns_read, (std::vector<std::string>{"Name", "Address", "City", "District", "Opening Balance Type"}));
    // The first "Name" column is the one used and the repeated one is listed as ignored. The
    // column with a blank heading is in neither list.
    EXPECT_EQ(p.columns_ignored, (std::vector<std::string>{"Name", "Bank Name"}));
    // The address parts are joined with ", " and the blank City is skipped, leaving no doubled
    // comma.
    EXPECT_EQ(p.rows[0].ledger.address, "12 Main Rd, Pune");
    // Numbers are those of the sheet, so the skipped blank row still counts: heading 1, Asha
    // Stores 2, blanks 3, "asha stores" 4. The repeat is found although its letters differ in
    // case.
    EXPECT_EQ(p.rows[1].number, 4);
    EXPECT_EQ(p.rows[1].action, "Error");
    EXPECT_EQ(p.rows[1].notes, "The same name is in an earlier row");
    EXPECT_EQ(p.rows[2].notes, "Name is blank");
}

// A group may be given by a singular, a shortened name or an everyday word such as "suppliers".
// Text that matches nothing makes the row an error and is quoted as typed.
TEST(ExcelLedgers, GroupLookup)
{
    kit::Company co;
    Books& b = co.books();
    struct Case {
        const char* text;
        const char* group; // "" for the error
    };
    const Case cases[] = {{"Sundry Debtor", "Sundry Debtors"}, {"Debtors", "Sundry Debtors"},
                          {"Sales", "Sales Accounts"},         {"Indirect Exp", "Indirect Expenses"},
                          {"suppliers", "Sundry Creditors"},   {"Xyz", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const PlanRow r = ledger_row(b, {"Name", "Group"}, {"Asha", c.text});
        if (*c.group) {
            EXPECT_EQ(r.action, "Create") << r.notes;
            // Stops the test here if the id is unknown, since the next line reads through the
            // pointer.
            ASSERT_NE(b.group_by_id(r.ledger.grp), nullptr);
            EXPECT_EQ(b.group_by_id(r.ledger.grp)->name, c.group);
        } else {
            EXPECT_EQ(r.action, "Error");
            EXPECT_EQ(r.notes, std::string("Group '") + c.text + "' not found");
        }
    }
    // A new ledger needs a group even when the sheet has no Group column.
    EXPECT_EQ(ledger_row(b, {"Name", "Phone"}, {"Asha", "9876543210"}).notes, "Group is blank");
}

// Amounts are in paise with debit positive, so 5000 rupees is 500000 on the debit side and -500000
// on the credit side.
TEST(ExcelLedgers, OpeningBalance)
{
    kit::Company co;
    Books& b = co.books();
    struct Case {
        const char* id;
        const char* group;
        const char* opening;
        const char* drcr;
        int64_t paise;
        const char* error;
    };
    // The side comes from the text or the Dr/Cr column where one gives it, else from the group: a
    // plain 5000 is a credit under Sundry Creditors (case 2) and a debit under Sundry Debtors
    // (case 3). In case 5 the column's "Dr" wins over the creditors' group. A minus under debtors
    // makes a credit. "Nil" is a zero without an error, and an unreadable text leaves the opening
    // at 0.
    const Case cases[] = {
        {"1", "Sundry Debtors", "5,000 Cr", "", -500000, ""},
        {"2", "Sundry Creditors", "5000", "", -500000, ""},
        {"3", "Sundry Debtors", "5000", "", 500000, ""},
        {"4", "Sundry Debtors", "-5000", "", -500000, ""},
        {"5", "Sundry Creditors", "5000", "Dr", 500000, ""},
        {"6", "Sundry Debtors", "5000", "Credit", -500000, ""},
        {"7", "Sundry Debtors", "Nil", "", 0, ""},
        {"8", "Sundry Debtors", "1.2.3", "", 0, "Opening balance '1.2.3' is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const PlanRow r = ledger_row(b, {"Name", "Group", "Opening Balance", "Dr/Cr"}, {"Asha", c.group, c.opening, c.drcr});
        EXPECT_EQ(r.ledger.opening, c.paise);
        EXPECT_EQ(r.notes, c.error);
    }
}

// Opening texts people type: each is read to the paise it plainly means, or the row is an
// error naming the column and the text; never a figure made of the digits left over.
TEST(ExcelLedgers, OpeningTextsAreReadOrRefused)
{
    kit::Company co;
    Books& b = co.books();
    struct Case {
        const char* id;
        const char* group;
        const char* opening;
        int64_t paise; // debit positive
        const char* error;
    };
    // Built from amount_limit, so the expected message follows the constant. It must be declared
    // before the cases, as case 5.3 keeps a pointer into this string.
    const std::string limit = "Opening balance '1E+20' cannot exceed " + fmt_amount(amount_limit);
    // Indian and Western comma groups are both read: 12,34,567.89 and 1,234,567.89 each give
    // 123456789 paise, while "12,00" fits neither and is refused. Brackets or a minus mean credit,
    // and Dr or Cr may stand before or after the figure. Case 5.4 rounds a long decimal tail to
    // the nearest paisa. In case 1.5 the literal is split because the hex escape would otherwise
    // swallow the 500.
    const Case cases[] = {
        {"1.1", "Sundry Debtors", "Rs. 500", 50000, ""},
        {"1.2", "Sundry Debtors", "Rs 500", 50000, ""},
        {"1.3", "Sundry Debtors", "Rs.500.50", 50050, ""},
        {"1.4", "Sundry Debtors", "\xE2\x82\xB9 1,250", 125000, ""},
        {"1.5", "Sundry Debtors", "\xE2\x82\xB9" "500", 50000, ""},
        {"1.6", "Sundry Debtors", "INR 75", 7500, ""},
        {"2.1", "Sundry Debtors", "1,00,000", 10000000, ""},
        {"2.2", "Sundry Debtors", "12,34,567.89", 123456789, ""},
        {"2.3", "Sundry Debtors", "1,234,567.89", 123456789, ""},
        {"2.4", "Sundry Debtors", "100,000", 10000000, ""},
        {"2.5", "Sundry Debtors", "1,2,3", 0, "Opening balance '1,2,3' is not a number"},
        {"2.6", "Sundry Debtors", "12,00", 0, "Opening balance '12,00' is not a number"},
        {"3.1", "Sundry Debtors", "5,000 Cr", -500000, ""},
        {"3.2", "Sundry Creditors", "5,000 Dr", 500000, ""},
        {"3.3", "Sundry Debtors", "5000Cr", -500000, ""},
        {"3.4", "Sundry Debtors", "Rs. 5,000 Cr.", -500000, ""},
        {"3.5", "Sundry Debtors", "Dr 300", 30000, ""},
        {"3.6", "Sundry Debtors", "1200 credit", -120000, ""},
        {"4.1", "Sundry Debtors", "(1,200)", -120000, ""},
        {"4.2", "Sundry Debtors", "(Rs. 1,200)", -120000, ""},
        {"4.3", "Sundry Debtors", "-1,200", -120000, ""},
        {"4.4", "Sundry Debtors", "(-)1,200.00", -120000, ""},
        {"4.5", "Sundry Debtors", "-Rs. 50", -5000, ""},
        {"4.6", "Sundry Debtors", "Rs. -50", -5000, ""},
        {"5.1", "Sundry Debtors", "1e5", 10000000, ""},
        {"5.2", "Sundry Debtors", "1.5E+3", 150000, ""},
        {"5.3", "Sundry Debtors", "1E+20", 0, limit.c_str()},
        {"5.4", "Sundry Debtors", "1234.5600000000001", 123456, ""},
        {"6.1", "Sundry Debtors", "01/04/2026", 0, "Opening balance '01/04/2026' is not a number"},
        {"6.2", "Sundry Debtors", "five hundred", 0, "Opening balance 'five hundred' is not a number"},
        {"6.3", "Sundry Debtors", "Rs.", 0, "Opening balance 'Rs.' is not a number"},
        {"6.4", "Sundry Debtors", "500 rupees", 0, "Opening balance '500 rupees' is not a number"},
        {"6.5", "Sundry Debtors", "1 200", 0, "Opening balance '1 200' is not a number"},
        {"6.6", "Sundry Debtors", "inf", 0, "Opening balance 'inf' is not a number"},
        {"6.7", "Sundry Debtors", "Nil", 0, ""},
        {"6.8", "Sundry Debtors", "12-04-2026", 0, "Opening balance '12-04-2026' is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const PlanRow r = ledger_row(b, {"Name", "Group", "Opening Balance"}, {"Asha", c.group, c.opening});
        EXPECT_EQ(r.notes, c.error);
        // Every text with no expected error, "Nil" included, must still lead to a new ledger.
        EXPECT_EQ(r.action, *c.error ? "Error" : "Create");
        if (!*c.error) {
            EXPECT_EQ(r.ledger.opening, c.paise);
        }
    }
}

// An opening cell the workbook shows as a date holds the date's day number; it is
// refused naming the cell, whatever its number. The day numbers of 1900 count the
// 29 February that year did not have.
TEST(ExcelLedgers, OpeningInADateCell)
{
    kit::Company co;
    Books& b = co.books();
    const SheetRows rows = {{"Name", "Alias", "Group", "Opening Balance"},
                            {"Asha", "", "Sundry Debtors", "46113"},
                            {"Ravi", "", "Sundry Debtors", "46113"},
                            {"Old", "", "Sundry Debtors", "59"},
                            {"Older", "", "Sundry Debtors", "61"},
                            {"Part Day", "", "Sundry Debtors", "46113.75"}};
    // Marks are row then column, both counted from 0, with the heading as row 0: {1, 3} is cell
    // D2. Row 2 (Ravi) is left unmarked on purpose, so the same 46113 is read there as money.
    const std::vector<XlsxCell> dates = {{1, 3}, {3, 3}, {4, 3}, {5, 3}};
    const Plan p = import_xl::ledger_rules(b, rows, import_xl::CellMarks{dates, {}});
    ASSERT_EQ(p.rows.size(), 5u);
    EXPECT_EQ(p.rows[0].action, "Error");
    EXPECT_EQ(p.rows[0].notes, "Opening balance '01/04/2026' in cell D2 is a date, not a number");
    EXPECT_EQ(p.rows[1].action, "Create");   // the same figure, not shown as a date
    EXPECT_EQ(p.rows[1].ledger.opening, 4611300);
    // Day 59 is 28 February and day 61 is 1 March, because day 60 stands for the 29 February that
    // never was. Both sides of that gap are tested, as the shift by one day applies only on one of
    // them.
    EXPECT_EQ(p.rows[2].notes, "Opening balance '28/02/1900' in cell D4 is a date, not a number");
    EXPECT_EQ(p.rows[3].notes, "Opening balance '01/03/1900' in cell D5 is a date, not a number");
    // The .75 is a time of day; it is dropped and the message shows the date alone.
    EXPECT_EQ(p.rows[4].notes, "Opening balance '01/04/2026' in cell D6 is a date, not a number");
    // cell_name takes the column from 0 and then the row from 1, the reverse order of the marks
    // above. Column 25 is Z, so 26 is AA; 16383 is XFD, the last column an xlsx sheet can have.
    EXPECT_EQ(import_xl::cell_name(0, 7), "A7");
    EXPECT_EQ(import_xl::cell_name(26, 1), "AA1");
    EXPECT_EQ(import_xl::cell_name(16383, 2), "XFD2");
}

TEST(ExcelLedgers, PanStateRegistrationAndDays)
{
    kit::Company co;
    Books& b = co.books();
    const std::vector<std::string> h{"Name", "Group", "PAN", "State", "Registration Type", "Credit Days", "Bill wise"};
    // Each cell needs tidying: the PAN loses its spaces and gets capitals, the old state name
    // becomes the present one, "B2B" is taken as Regular, and 45.9 days are cut to 45, not
    // rounded.
    PlanRow r = ledger_row(b, h, {"Asha", "Debtors", "abcde 1234 f", "Orissa", "B2B", "45.9", "Y"});
    EXPECT_EQ(r.ledger.pan, "ABCDE1234F");
    EXPECT_EQ(r.ledger.state, "Odisha");
    EXPECT_EQ(r.ledger.reg_type, "Regular");
    EXPECT_EQ(r.ledger.credit_days, 45);
    EXPECT_TRUE(r.ledger.billwise);
    EXPECT_EQ(r.notes, "");

    // The PAN has four letters in front where five are needed. The notes then hold the error
    // alone, without the warnings for the state and the registration type, but the other cells are
    // still read: "30 days" gives 30.
    r = ledger_row(b, h, {"Asha", "Debtors", "ABCD1234F", "Atlantis", "SEZ", "30 days", "No"});
    EXPECT_EQ(r.action, "Error");
    EXPECT_EQ(r.notes, "PAN should be like ABCDE1234F (5 letters, 4 digits, 1 letter)");
    EXPECT_EQ(r.ledger.credit_days, 30);

    // The same state and type without the PAN error: now both warnings show, joined by "; ", and
    // the row is still created. The unknown state is kept in title case, while the unknown
    // registration type is left blank.
    r = ledger_row(b, h, {"Asha", "Debtors", "", "atlantis", "SEZ", "", ""});
    EXPECT_EQ(r.action, "Create");
    EXPECT_EQ(r.notes, "state 'atlantis' is not an Indian state; registration type 'SEZ' not understood");
    EXPECT_EQ(r.ledger.state, "Atlantis");
    EXPECT_EQ(r.ledger.reg_type, "");
}

// The GSTIN check character computed by a short function of our own in Python.
bool python_accepts_gstin(const std::string& g)
{
    // Each of the first 14 characters counts as its place in the alphabet, times 1 or 2 in turn,
    // and the two base-36 digits of each product are added. For 27AAPFU0939F1Z the last product is
    // 35 * 2 = 70, giving 1 + 34, and the sum is 221. 221 % 36 is 5, and 36 - 5 = 31 is V. The
    // outer % 36 turns a remainder of 0 into place 0 and not 36. The script keeps to single quotes
    // because the shell command wraps it in double ones.
    const std::string code =
        "import sys\n"
        "a='0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ'\n"
        "g=sys.argv[1]\n"
        "s=sum((lambda p:p//36+p%36)(a.index(c)*(1+i%2)) for i,c in enumerate(g[:14]))\n"
        "sys.exit(0 if a[(36-s%36)%36]==g[14] else 1)\n";
    // True only on exit status 0. A Python error, such as a text too short for g[14], ends with
    // another status and so counts as refused.
    return kit::run_tool("/usr/bin/python3 -c \"" + code + "\" " + g) == 0;
}

TEST(ExcelLedgers, Gstin)
{
    kit::Company co;
    Books& b = co.books();
    const std::string good = "27AAPFU0939F1ZV";
    const std::string bad = "27AAPFU0939F1ZW";
    // The samples are checked by the Python function first, so the importer is not judged by its
    // own arithmetic. The good one also shows that Python runs, without which the refusal of the
    // bad one would prove nothing.
    ASSERT_TRUE(python_accepts_gstin(good));
    ASSERT_FALSE(python_accepts_gstin(bad));
    const std::vector<std::string> h{"Name", "Group", "GSTIN", "State", "Registration"};

    // With State and Registration blank, the GSTIN fills them in: its first two digits, 27, give
    // Maharashtra, characters 3 to 12 are the PAN, and the type becomes Regular.
    PlanRow r = ledger_row(b, h, {"Asha", "Debtors", "27aap fu0939f1zv", "", ""});
    EXPECT_EQ(r.notes, "");
    EXPECT_EQ(r.ledger.gstin, good);
    EXPECT_EQ(r.ledger.state, "Maharashtra");
    EXPECT_EQ(r.ledger.pan, "AAPFU0939F");
    EXPECT_EQ(r.ledger.reg_type, "Regular");

    r = ledger_row(b, h, {"Asha", "Debtors", bad, "", ""});
    EXPECT_EQ(r.notes, "GSTIN '" + bad + "' is wrong (check digit does not match)");
    // One character short: the note is about the length, not the check digit.
    r = ledger_row(b, h, {"Asha", "Debtors", "27AAPFU0939F1Z", "", ""});
    EXPECT_EQ(r.notes, "GSTIN '27AAPFU0939F1Z' should have 15 characters");
    // A state that differs from the GSTIN's is only a warning, and the row is still created.
    r = ledger_row(b, h, {"Asha", "Debtors", good, "Rajasthan", ""});
    EXPECT_EQ(r.action, "Create");
    EXPECT_EQ(r.notes, "GSTIN is of Maharashtra, state is Rajasthan");
    // An unregistered party has no GSTIN, so the sheet's one is dropped and the note says so.
    r = ledger_row(b, h, {"Asha", "Debtors", good, "", "Unregistered"});
    EXPECT_EQ(r.notes, "GSTIN left out (Unregistered)");
    EXPECT_EQ(r.ledger.gstin, "");
}

TEST(ExcelLedgers, ExistingLedgersKeepWhatTheSheetLeavesOut)
{
    kit::Company co;
    Books& b = co.books();
    co.ledger("Asha Stores", "Sundry Debtors", 1000);
    // The name is matched without regard to case and the stored spelling stays. No Group column is
    // needed for a ledger that exists, and the opening, absent from the sheet, keeps its 1000
    // paise.
    PlanRow r = ledger_row(b, {"Name", "Phone"}, {"asha stores", "98765 43210"});
    EXPECT_EQ(r.action, "Alter");
    EXPECT_EQ(r.ledger.name, "Asha Stores");
    EXPECT_EQ(r.ledger.opening, 1000);
    EXPECT_EQ(r.ledger.phone, "9876543210");
    r = ledger_row(b, {"Name", "Phone"}, {"Asha Stores", "12ab"});
    EXPECT_EQ(r.notes, "Phone / mobile can have only digits");
    // Addresses parted by ";" are stored in small letters and parted by ", ".
    r = ledger_row(b, {"Name", "E-mail"}, {"Asha Stores", "Asha@Shop.IN; b@y.in"});
    EXPECT_EQ(r.ledger.email, "asha@shop.in, b@y.in");
    r = ledger_row(b, {"Name", "E-mail"}, {"Asha Stores", "asha"});
    EXPECT_EQ(r.notes, "E-mail should be like name@example.com (asha)");
    // A reserved ledger never moves to another group.
    const Ledger* pl = b.ledger_by_name("Profit & Loss A/c");
    // Guards the reads through pl below, and makes sure the ledger really is a reserved one,
    // without which the test would show nothing.
    ASSERT_TRUE(pl && pl->reserved);
    r = ledger_row(b, {"Name", "Group"}, {"Profit & Loss A/c", "Sundry Debtors"});
    EXPECT_EQ(r.action, "Alter");
    EXPECT_EQ(r.ledger.grp, pl->grp);
}

// A new item of goods needs an opening quantity and a unit; a service needs neither. Values are in
// paise, so 10 at 50 rupees is 50000.
TEST(ExcelItems, Columns)
{
    kit::Company co;
    Books& b = co.books();
    const std::vector<std::string> h{"Item Name", "Unit", "GST Rate %", "Opening Qty", "Opening Rate",
                                     "Opening Value", "HSN", "Group", "Type"};
    struct Case {
        const char* id;
        // Cells in the order of h: name, unit, GST rate, quantity, rate, value, HSN, group, type.
        std::vector<std::string> row;
        const char* action;
        const char* notes;
        double gst;
        int64_t value;
    };
    // A GST rate of 0.18 is taken as a fraction and becomes 18. A sheet value wins over quantity x
    // rate: 600 against 10 x 50 = 500 is kept with a warning, while 500.50 is near enough to pass
    // without one. "below zero" still works out -5 x 50 rupees = -25000 paise, although the row is
    // an error. "service" has a blank Type, so its HSN 9983 is what spares it the unit and the
    // opening.
    const std::vector<Case> cases{
        {"gst fraction", {"Sugar", "Nos", "0.18", "10", "50", "", "", "", ""}, "Create", "", 18, 50000},
        {"gst odd", {"Sugar", "Nos", "17", "10", "50", "", "", "", ""}, "Create", "GST rate 17% is not a usual rate", 17,
         50000},
        {"qty x rate", {"Sugar", "Nos", "", "10", "50", "600", "", "", ""}, "Create",
         "opening value is not quantity x rate - the value is kept", 0, 60000},
        {"near enough", {"Sugar", "Nos", "", "10", "50", "500.50", "", "", ""}, "Create", "", 0, 50050},
        {"below zero", {"Sugar", "Nos", "", "-5", "50", "", "", "", ""}, "Error",
         "Opening quantity is below zero; Opening quantity is blank - not created", 0, -25000},
        {"no opening", {"Sugar", "", "", "", "", "", "", "", ""}, "Error",
         "Opening quantity is blank - not created; Unit is blank - not created (a Unit column, or the unit with "
         "the quantity: 100 Kg)", 0, 0},
        {"service", {"Repairs", "", "18", "", "", "", "9983", "", ""}, "Create", "", 18, 0},
        {"gst words", {"Sugar", "Nos", "18 Kg", "10", "50", "", "", "", ""}, "Error", "GST rate '18 Kg' is not a number",
         0, 50000},
        {"new group", {"Sugar", "Nos", "", "10", "50", "", "", "spares", ""}, "Create", "new stock group Spares", 0,
         50000},
        {"type", {"Sugar", "Nos", "", "10", "50", "", "", "", "Widget"}, "Create",
         "type 'Widget' not understood (taken as Goods)", 0, 50000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const PlanRow r = item_row(b, h, c.row);
        EXPECT_EQ(r.action, c.action);
        EXPECT_EQ(r.notes, c.notes);
        EXPECT_DOUBLE_EQ(r.item.gst_rate, c.gst);
        EXPECT_EQ(r.open_value, c.value);
    }
    PlanRow r = item_row(b, h, {"Repairs", "", "", "", "", "", "9983", "", ""});
    EXPECT_EQ(r.item.kind, "Services");
    // The Unit cell is blank, so the unit comes from "100 Trays"; the books have no such unit and
    // it is put down as new. The HSN loses its dot, and 100 x 40 rupees gives 400000 paise.
    r = item_row(b, h, {"Rice", "", "5", "100 Trays", "40", "", "1006.30", "spares", ""});
    EXPECT_EQ(r.item.hsn, "100630");
    EXPECT_EQ(r.new_unit, "Trays");
    EXPECT_EQ(r.notes, "new stock group Spares; new unit Trays");
    EXPECT_EQ(r.new_group, "Spares");
    EXPECT_DOUBLE_EQ(r.open_qty, 100);
    EXPECT_EQ(r.open_value, 400000);
    // With a value but no rate, the rate is worked out: 500 / 10 = 50. "Kg" is already a unit of
    // the books, so the item gets its id.
    r = item_row(b, h, {"Rice", "", "", "10 Kg", "", "500", "", "", ""});
    EXPECT_EQ(b.unit_by_id(r.item.unit)->symbol, "Kg");
    EXPECT_DOUBLE_EQ(r.open_rate, 50);
}
