// The voucher print: the Account/Through form of receipts and payments, the
// Debit/Credit form of journals, long vouchers continued on further pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/voucher_io.h"
#include "print/invoice_layout.h"
#include "print/pdf_file.h"
#include "print/pdf_page.h"
#include "print/print_outputs.h"
#include "tests/print/print_kit.h"
#include "print/voucher_print.h"
#include "tests/kit/company.h"
#include "tests/kit/vouchers.h"
#include "tests/print/recording_page.h"

namespace {

using printkit::RecordingPage;

// Draws a saved receipt on a RecordingPage, which keeps each text with its position, so the form
// is checked by comparing y values instead of pixels. A smaller y is higher on the page: Account,
// the party, Through, then Cash.
TEST(VoucherPrint, ReceiptShowsAccountThroughAndWords)
{
    kit::Company co;
    Books& b = co.books();
    int64_t ram = kit::party(co, "Ram Stores");
    int64_t cash = b.ledger_by_name("Cash")->id;
    // Amounts are in paise and a credit is negative: the party is credited 1,000.00 and Cash
    // debited the same. The bill line carries its entry's sign and amount.
    Voucher v = kit::voucher(b, "Receipt", 20260410,
                             {kit::line_of(ram, -100000, {kit::bill("Agst Ref", "INV-7", -100000)}),
                              kit::line_of(cash, 100000)},
                             0, "12");
    save_voucher(b, v);
    RecordingPage p;
    print_saved_voucher(p, b, v.id);
    ASSERT_EQ(p.pages.size(), 1u);
    const auto* account = p.find(0, "Account :");
    const auto* party = p.find(0, "Ram Stores");
    const auto* through = p.find(0, "Through :");
    const auto* cash_line = p.find(0, "Cash");
    // These pointers are null for a text that was not drawn, and the comparisons below dereference
    // them.
    ASSERT_TRUE(account && party && through && cash_line);
    EXPECT_LT(account->y, party->y);
    EXPECT_LT(party->y, through->y);
    EXPECT_LT(through->y, cash_line->y);
    // 1,000.00 stands beside the party, and Cash has no amount.
    size_t amounts_on_party_line = 0, amounts_on_cash_line = 0;
    // Each comparison adds 0 or 1. Texts of one printed line share exactly the same y, so the
    // second counter would catch anything beside Cash, not just an amount.
    for (const auto& t : p.pages[0].texts) {
        amounts_on_party_line += t.y == party->y && t.text == "1,000.00";
        amounts_on_cash_line += t.y == cash_line->y && t.text != "Cash";
    }
    EXPECT_EQ(amounts_on_party_line, 1u);
    EXPECT_EQ(amounts_on_cash_line, 0u);
    EXPECT_NE(p.find(0, "Agst Ref  INV-7   1,000.00"), nullptr);
    // The three escaped bytes are the rupee sign in UTF-8.
    EXPECT_NE(p.find(0, "\xE2\x82\xB9 1,000.00"), nullptr);
    EXPECT_NE(p.find(0, "INR One Thousand Only"), nullptr);
    EXPECT_NE(p.find(0, "Received by :"), nullptr);
    EXPECT_NE(p.find(0, "Receipt Voucher"), nullptr);
    // Optional and without checks: when the variable names a directory, the receipt is drawn again
    // as a PDF and turned into a 60 dpi PNG there, for looking at by eye.
    if (const char* keep = std::getenv("TAMSO_KEEP_PRINTS")) {
        kit::TempDir dir;
        std::string path = printkit::save(dir, "receipt.pdf", make_pdf([&](Page& pg) { print_saved_voucher(pg, b, v.id); }));
        printkit::run({"pdftoppm", "-r", "60", "-png", path, std::string(keep) + "/receipt"});
    }
}

TEST(VoucherPrint, SidesAndCaptionsByBase)
{
    kit::Company co;
    Books& b = co.books();
    int64_t rent = co.ledger("Rent", "Indirect Expenses");
    int64_t power = co.ledger("Power", "Indirect Expenses");
    int64_t bank = co.ledger("HDFC Bank", "Bank Accounts");
    // Debits of 200.00 and 50.50 against a bank credit of 250.50, the sum spelled out below. The
    // voucher is never saved and has no number, which is why a dash is expected after the number's
    // caption.
    Voucher pay = kit::voucher(b, "Payment", 20260410,
                               {kit::line_of(rent, 20000), kit::line_of(power, 5050), kit::line_of(bank, -25050)});
    RecordingPage p;
    // voucher_layout draws on a page that is already open, so the caller begins and ends it.
    // print_saved_voucher, used in the other tests, does that itself.
    p.begin_page();
    voucher_layout(p, b, pay, b.vtype_by_id(pay.vtype));
    p.end_page();
    EXPECT_NE(p.find(0, "INR Two Hundred Fifty and Fifty paise Only"), nullptr);
    EXPECT_NE(p.find(0, "Receiver's Signature :"), nullptr);
    EXPECT_NE(p.find(0, "No. : "), nullptr);
    EXPECT_NE(p.find(0, "-"), nullptr) << "an empty number prints -";

    // A journal with "f_toby" 1 uses By and To; any other value Dr and Cr.
    Voucher j = kit::voucher(b, "Journal", 20260410, {kit::line_of(rent, 1000), kit::line_of(bank, -1000)});
    for (auto [stored, debit_word] : {std::pair{"1", "By "}, std::pair{"Yes", "Dr "}}) {
        b.meta_set("f_toby", stored);
        // A new recording for each setting, so words drawn in the first pass cannot satisfy the
        // second.
        RecordingPage q;
        q.begin_page();
        voucher_layout(q, b, j, b.vtype_by_id(j.vtype));
        q.end_page();
        EXPECT_NE(q.find(0, debit_word), nullptr) << stored;
    }
    // A type that is gone: the Debit/Credit form titled " Voucher".
    RecordingPage r;
    r.begin_page();
    j.cancelled = true;
    // With a null type there is no name to put before the word Voucher, which leaves the leading
    // blank in the title. The cancelled mark set just above is added after it.
    voucher_layout(r, b, j, nullptr);
    r.end_page();
    EXPECT_NE(r.find(0, " Voucher (Cancelled)"), nullptr);
    EXPECT_NE(r.find(0, "Receiver's Signature"), nullptr);
}

TEST(VoucherPrint, LongJournalContinuesAndTotalsEveryEntry)
{
    kit::Company co;
    Books& b = co.books();
    int64_t bank = co.ledger("HDFC Bank", "Bank Accounts");
    std::vector<Entry> entries;
    // Fifty-nine debits of 100.00 make 5,900.00, balanced by one bank credit. The sixty lines are
    // meant to be more than one page can hold.
    for (int i = 1; i <= 59; ++i)
        entries.push_back(kit::line_of(co.ledger("Expense " + std::to_string(i), "Indirect Expenses"), 10000));
    entries.push_back(kit::line_of(bank, -590000));
    Voucher v = kit::voucher(b, "Journal", 20260410, entries);
    save_voucher(b, v);

    RecordingPage p;
    print_saved_voucher(p, b, v.id);
    ASSERT_GE(p.pages.size(), 2u);
    EXPECT_EQ(p.begun, int(p.pages.size())) << "every page begun is ended";
    // This needs count to match whole texts: "Expense 1" is also the beginning of "Expense 10" to
    // "Expense 19", yet exactly one is expected. An entry lost or drawn twice at a page break
    // fails here.
    for (int i = 1; i <= 59; ++i)
        EXPECT_EQ(p.count("Expense " + std::to_string(i)), 1u) << i;
    EXPECT_EQ(p.count("HDFC Bank"), 1u);
    EXPECT_NE(p.find(0, "continued to page 2"), nullptr);
    EXPECT_NE(p.find(1, "Journal Voucher (page 2)"), nullptr);
    EXPECT_NE(p.find(1, "Particulars"), nullptr) << "headings repeated";
    const size_t last = p.pages.size() - 1;
    EXPECT_EQ(p.count("5,900.00"), 3u) << "the bank entry and both totals";
    // The amount in words belongs to the whole voucher, so it is looked for on the last page,
    // after the final entry.
    EXPECT_NE(p.find(last, "INR Five Thousand Nine Hundred Only"), nullptr);
    // Every text on every page must start more than 20 units above the bottom edge, so a page
    // break that comes too late is caught even when the text itself was recorded.
    for (const auto& page : p.pages)
        for (const auto& t : page.texts)
            EXPECT_LT(t.y, p.height - 20) << t.text;
    // The same voucher as a raster PDF: two pages that qpdf finds sound.
    std::string pdf = pdf_voucher_for_test(b, v.id);
    // An id that is not in the books has to throw, not give an empty PDF.
    EXPECT_THROW(pdf_voucher_for_test(b, v.id + 1000), std::runtime_error);
    kit::TempDir dir;
    std::string path = printkit::save(dir, "journal.pdf", pdf);
    printkit::Run check = printkit::run({"qpdf", "--check", path});
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("No syntax or stream encoding errors"), std::string::npos) << check.out;
    if (const char* keep = std::getenv("TAMSO_KEEP_PRINTS"))
        printkit::run({"pdftoppm", "-r", "60", "-png", path, std::string(keep) + "/journal"});
}

// A journal and a payment of a company with a long name and a 16-character
// number of wide letters, on each paper, read back from the vector PDF: no
// word over another, the number whole.
TEST(VoucherPrint, LongNumberAndCompanyNameKeepApartOnEveryPaper)
{
    kit::Company co(kit::company_info("Aravali Hardware and Sanitary Traders Pvt Ltd"));
    Books& b = co.books();
    const int64_t rent = co.ledger("Rent", "Indirect Expenses");
    const int64_t bank = co.ledger("HDFC Bank", "Bank Accounts");
    const std::string wide = "WWWWWWWWWWWWWWWW";
    kit::TempDir dir;
    for (const char* type : {"Journal", "Payment"}) {
        Voucher v = kit::voucher(b, type, 20260410, {kit::line_of(rent, 250000), kit::line_of(bank, -250000)}, 0, wide);
        for (const char* paper : {"A4", "A5", "Letter"}) {
            SCOPED_TRACE(std::string(type) + " on " + paper);
            // The paper is taken from this setting, so it must be stored before the voucher is
            // printed. The next pass overwrites it.
            b.meta_set("prt.paper", paper);
            PdfPage page;
            print_copies(page, b, v);
            std::string pdf;
            write_vector_pdf(pdf, page);
            const std::vector<std::vector<printkit::Word>> pages = printkit::pdf_words(dir, pdf);
            ASSERT_EQ(pages.size(), 1u);
            for (const std::string& o : printkit::overlapping_words(pages[0]))
                ADD_FAILURE() << o;
            // Counts the words equal to the full number. A number that is cut, or split into two
            // words by wrapping, matches nothing, and one printed twice gives 2.
            int whole = 0;
            for (const printkit::Word& w : pages[0]) {
                whole += w.text == wide;
                // No word may run past the right margin of 30 units. The extra half unit allows
                // for rounding in the positions read back.
                EXPECT_LE(w.x1, page.width - 30 + 0.5) << w.text;
            }
            EXPECT_EQ(whole, 1);
        }
    }
}

// A stock journal of long-named items on each paper, read back from the
// vector PDF: each name, its quantity and side read whole down their lines.
TEST(VoucherPrint, LongItemNamesOfAStockJournalWrapWhole)
{
    kit::Company co;
    Books& b = co.books();
    const std::vector<std::string> names = {"Basmati Rice Extra Long Grain Premium Aged 2 Years 5kg Bag",
                                            "Basmati Rice Extra Long Grain Premium Aged 2 Years 1kg Bag",
                                            "Rough Diamond Uncut Industrial Grade Assorted 100g Bar"};
    // There are no ledger entries: a stock journal keeps its lines in v.inv, filled below.
    Voucher v = kit::voucher(b, "Stock Journal", 20260410, {});
    for (size_t i = 0; i < names.size(); ++i) {
        InvLine l;
        l.item = co.item(names[i]);
        // The quantities are 2, 3 and 4, so each item can be told by its own number. Role 1, given
        // to the first, prints as (consumed) and role 2 as (produced).
        l.qty = double(i + 2);
        l.amount = 150000;
        l.role = i == 0 ? 1 : 2;
        v.inv.push_back(l);
    }
    save_voucher(b, v);
    kit::TempDir dir;
    for (const char* paper : {"A4", "A5", "Letter"}) {
        SCOPED_TRACE(paper);
        b.meta_set("prt.paper", paper);
        PdfPage page;
        print_saved_voucher(page, b, v.id);
        std::string pdf;
        write_vector_pdf(pdf, page);
        const std::vector<std::vector<printkit::Word>> pages = printkit::pdf_words(dir, pdf);
        ASSERT_EQ(pages.size(), 1u);
        for (const std::string& o : printkit::overlapping_words(pages[0]))
            ADD_FAILURE() << o;
        // The particulars' words, line by line.
        std::vector<printkit::Word> words;
        // Keeps the words that lie wholly in the particulars column: from x 55 to 230 units short
        // of the right edge, and below the heading at y 100. Words of the columns to the right
        // would otherwise break into the wrapped names.
        for (const printkit::Word& w : pages[0])
            if (w.x0 >= 55 && w.x1 <= page.width - 30 - 200 && w.y0 > 100)
                words.push_back(w);
        // Puts the words in reading order. Those whose y1 differs by no more than 1.5 count as one
        // line and go by x0: 200 and 201 are ordered left to right, while 200 and 212 are ordered
        // top to bottom.
        std::stable_sort(words.begin(), words.end(), [](const printkit::Word& a, const printkit::Word& c) {
            return std::abs(a.y1 - c.y1) > 1.5 ? a.y1 < c.y1 : a.x0 < c.x0;
        });
        // Joining with single blanks removes the line breaks, so a name wrapped over several lines
        // reads as one run again.
        std::string text;
        for (const printkit::Word& w : words)
            text += w.text + " ";
        // For the first item the text sought ends in "5kg Bag 2 Nos (consumed)". Name, quantity
        // and side must follow each other with no word between them, so a line of another item
        // mixed in fails.
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_NE(text.find(names[i] + " " + std::to_string(i + 2) + " Nos " + (i == 0 ? "(consumed)" : "(produced)")),
                      std::string::npos)
                << names[i] << "\n" << text;
        // None of the names holds two dots in a row, so finding them would mean a name was
        // shortened with dots instead of wrapped.
        EXPECT_EQ(text.find(".."), std::string::npos) << text;
    }
}

}
