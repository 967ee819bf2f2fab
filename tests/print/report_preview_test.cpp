// The preview of a long report laid out once and drawn a page at a time: every page drawn
// alone, from the piece of the report it begins in, is the same page of the whole print read
// piece by piece (its lines, running totals and serial numbers carried over from the pages
// before), and the pages drawn into a PDF read as those pages of the streamed PDF file.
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

// The report's print read piece by piece, numbered, as the print and the PDF file draw it.
std::vector<std::string> streamed(Books& b, const ReportPieces& pieces)
{
    printkit::RecordingPage page;
    ReportDrawing drawing(page, b);
    SerialNumbers sr;
    EXPECT_TRUE(read_report_pieces(b, pieces.query, [&](RTable& piece, bool first, bool last) {
        if (pieces.numbered) sr.add(piece);
        drawing.piece(piece, first, last);
    }));
    return page_texts(page);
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
    Books& b = co->books();
    struct Case {
        const char* kind;
        bool numbered, running;
        int pieces; // at least
    };
    for (const Case& c : {Case{"daybook", true, true, 3}, Case{"daybook", false, false, 3}, Case{"payable", true, false, 4}}) {
        SCOPED_TRACE(std::string(c.kind) + (c.numbered ? " numbered" : "") + (c.running ? " running" : ""));
        const ReportPieces pieces = year(c.kind, c.numbered, c.running);
        const std::vector<std::string> whole = streamed(b, pieces);
        auto index = std::make_shared<ReportPageIndex>();
        ASSERT_TRUE(lay_out_report_pages(b, pieces, *index));
        EXPECT_GE(index->piece_count(), c.pieces);
        ASSERT_EQ(size_t(index->pages()), whole.size());
        ASSERT_GT(whole.size(), 100u);
        // Backwards and from the end, as End and PgUp go, then a few forwards.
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
}

TEST_F(AReportPreview, PagesReadAsThoseOfTheStreamedPdf)
{
    Books& b = co->books();
    kit::TempDir dir;
    const ReportPieces pieces = year("daybook", true, true);
    const std::string file = dir.file("Day Book.pdf");
    {
        ReportFileStream out(b, file, "PDF");
        SerialNumbers sr;
        ASSERT_TRUE(read_report_pieces(b, pieces.query, [&](RTable& piece, bool first, bool last) {
            sr.add(piece);
            out.piece(piece, first, last);
        }));
        out.commit();
    }
    auto index = std::make_shared<ReportPageIndex>();
    ASSERT_TRUE(lay_out_report_pages(b, pieces, *index));
    // The first page, the one that runs from a slice of the book into the next, and the last.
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

// A page shown reads the piece of the book it begins in (and the next when it runs over):
// pieces of a thousand vouchers at most, so that a page typed on a cold disk reads little.
TEST_F(AReportPreview, APageShownReadsAThousandVouchersAtMost)
{
    Books& b = co->books();
    auto index = std::make_shared<ReportPageIndex>();
    ASSERT_TRUE(lay_out_report_pages(b, year("daybook", true, true), *index));
    EXPECT_GE(index->piece_count(), 11);
    for (const ReportPageIndex::Start& s : index->starts) {
        EXPECT_LE(s.slice.vouchers, 1000u);
        EXPECT_TRUE(s.slice.dates.empty()); // the index keeps no voucher's date
    }
}
