// The statement reader on small PDF pages drawn in standard Helvetica, each
// about one rule of where a statement's table stands: a head line with a date
// and an amount above the heading row, narrations holding digit words under a
// plain heading, a centred reference heading whose values begin left of it on
// few rows, a heading of two words over long references, and a justified line
// drawn without space glyphs. Each row's date, amount, narration, reference
// and party are checked together, read from the PDF's bytes.
#include <gtest/gtest.h>

#include "import/bank/matching.h"
#include "import/bank/statement.h"
#include "import/pdf/page_text.h"
#include "tests/import/pdf_maker.h"

namespace {

// Helvetica's widths (per 1000 of the font size) of what the amounts print.
double helvetica_em(const std::string& text)
{
    double w = 0;
    for (char c : text) w += c >= '0' && c <= '9' ? 0.556 : 0.278;
    return w;
}

constexpr double size = 8;

// A page's content: each cell shown at its left x, y down from the top.
struct Content {
    std::string ops;

    static std::string escaped(const std::string& s)
    {
        std::string out;
        for (char c : s) {
            if (c == '(' || c == ')' || c == '\\') out += '\\';
            out += c;
        }
        return out;
    }
    void at(double x, double y, const std::string& text)
    {
        ops += "BT /F1 8 Tf 1 0 0 1 " + std::to_string(x) + " " + std::to_string(842 - y) + " Tm (" + escaped(text) +
               ") Tj ET\n";
    }
    // Right-aligned at end (digits, commas and points).
    void right(double end, double y, const std::string& text) { at(end - helvetica_em(text) * size, y, text); }
    // Words shown in one TJ without space glyphs, each gap given in
    // thousandths of the font size.
    void words(double x, double y, const std::vector<std::string>& words, const std::vector<int>& gaps)
    {
        ops += "BT /F1 8 Tf 1 0 0 1 " + std::to_string(x) + " " + std::to_string(842 - y) + " Tm [";
        for (std::size_t k = 0; k < words.size(); ++k) {
            if (k) ops += " " + std::to_string(-gaps[k - 1]) + " ";
            ops += "(" + escaped(words[k]) + ")";
        }
        ops += "] TJ ET\n";
    }
};

std::vector<pdf::PageText> read(const Content& c)
{
    return read_pdf(pdftest::one_page(c.ops, "[0 0 595 842]",
                                      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"),
                    "");
}

// A row as printed and as it should be read.
struct Printed {
    const char* date;
    const char* narration;
    const char* ref;
    const char* out;
    const char* in;
    const char* balance;
};

struct Want {
    int date;
    int64_t amount;   // paise, money in positive
    std::string narration;
    std::string reference;
    std::string party;   // the UPI party's name; empty for other rows
};

int64_t paise(const char* s)
{
    int64_t v = 0;
    for (; *s; ++s)
        if (*s >= '0' && *s <= '9') v = v * 10 + (*s - '0');
    return v;
}

int date_of(const char* d)   // dd-mm-yyyy or dd/mm/yyyy
{
    const std::string s = d;
    return std::stoi(s.substr(6, 4) + s.substr(3, 2) + s.substr(0, 2));
}

std::vector<Want> wants(const std::vector<Printed>& rows, const std::vector<std::string>& parties)
{
    std::vector<Want> out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Printed& r = rows[i];
        out.push_back(Want{date_of(r.date), *r.in ? paise(r.in) : -paise(r.out), r.narration, r.ref, parties[i]});
    }
    return out;
}

// The rows under a heading: the date at 36, the narration at narration_x,
// the reference at ref_x, amounts right-aligned at 440, 505 and 570.
void draw_rows(Content& c, const std::vector<Printed>& rows, double y, double narration_x, double ref_x)
{
    for (const Printed& r : rows) {
        c.at(36, y, r.date);
        c.at(narration_x, y, r.narration);
        if (*r.ref) c.at(ref_x, y, r.ref);
        if (*r.out) c.right(440, y, r.out);
        if (*r.in) c.right(505, y, r.in);
        c.right(570, y, r.balance);
        y += 12;
    }
}

struct Case {
    const char* id;
    std::vector<pdf::PageText> pages;
    std::vector<Want> rows;
};

// ---- a head line with a period and the opening balance above the heading row

Case head_block()
{
    const std::vector<Printed> rows = {
        {"01-04-2026", "CASH DEPOSIT BY SELF BRANCH ANDHERI", "", "", "5,000.00", "3,19,159.20"},
        {"02-04-2026", "UPI/CR/612345678901/ARUN KUMAR VERMA/SBIN", "", "", "1,200.00", "3,20,359.20"},
        {"03-04-2026", "CHQ PAID-MICR CTS-MUMBAI-SHREE AGENCIES", "000451", "12,000.00", "", "3,08,359.20"},
        {"04-04-2026", "UPI/DR/612345678902/MEENA KUMARI SHARMA/PUNB", "", "450.00", "", "3,07,909.20"},
        {"05-04-2026", "NEFT-SBIN52026-KRISHNA TRADING COMPANY", "", "", "25,000.00", "3,32,909.20"},
        {"06-04-2026", "UPI/DR/612345678903/RAJESH KUMAR GUPTA/HDFC", "", "800.00", "", "3,32,109.20"},
    };
    Content c;
    c.at(36, 40, "UNION BANK OF TESTING");
    c.at(36, 54, "Account No : 123456789012    IFSC : UBIN0531234");
    c.at(36, 68, "From 01-04-2026 To 30-06-2026 Opening Balance : 3,14,159.20");
    c.at(36, 90, "Date");
    c.at(96, 90, "Narration");
    c.at(330, 90, "Chq/Ref");
    c.at(404, 90, "Withdrawal");
    c.at(468, 90, "Deposit");
    c.at(530, 90, "Balance");
    draw_rows(c, rows, 104, 96, 330);
    return {"a head line with a date and an amount above the heading row", read(c),
            wants(rows, {"", "Arun Kumar Verma", "", "Meena Kumari Sharma", "", "Rajesh Kumar Gupta"})};
}

// ---- Date, Narration and Chq/Ref left-aligned at 36, 96 and 305; narrations
// that hold digit words.

Case plain_digit_words()
{
    const std::vector<Printed> rows = {
        {"01-04-2026", "UPI/RAVI KUMAR/123456/PAYMENT", "REF000001", "", "2,000.00", "12,000.00"},
        {"02-04-2026", "NEFT SHARMA TRADERS 123457", "REF000002", "1,500.00", "", "10,500.00"},
        {"03-04-2026", "UPI/RAVI KUMAR/123458/PAYMENT", "REF000003", "", "700.00", "11,200.00"},
        {"04-04-2026", "IMPS GUPTA STORES 123459", "REF000004", "300.00", "", "10,900.00"},
        {"05-04-2026", "UPI/ANIL MEHTA/123460/PAYMENT", "REF000005", "", "450.00", "11,350.00"},
        {"06-04-2026", "NEFT SHARMA TRADERS 123461", "REF000006", "2,500.00", "", "8,850.00"},
        {"07-04-2026", "UPI/RAVI KUMAR/123462/PAYMENT", "REF000007", "", "1,000.00", "9,850.00"},
        {"08-04-2026", "CHQ DEP 123463 SHAH AND SONS", "REF000008", "", "4,000.00", "13,850.00"},
    };
    Content c;
    c.at(36, 60, "Date");
    c.at(96, 60, "Narration");
    c.at(305, 60, "Chq/Ref");
    c.at(404, 60, "Withdrawal");
    c.at(468, 60, "Deposit");
    c.at(530, 60, "Balance");
    draw_rows(c, rows, 74, 96, 305);
    return {"the plain layout with digit words in the narrations", read(c),
            wants(rows, {"Ravi Kumar", "", "Ravi Kumar", "", "Anil Mehta", "", "Ravi Kumar", ""})};
}

// ---- "Ref No./Cheque" centred over its column, its values beginning 10
// points left of it, on three rows of sixteen.

Case centred_reference_heading()
{
    const std::vector<Printed> rows = {
        {"01-04-2026", "UPI/CR/612345678901/NARESH PATIL/PUNB", "", "", "2,000.00", "52,000.00"},
        {"02-04-2026", "CHQ PAID-MICR CTS-SHREE AGENCIES", "697872", "5,000.00", "", "47,000.00"},
        {"03-04-2026", "UPI/DR/612345678902/ROYAL BAKERS/HDFC", "", "120.00", "", "46,880.00"},
        {"04-04-2026", "NEFT-SBINN52026040412345-RAVI KUMAR", "", "", "9,000.00", "55,880.00"},
        {"05-04-2026", "ATM WDL ANDHERI EAST MUMBAI", "", "2,000.00", "", "53,880.00"},
        {"06-04-2026", "UPI/CR/612345678903/LAKSHMI NARAYANAN", "", "", "650.00", "54,530.00"},
        {"07-04-2026", "IMPS/P2A/608112345678/MOHAN LAL", "608112345678", "3,000.00", "", "51,530.00"},
        {"08-04-2026", "UPI/DR/612345678904/GURU KRUPA MEDICAL", "", "90.00", "", "51,440.00"},
        {"09-04-2026", "CASH DEPOSIT BY SELF", "", "", "1,000.00", "52,440.00"},
        {"10-04-2026", "UPI/DR/612345678905/ANNAPURNA KIRANA", "", "300.00", "", "52,140.00"},
        {"11-04-2026", "SMS CHARGES APR", "", "15.00", "", "52,125.00"},
        {"12-04-2026", "CHQ DEP-CLG-NEW INDIA HARDWARE", "000459", "", "4,000.00", "56,125.00"},
        {"13-04-2026", "UPI/CR/612345678906/JOSEPH THOMAS/SBIN", "", "", "1,100.00", "57,225.00"},
        {"14-04-2026", "NEFT-HDFCN52026041412345-BALAJI AUTO", "", "", "8,000.00", "65,225.00"},
        {"15-04-2026", "UPI/DR/612345678907/SAI KRUPA TEA/UTIB", "", "60.00", "", "65,165.00"},
        {"16-04-2026", "INTEREST CREDIT", "", "", "210.00", "65,375.00"},
    };
    Content c;
    c.at(36, 60, "Date");
    c.at(96, 60, "Narration");
    c.at(300, 60, "Ref No./Cheque");
    c.at(404, 60, "Withdrawal");
    c.at(468, 60, "Deposit");
    c.at(530, 60, "Balance");
    draw_rows(c, rows, 74, 96, 290);
    return {"a centred reference heading, its values 10 points left of it on few rows", read(c),
            wants(rows, {"Naresh Patil", "", "Royal Bakers", "", "", "Lakshmi Narayanan", "", "Guru Krupa Medical", "",
                         "Annapurna Kirana", "", "", "Joseph Thomas", "", "Sai Krupa Tea", ""})};
}

// ---- "Cheque Details", two words a blank apart, over 12-digit references.

Case two_word_heading()
{
    const std::vector<Printed> rows = {
        {"01-04-2026", "NEFT-SHARMA TRADERS-ADVANCE", "624645396304", "", "5,000.00", "25,000.00"},
        {"02-04-2026", "UPI/DR/612345678902/ROYAL BAKERS/HDFC", "612345678902", "120.00", "", "24,880.00"},
        {"03-04-2026", "RTGS-SUNRISE PHARMA DISTRIBUTORS", "733104582267", "", "40,000.00", "64,880.00"},
        {"04-04-2026", "UPI/CR/612345678903/KAVITA DESAI/SBIN", "612345678903", "", "750.00", "65,630.00"},
        {"05-04-2026", "IMPS-BALAJI AUTO SPARES", "608112345678", "6,000.00", "", "59,630.00"},
        {"06-04-2026", "UPI/DR/612345678904/MOHAN LAL DAIRY", "612345678904", "450.00", "", "59,180.00"},
    };
    Content c;
    c.at(36, 60, "Date");
    c.at(96, 60, "Narration");
    c.at(300, 60, "Cheque Details");
    c.at(404, 60, "Withdrawal");
    c.at(468, 60, "Deposit");
    c.at(530, 60, "Balance");
    draw_rows(c, rows, 74, 96, 300);
    return {"a heading of two words over 12-digit references", read(c),
            wants(rows, {"", "Royal Bakers", "", "Kavita Desai", "", "Mohan Lal Dairy"})};
}

// ---- a justified narration cell drawn without space glyphs, one line's
// blank squeezed to 0.175 of the font size.

Case justified_without_blanks()
{
    const std::vector<Printed> rows = {
        {"01-04-2026", "UPI/CR/612345678901/KRISHNA MURTHY/SBIN/km@oksbi", "", "", "2,000.00", "12,000.00"},
        {"02-04-2026", "NEFT SHARMA TRADERS ADVANCE", "", "1,500.00", "", "10,500.00"},
        {"03-04-2026", "UPI/DR/612345678902/GOPAL KRISHNA RAO/HDFC/gkr@okhdfc", "", "300.00", "", "10,200.00"},
        {"04-04-2026", "CASH DEPOSIT BY SELF", "", "", "4,000.00", "14,200.00"},
    };
    // Each narration's words with the gaps after them (thousandths of an em).
    const std::vector<std::vector<std::string>> words = {
        {"UPI/CR/612345678901/KRISHNA", "MURTHY/SBIN/km@oksbi"},
        {"NEFT", "SHARMA", "TRADERS", "ADVANCE"},
        {"UPI/DR/612345678902/GOPAL", "KRISHNA", "RAO/HDFC/gkr@okhdfc"},
        {"CASH", "DEPOSIT", "BY", "SELF"},
    };
    const std::vector<std::vector<int>> gaps = {{175}, {300, 300, 300}, {178, 178}, {250, 250, 250}};
    Content c;
    c.at(36, 60, "Date");
    c.at(96, 60, "Narration");
    c.at(404, 60, "Withdrawal");
    c.at(468, 60, "Deposit");
    c.at(530, 60, "Balance");
    double y = 74;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Printed& r = rows[i];
        c.at(36, y, r.date);
        c.words(96, y, words[i], gaps[i]);
        if (*r.out) c.right(440, y, r.out);
        if (*r.in) c.right(505, y, r.in);
        c.right(570, y, r.balance);
        y += 12;
    }
    return {"a justified line without space glyphs", read(c),
            wants(rows, {"Krishna Murthy", "", "Gopal Krishna Rao", ""})};
}

}

TEST(BankTableRules, TheTableIsReadFromItsOwnHeadingAndRows)
{
    const Case cases[] = {head_block(), plain_digit_words(), centred_reference_heading(), two_word_heading(),
                          justified_without_blanks()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const bank::Statement st = bank::parse_statement(c.pages, 20261214);
        ASSERT_EQ(st.rows.size(), c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const bank::Row& row = st.rows[i];
            const Want& want = c.rows[i];
            SCOPED_TRACE(want.narration);
            EXPECT_EQ(row.date, want.date);
            EXPECT_EQ(row.amount, want.amount);
            EXPECT_EQ(row.narration, want.narration);
            EXPECT_EQ(row.reference, want.reference);
            // The UPI party named, any other party as the printed narration gives it.
            EXPECT_EQ(bank::narration_party_name(row.narration),
                      want.party.empty() ? bank::narration_party_name(want.narration) : want.party);
            EXPECT_TRUE(row.guessed_blanks.empty());
        }
    }
}

// The opening balance printed in the head above the heading row is the
// statement's, though the line is no row.
TEST(BankTableRules, AnOpeningBalanceInTheHeadIsTheStatements)
{
    const bank::Statement st = bank::parse_statement(head_block().pages, 20261214);
    EXPECT_TRUE(st.opening_found);
    EXPECT_EQ(st.opening, 31415920);
    EXPECT_EQ(st.account, "123456789012");
    EXPECT_EQ(st.balance_mismatches, 0u);
}
