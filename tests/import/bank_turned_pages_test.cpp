// Statements whose pages are turned: a landscape table stored on portrait
// pages whose Rotate (on the page or inherited from the page tree) turns them
// as a viewer shows them, the text drawn turned the other way. Each row's
// date, amount, narration, reference and party are checked together through
// the PDF reader and the statement reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "import/bank/matching.h"
#include "import/bank/statement.h"
#include "import/pdf/page_text.h"
#include "tests/import/pdf_maker.h"

namespace {

struct Printed {
    int date;
    const char* narration;
    const char* reference;
    int64_t amount;   // paise, money in positive
};

const Printed printed[] = {
    {20260401, "UPI/DR/612345678901/ANNAPURNA KIRANA/PUNB/akirana@ybl/NA", "", -125000},
    {20260402, "NEFT-SBINN52026040412345-RAVI KUMAR-ADVANCE", "", 2500000},
    {20260403, "CHQ PAID-MICR CTS-MUMBAI-MAHALAXMI ENTERPRISES", "000742", -750000},
    {20260404, "UPI/CR/612345678902/ROYAL BAKERS/HDFC/royalb@okhdfc/Payment", "", 48000},
    {20260405, "ATM WDL-ATM CASH 3019 ANDHERI EAST MUMBAI", "", -200000},
    {20260406, "BY CLG SBIN0004321-SRI VENKATESWARA AGRO", "004519", 1200050},
};

std::string money(int64_t paise)
{
    if (paise < 0) paise = -paise;
    std::string whole = std::to_string(paise / 100);
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(static_cast<std::size_t>(i), ",");
    char cents[4];
    std::snprintf(cents, sizeof cents, "%02d", static_cast<int>(paise % 100));
    return whole + "." + cents;
}

std::string literal(const std::string& s)
{
    std::string out = "(";
    for (char c : s) {
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c;
    }
    return out + ")";
}

// One portrait A4 page stored with the given Rotate, on the page itself or on
// the page tree's root; its content draws, in Courier 6, a statement laid out
// on the page as shown (landscape for a quarter turn, the same columns), each text turned back
// by the rotation (or, when not drawn_turned, upright as stored).
std::string turned_statement(int rotate, bool inherited, bool drawn_turned = true)
{
    const double w = 595, h = 842;
    const int turns = drawn_turned ? ((rotate / 90) % 4 + 4) % 4 : 0;
    const double shown_h = turns % 2 ? w : h;
    std::string content;
    // (X, Y) on the shown page, from its bottom-left corner.
    auto draw = [&](double X, double Y, const std::string& text) {
        char m[160];
        switch (turns) {
        case 1: std::snprintf(m, sizeof m, "0 1 -1 0 %.2f %.2f", w - Y, X); break;
        case 2: std::snprintf(m, sizeof m, "-1 0 0 -1 %.2f %.2f", w - X, h - Y); break;
        case 3: std::snprintf(m, sizeof m, "0 -1 1 0 %.2f %.2f", Y, h - X); break;
        default: std::snprintf(m, sizeof m, "1 0 0 1 %.2f %.2f", X, Y); break;
        }
        content += "BT /F1 6 Tf " + std::string(m) + " Tm " + literal(text) + " Tj ET\n";
    };
    auto right = [&](double X, double Y, const std::string& text) { draw(X - 3.6 * static_cast<double>(text.size()), Y, text); };
    double Y = shown_h - 40;
    draw(40, Y, "STATE BANK OF INDIA");
    draw(40, Y -= 12, "Account No : 00000031234567890   IFSC : SBIN0004321");
    Y -= 24;
    const double amounts = 420;
    draw(40, Y, "Date");
    draw(90, Y, "Narration");
    draw(310, Y, "Chq/Ref");
    right(amounts, Y, "Debit");
    right(amounts + 70, Y, "Credit");
    right(amounts + 150, Y, "Balance");
    int64_t balance = 5000000;
    for (const Printed& p : printed) {
        Y -= 11;
        balance += p.amount;
        char date[16];
        std::snprintf(date, sizeof date, "%02d-%02d-%04d", p.date % 100, p.date / 100 % 100, p.date / 10000);
        draw(40, Y, date);
        draw(90, Y, p.narration);
        if (*p.reference) draw(310, Y, p.reference);
        right(p.amount < 0 ? amounts : amounts + 70, Y, money(p.amount));
        right(amounts + 150, Y, money(balance));
    }
    const std::string turn = "/Rotate " + std::to_string(rotate);
    return pdftest::make_pdf({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 " + (inherited ? turn : std::string()) + " >>"},
        {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] " + (inherited ? std::string() : turn) +
                " /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>"},
        {4, pdftest::stream_body(content)},
        {5, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"},
    });
}

}

TEST(BankTurnedPages, RowsReadAsThePageIsShown)
{
    const struct {
        int rotate;
        bool inherited;
        double width, height;
    } cases[] = {
        {90, true, 842, 595},
        {90, false, 842, 595},
        {270, false, 842, 595},
        {-90, true, 842, 595},
        {180, false, 595, 842},
        {0, false, 595, 842},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("Rotate " + std::to_string(c.rotate) + (c.inherited ? " inherited" : " on the page"));
        const std::vector<pdf::PageText> pages = read_pdf(turned_statement(c.rotate, c.inherited), "");
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].width, c.width);
        EXPECT_EQ(pages[0].height, c.height);
        const bank::Statement st = bank::parse_statement(pages, 20261214);
        ASSERT_EQ(st.rows.size(), std::size(printed));
        EXPECT_EQ(st.account, "00000031234567890");
        for (std::size_t i = 0; i < st.rows.size(); ++i) {
            const bank::Row& row = st.rows[i];
            const Printed& want = printed[i];
            SCOPED_TRACE(want.narration);
            EXPECT_EQ(row.date, want.date);
            EXPECT_EQ(row.amount, want.amount);
            EXPECT_EQ(row.narration, want.narration);
            EXPECT_EQ(row.reference, want.reference);
            EXPECT_EQ(bank::narration_party_name(row.narration), bank::narration_party_name(want.narration));
        }
    }
    EXPECT_EQ(bank::narration_party_name(printed[0].narration), "Annapurna Kirana");
    EXPECT_EQ(bank::narration_party_name(printed[3].narration), "Royal Bakers");
}

// A page whose Rotate turns it but whose text is drawn upright as stored
// shows no upright text: it is read as it is stored.
TEST(BankTurnedPages, APageWithNothingUprightAsShownIsReadAsStored)
{
    const std::vector<pdf::PageText> pages = read_pdf(turned_statement(90, false, false), "");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].width, 595);
    EXPECT_EQ(bank::parse_statement(pages, 20261214).rows.size(), std::size(printed));
}
