// The preview of a long report laid out once and drawn a page at a time: every page drawn
// alone, from the piece of the report it begins in, is the same page of the whole print read
// piece by piece (its lines, running totals and serial numbers carried over from the pages
// before), and the pages drawn into a PDF read as those pages of the streamed PDF file; so with
// a long Day Book's lines selected or hidden by voucher, which each piece leaves out as it is
// read, the preview holding no line of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/party_nets.h"
#include "platform/page_canvas.h"
#include "print/device_page.h"
#include "print/paper.h"
#include "print/printing.h"
#include "print/report_preview.h"
#include "print/report_stream.h"
#include "reports/day_figures.h"
#include "tests/kit/company.h"
#include "tests/kit/tempdir.h"
#include "tests/kit/vouchers.h"
#include "tests/print/print_kit.h"
#include "tests/print/recording_page.h"

namespace {

// Each page's texts, one line per text: where it stands and what it says.
std::vector<std::string> page_texts(const printkit::RecordingPage& page)
{
    std::vector<std::string> out;
    for (const printkit::DrawnPage& p : page.pages) {
        std::string text;
        for (const printkit::DrawnText& t : p.texts)
            text += std::to_string(int(t.x * 100)) + " " + std::to_string(int(t.y * 100)) + (t.bold ? " b " : " ") +
                    t.text + "\n";
        text += std::to_string(p.lines.size()) + " lines " + std::to_string(p.fills) + " fills\n";
        out.push_back(std::move(text));
    }
    return out;
}

// The report's print read piece by piece, numbered, its lines selected and hidden left out,
// as the print and the PDF file draw it.
std::vector<std::string> streamed(Books& b, const ReportPieces& pieces)
{
    printkit::RecordingPage page;
    ReportDrawing drawing(page, b);
    EXPECT_TRUE(read_report_pieces(b, pieces, [&](RTable& piece, bool first, bool last) {
        drawing.piece(piece, first, last);
    }));
    return page_texts(page);
}

// The report's PDF file as the print writes it.
void write_pdf(Books& b, const ReportPieces& pieces, const std::string& file)
{
    ReportFileStream out(b, file, "PDF");
    ASSERT_TRUE(read_report_pieces(b, pieces, [&](RTable& piece, bool first, bool last) { out.piece(piece, first, last); }));
    out.commit();
}

// The text pdftotext reads from pages `from` to `to` of a PDF file.
std::string pdf_text(const std::string& file, int from, int to)
{
    const printkit::Run r =
        printkit::run({"pdftotext", "-layout", "-f", std::to_string(from), "-l", std::to_string(to), file, "-"});
    EXPECT_EQ(r.status, 0) << r.out;
    return r.out;
}

class AReportPreview : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        co = new kit::Company();
        // More vouchers than a slice of the Day Book and lines than a stretch of the bills.
        kit::bulk_mill_journals(*co, 11000);
        ASSERT_TRUE(refresh_party_nets(co->books().db));
        keep_day_figures(co->books());
    }
    static void TearDownTestSuite()
    {
        delete co;
        co = nullptr;
    }
    static kit::Company* co;

    // Each page drawn alone, backwards from the end (as End and PgUp go) then a few forwards,
    // is that page of the print read piece by piece.
    static void expect_pages_alone(const ReportPieces& pieces, int64_t least_pieces)
    {
        Books& b = co->books();
        const std::vector<std::string> whole = streamed(b, pieces);
        auto index = std::make_shared<ReportPageIndex>();
        ASSERT_TRUE(lay_out_report_pages(b, pieces, *index));
        EXPECT_GE(index->piece_count(), least_pieces);
        ASSERT_EQ(size_t(index->pages()), whole.size());
        ASSERT_GT(whole.size(), 100u);
        ReportPageDrawer drawer(index);
        std::vector<int> order;
        for (int n = index->pages() - 1; n >= 0; --n) order.push_back(n);
        for (int n : {0, 1, index->pages() / 2, 2}) order.push_back(n);
        for (int n : order) {
            printkit::RecordingPage page;
            drawer.draw(page, b, n);
            const std::vector<std::string> one = page_texts(page);
            ASSERT_EQ(one.size(), 1u) << "page " << n + 1;
            ASSERT_EQ(one[0], whole[size_t(n)]) << "page " << n + 1;
        }
    }

    // The first page, the one that runs from a slice of the book into the next, and the last,
    // each drawn alone into a PDF, read as those pages of the streamed PDF file.
    static void expect_pdf_pages(const ReportPieces& pieces)
    {
        Books& b = co->books();
        kit::TempDir dir;
        const std::string file = dir.file("Day Book.pdf");
        ASSERT_NO_FATAL_FAILURE(write_pdf(b, pieces, file));
        auto index = std::make_shared<ReportPageIndex>();
        ASSERT_TRUE(lay_out_report_pages(b, pieces, *index));
        int across = -1;
        for (size_t k = 1; k < index->marks.size() && across < 0; ++k)
            if (index->marks[k].piece > index->marks[k - 1].piece && index->marks[k].row > 0) across = int(k);
        ASSERT_GT(across, 0);
        ReportPageDrawer drawer(index);
        for (int n : {0, across, index->pages() - 1}) {
            SCOPED_TRACE("page " + std::to_string(n + 1));
            const std::string one = dir.file("page" + std::to_string(n + 1) + ".pdf");
            GdiPage sized(nullptr, 1, 1, 0, 0);
            page_size(sized, b, true);
            std::unique_ptr<plat::PageCanvas> doc = plat::PageCanvas::document(one, sized.width, sized.height, kPrinterDpi);
            ASSERT_TRUE(doc && doc->ok());
            {
                GdiPage page(doc.get(), kPrinterDpi / 72.0, kPrinterDpi / 72.0, 0, 0);
                page.fixed_size = true;
                page.width = sized.width;
                page.height = sized.height;
                drawer.draw(page, b, n);
            }
            ASSERT_TRUE(doc->finish());
            const std::string text = pdf_text(one, 1, 1);
            EXPECT_NE(text.find("Day Book"), std::string::npos) << text;
            EXPECT_EQ(text, pdf_text(file, n + 1, n + 1));
        }
    }

    // The vouchers of the book in its order.
    static std::vector<VoucherKey> book()
    {
        std::vector<VoucherKey> out;
        Stmt st(co->books().db, "SELECT date, id FROM vouchers ORDER BY date, id");
        while (st.step()) out.push_back({int32_t(st.column_int(0)), st.column_int(1)});
        return out;
    }
    // Vouchers picked as a long Day Book's keys pick them: a few by hand, then those from
    // `from` to the end less every 7th, then a few of those left out again.
    static VoucherPicks picked(size_t from)
    {
        const std::vector<VoucherKey> all = book();
        VoucherPicks p;
        for (size_t i : {size_t(1), size_t(4), size_t(5), from / 2, from - 1}) p.add(all.at(i));
        p.add_to_end(all.at(from), int64_t(all.size() - from));
        for (size_t i = from + 3; i < all.size(); i += 7) p.toggle(all.at(i));
        return p;
    }
    // Hidden as Ctrl+R hides them: a stretch across a slice's end and a line here and there.
    static VoucherPicks hidden()
    {
        const std::vector<VoucherKey> all = book();
        VoucherPicks h;
        for (size_t i = 4800; i < 5400; ++i) h.add(all.at(i));
        for (size_t i : {size_t(0), size_t(2), size_t(9000), all.size() - 1}) h.add(all.at(i));
        return h;
    }
    // The year's Day Book with those picked and hidden, as the screen hands it to the print.
    static ReportPieces left(bool pick, bool hide, bool numbered, bool running, bool detailed = false)
    {
        ReportPieces p = year("daybook", numbered, running);
        p.query.detailed = detailed;
        if (pick) p.picked = std::make_shared<const VoucherPicks>(picked(3000));
        if (hide) p.hidden = std::make_shared<const VoucherPicks>(hidden());
        if (pick && !hide && !detailed) p.picked_lines = p.picked->count();
        return p;
    }

    static ReportPieces year(const char* kind, bool numbered, bool running = false)
    {
        ReportPieces p;
        p.query.kind = kind;
        p.query.from = 20260401;
        p.query.to = 20270331;
        p.query.today = co->books().today;
        p.query.running = running;
        p.numbered = numbered;
        return p;
    }
};

kit::Company* AReportPreview::co = nullptr;

}

TEST_F(AReportPreview, DrawsEachPageAloneAsTheWholePrintDrawsIt)
{
    struct Case {
        const char* kind;
        bool numbered, running;
        int pieces; // at least
    };
    for (const Case& c : {Case{"daybook", true, true, 3}, Case{"daybook", false, false, 3}, Case{"payable", true, false, 4}}) {
        SCOPED_TRACE(std::string(c.kind) + (c.numbered ? " numbered" : "") + (c.running ? " running" : ""));
        const ReportPieces pieces = year(c.kind, c.numbered, c.running);
        EXPECT_NO_FATAL_FAILURE(expect_pages_alone(pieces, c.pieces));
    }
}

// A long Day Book's lines selected, or with lines hidden, or both (the company line then
// counts the lines selected by a reading of its own): each page drawn alone from the piece it
// begins in, those lines left out as the reading leaves them, is the same page of the print.
TEST_F(AReportPreview, DrawsEachPageOfTheLinesLeftAloneAsTheirPrintDrawsIt)
{
    struct Case {
        const char* name;
        bool pick, hide, numbered, running, detailed;
    };
    for (const Case& c : {Case{"selected", true, false, true, true, false}, Case{"hidden", false, true, true, true, false},
                          Case{"selected and hidden", true, true, false, false, false},
                          Case{"selected, detailed", true, false, true, false, true}}) {
        SCOPED_TRACE(c.name);
        EXPECT_NO_FATAL_FAILURE(expect_pages_alone(left(c.pick, c.hide, c.numbered, c.running, c.detailed), 3));
    }
}

// What the preview holds of a selection does not grow with it: where each piece and page
// begins and the total of the lines left, never a line nor a voucher's date; a selection of
// every voucher holds as many pieces' starts as one of a handful, one per piece of the book.
TEST_F(AReportPreview, HoldsNoLineOfASelection)
{
    Books& b = co->books();
    const std::vector<VoucherKey> all = book();
    ReportPieces few = year("daybook", true);
    VoucherPicks handful;
    for (size_t i : {size_t(10), size_t(6000), all.size() - 2}) handful.add(all.at(i));
    few.picked = std::make_shared<const VoucherPicks>(handful);
    ReportPieces every = year("daybook", true);
    VoucherPicks whole;
    whole.add_to_end(all.front(), int64_t(all.size()));
    every.picked = std::make_shared<const VoucherPicks>(whole);
    every.picked_lines = whole.count();

    ReportPageIndex small, large;
    ASSERT_TRUE(lay_out_report_pages(b, few, small));
    ASSERT_TRUE(lay_out_report_pages(b, every, large));
    EXPECT_EQ(small.pages(), 1);
    EXPECT_GT(large.pages(), 100);
    for (const ReportPageIndex* x : {&small, &large}) {
        EXPECT_TRUE(x->kept.empty());
        EXPECT_EQ(x->starts.size(), (all.size() + kPreviewSliceVouchers - 1) / kPreviewSliceVouchers);
        for (const ReportPageIndex::Start& s : x->starts) EXPECT_TRUE(s.slice.dates.empty());
        EXPECT_NE(x->left, nullptr);
    }
    // Its last page drawn alone is that of the print.
    const std::vector<std::string> pages = streamed(b, every);
    ASSERT_EQ(size_t(large.pages()), pages.size());
    ReportPageDrawer drawer(std::make_shared<const ReportPageIndex>(std::move(large)));
    printkit::RecordingPage last;
    drawer.draw(last, b, int(pages.size()) - 1);
    EXPECT_EQ(page_texts(last).at(0), pages.back());
}

// The pages of the lines left read as those of the streamed PDF: the first, the last, and one
// that runs from a slice of the book into the next.
TEST_F(AReportPreview, PagesOfTheLinesLeftReadAsThoseOfTheStreamedPdf)
{
    for (bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "selected and hidden" : "selected");
        EXPECT_NO_FATAL_FAILURE(expect_pdf_pages(left(true, hide, true, true)));
    }
}

TEST_F(AReportPreview, PagesReadAsThoseOfTheStreamedPdf)
{
    EXPECT_NO_FATAL_FAILURE(expect_pdf_pages(year("daybook", true, true)));
}

// A page shown reads the piece of the book it begins in (and the next when it runs over):
// pieces of a thousand vouchers at most, so that a page typed on a cold disk reads little,
// and the index keeps no voucher's date of them.
TEST_F(AReportPreview, APageShownReadsAThousandVouchersAtMost)
{
    Books& b = co->books();
    auto index = std::make_shared<ReportPageIndex>();
    ASSERT_TRUE(lay_out_report_pages(b, year("daybook", true, true), *index));
    EXPECT_GE(index->piece_count(), 11);
    for (const ReportPageIndex::Start& s : index->starts) {
        EXPECT_LE(s.slice.vouchers, 1000u);
        EXPECT_TRUE(s.slice.dates.empty());
    }
}
