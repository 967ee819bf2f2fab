// A long report's preview laid out once and drawn a page at a time.
#include "print/report_preview.h"

#include <algorithm>

namespace {

// Pieces of a report read in slices kept at hand: the one a page begins in and the next.
constexpr size_t kPiecesRead = 3;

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

// Feeds each piece to a drawing that shows nothing and collects a mark at each page break it
// reports. A false return, from the count or from the reading, can leave the index partly filled,
// so it is not to be drawn from.
bool lay_out_report_pages(Books& books, const ReportPieces& pieces, ReportPageIndex& index,
                          const ReportPieceProgress& progress)
{
    index = ReportPageIndex{};
    index.pieces = pieces;
    const bool sliced = report_reads_in_slices(pieces.query);
    LayoutPage page;
    ReportDrawing drawing(page, books);
    drawing.on_page = [&index](const ReportPageMark& mark, int) { index.marks.push_back(mark); };
    SerialNumbers sr;
    DayBookSlice before;
    if (leaves_lines_out(pieces)) {
        index.left = std::make_shared<ReportLinesLeft>(pieces);
        if (!index.left->count_selected(books, progress)) return false;
    }
    return read_dated_pieces(
        books, pieces.query,
        [&](RTable& piece, bool first, bool last, const std::vector<int32_t>* dates) {
            // Recorded before the numbering below moves `sr` on, so that reading the piece again
            // numbers its lines from the same value.
            if (sliced) index.starts.push_back({before, sr.next});
            if (index.left) index.left->piece(piece, last, dates, sr);
            else if (pieces.numbered) sr.add(piece);
            // Drawn after lines are left out and numbered, as a page shown later is, and before
            // the move below takes the table's contents away.
            drawing.piece(piece, first, last);
            if (!sliced) index.kept.push_back(std::make_shared<const RTable>(std::move(piece)));
        },
        progress,
        [&before](const DayBookSlice& s) {
            // Where the piece starts, without the dates of the piece before.
            before = s;
            before.dates = {};
        },
        kPreviewSliceVouchers);
}

ReportPageDrawer::ReportPageDrawer(std::shared_ptr<const ReportPageIndex> index) : m_index(std::move(index)) {}

// Gives the piece as the layout saw it: kept whole, still at hand, or read again from its recorded
// start with the same lines left out and the same numbering.
std::shared_ptr<const RTable> ReportPageDrawer::piece(Books& books, int64_t p)
{
    const ReportPageIndex& x = *m_index;
    if (x.starts.empty()) return x.kept.at(size_t(p));
    for (const auto& [at, table] : m_read)
        if (at == p) return table;
    const ReportPageIndex::Start& start = x.starts.at(size_t(p));
    // A copy, as the index is shared and const; the reading sets the `last` and `dates` used
    // below.
    DayBookSlice slice = start.slice;
    RTable read = read_report_slice(books, x.pieces.query, slice);
    SerialNumbers sr;
    sr.next = start.numbered_from;
    if (x.left) x.left->again(read, slice.last, &slice.dates, sr);
    else if (x.pieces.numbered) sr.add(read);
    auto table = std::make_shared<const RTable>(std::move(read));
    m_read.emplace_back(p, table);
    // The piece read longest ago goes first, however recently it was used. A caller still holding
    // it keeps it alive through its shared pointer.
    if (m_read.size() > kPiecesRead) m_read.pop_front();
    return table;
}

void ReportPageDrawer::draw(Page& page, Books& books, int n)
{
    const ReportPageIndex& x = *m_index;
    n = std::clamp(n, 0, x.pages() - 1);
    // The first page has no mark, so page n begins at mark n - 1: with 4 marks there are 5 pages,
    // and a request for page 7 is clamped to 4 and starts from marks[3].
    const ReportPageMark* from = n == 0 ? nullptr : &x.marks[size_t(n - 1)];
    ReportDrawing drawing(page, books);
    drawing.only_page(from, n + 1);
    const int64_t count = x.piece_count();
    // Pieces before the page's own are never read, and the loop ends as soon as the drawing has
    // passed the page. `first` and `last` still refer to the whole report.
    for (int64_t p = from ? from->piece : 0; p < count && !drawing.done(); ++p)
        drawing.piece(*piece(books, p), p == 0, p == count - 1);
}
