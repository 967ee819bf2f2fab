// A long report's preview laid out once and drawn a page at a time.
#include "print/report_preview.h"

#include <algorithm>

#include "reports/builders.h"
#include "reports/run.h"

namespace {

// Pieces of a report read in slices kept at hand: the one a page begins in and the next.
constexpr size_t kPiecesRead = 3;
// Vouchers of a piece of the preview: a page shown reads the piece it begins in (and the
// next when it runs over), a small part of the book on a cold disk.
constexpr size_t kPreviewSliceVouchers = 1000;

// A page that draws nothing: the layout pass needs only where the pages break, which no
// text's width moves.
class LayoutPage : public Page {
public:
    void begin_page() override {}
    void end_page() override {}
    void text(double, double, const std::string&, bool, double, bool) override {}
    void line(double, double, double, double, double) override {}
    void fill_rect(double, double, double, double, int) override {}
    double text_width(const std::string&, bool, double) override { return 0; }
    void image(double, double, double, double, const std::string&) override {}
};

}

bool lay_out_report_pages(Books& books, const ReportPieces& pieces, ReportPageIndex& index,
                          const ReportPieceProgress& progress)
{
    index = ReportPageIndex{};
    index.pieces = pieces;
    LayoutPage page;
    ReportDrawing drawing(page, books);
    drawing.on_page = [&index](const ReportPageMark& mark, int) { index.marks.push_back(mark); };
    SerialNumbers sr;
    if (leaves_lines_out(pieces)) {
        index.left = std::make_shared<ReportLinesLeft>(pieces);
        if (!index.left->count_selected(books, progress)) return false;
    }
    // Each piece as the reading made it: the lines left out and the others numbered on.
    auto take = [&](RTable& piece, bool last, const std::vector<int32_t>* dates) {
        if (index.left) index.left->piece(piece, last, dates, sr);
        else if (pieces.numbered) sr.add(piece);
    };
    if (!report_reads_in_slices(pieces.query))
        return read_dated_pieces(
            books, pieces.query,
            [&](RTable& piece, bool first, bool last, const std::vector<int32_t>* dates) {
                take(piece, last, dates);
                drawing.piece(piece, first, last);
                index.kept.push_back(std::make_shared<const RTable>(std::move(piece)));
            },
            progress);
    // Read as read_dated_pieces reads it, in smaller slices, each one's start kept.
    RQuery whole = pieces.query;
    whole.page = 0;
    int64_t total = 0;
    if (progress && whole.id == 0 && whole.filter.empty()) {
        RQuery first = whole;
        first.page = 1;
        const RTable t = run_report(books, first);
        if (t.unlisted > 0) total = t.unlisted + 1;
    }
    DayBookSlice slice;
    slice.vouchers = kPreviewSliceVouchers;
    slice.dropped = day_book_dropped_column(books, whole);
    int64_t done = 0;
    for (bool first = true;; first = false) {
        DayBookSlice before = slice;
        before.dates = {}; // what the slice before listed: not needed to read on
        index.starts.push_back({std::move(before), sr.next});
        RTable piece = read_report_slice(books, whole, slice);
        done += int64_t(slice.listed);
        take(piece, slice.last, &slice.dates);
        drawing.piece(piece, first, slice.last);
        if (slice.last) return true;
        if (progress && !progress(done, std::max(total, done))) return false;
    }
}

ReportPageDrawer::ReportPageDrawer(std::shared_ptr<const ReportPageIndex> index) : m_index(std::move(index)) {}

std::shared_ptr<const RTable> ReportPageDrawer::piece(Books& books, int64_t p)
{
    const ReportPageIndex& x = *m_index;
    if (x.starts.empty()) return x.kept.at(size_t(p));
    for (const auto& [at, table] : m_read)
        if (at == p) return table;
    const ReportPageIndex::Start& start = x.starts.at(size_t(p));
    DayBookSlice slice = start.slice;
    RTable read = read_report_slice(books, x.pieces.query, slice);
    SerialNumbers sr;
    sr.next = start.numbered_from;
    if (x.left) x.left->again(read, slice.last, &slice.dates, sr);
    else if (x.pieces.numbered) sr.add(read);
    auto table = std::make_shared<const RTable>(std::move(read));
    m_read.emplace_back(p, table);
    if (m_read.size() > kPiecesRead) m_read.pop_front();
    return table;
}

void ReportPageDrawer::draw(Page& page, Books& books, int n)
{
    const ReportPageIndex& x = *m_index;
    n = std::clamp(n, 0, x.pages() - 1);
    const ReportPageMark* from = n == 0 ? nullptr : &x.marks[size_t(n - 1)];
    ReportDrawing drawing(page, books);
    drawing.only_page(from, n + 1);
    const int64_t count = x.piece_count();
    for (int64_t p = from ? from->piece : 0; p < count && !drawing.done(); ++p)
        drawing.piece(*piece(books, p), p == 0, p == count - 1);
}
