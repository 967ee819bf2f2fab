// Reading a long report a piece at a time.
#include "reports/report_pages.h"

#include <algorithm>

#include "reports/builders.h"
#include "reports/run.h"

namespace {

// Vouchers of the Day Book read at a time: a slice's lines stay well within a few MB.
constexpr size_t kSliceVouchers = 5000;
// Lines of a whole report handed on at a time.
constexpr size_t kPieceLines = 2000;

// A whole table handed on a stretch of lines at a time, each stretch moved out of it.
bool hand_on_whole(RTable whole, const ReportPieceSink& sink, const ReportPieceProgress& progress)
{
    if (whole.sections.size() != 1 || whole.sections[0].rows.size() <= kPieceLines) {
        sink(whole, true, true);
        return true;
    }
    std::vector<RRow> rows = std::move(whole.sections[0].rows);
    const int64_t total = int64_t(rows.size());
    const RTable frame = std::move(whole);
    for (size_t at = 0; at < rows.size(); at += kPieceLines) {
        const size_t end = std::min(rows.size(), at + kPieceLines);
        const bool first = at == 0, last = end == rows.size();
        // Each stretch in a frame of its own: the sink may change it (the Sr column).
        RTable piece = frame;
        piece.sections[0].rows.assign(std::make_move_iterator(rows.begin() + std::ptrdiff_t(at)),
                                      std::make_move_iterator(rows.begin() + std::ptrdiff_t(end)));
        sink(piece, first, last);
        if (last) return true;
        if (progress && !progress(int64_t(end), total)) return false;
    }
    return true;
}

// Whether a cell after the first holds a digit other than 0.
bool any_amount(const RRow& r)
{
    for (size_t i = 1; i < r.cells.size(); ++i)
        if (std::any_of(r.cells[i].begin(), r.cells[i].end(), [](char c) { return c >= '1' && c <= '9'; })) return true;
    return false;
}

}

// A search's lines are kept by the whole build, which reads the book a chunk at a time.
bool report_reads_in_slices(const RQuery& q) { return q.kind == "daybook" && q.holds.empty(); }

const char* report_piece_unit(const RQuery& q) { return report_reads_in_slices(q) ? "vouchers" : "lines"; }

RTable read_report_slice(Books& books, const RQuery& q, DayBookSlice& slice)
{
    RQuery whole = q;
    whole.page = 0;
    return run_report(books, whole, [&slice](Books& b, const RQuery& asked) { return day_book_slice(b, asked, slice); });
}

bool read_report_pieces(Books& books, const RQuery& q, const ReportPieceSink& sink, const ReportPieceProgress& progress,
                        const ReportSliceStart& starts)
{
    RQuery whole = q;
    whole.page = 0;
    if (!report_reads_in_slices(whole)) return hand_on_whole(run_report(books, whole), sink, progress);
    // The count of vouchers in all, from a first page built over the figures kept per date
    // (a search or a ledger's vouchers are not counted there).
    int64_t total = 0;
    if (whole.id == 0 && whole.filter.empty()) {
        RQuery first = whole;
        first.page = 1;
        const RTable t = run_report(books, first);
        if (t.unlisted > 0) total = t.unlisted + 1;
    }
    DayBookSlice slice;
    slice.vouchers = kSliceVouchers;
    slice.dropped = day_book_dropped_column(books, whole);
    int64_t done = 0;
    for (bool first = true;; first = false) {
        if (starts) starts(slice);
        RTable piece = read_report_slice(books, whole, slice);
        done += int64_t(slice.listed);
        sink(piece, first, slice.last);
        if (slice.last) return true;
        if (progress && !progress(done, std::max(total, done))) return false;
    }
}

void SerialNumbers::add(RTable& piece)
{
    for (RSection& s : piece.sections) {
        if (s.headers.empty() || s.headers[0] == "Sr") continue;
        s.headers.insert(s.headers.begin(), "Sr");
        // Numbers of six figures and more want a wider column than the screen's, taken from
        // the widest column so that the amounts keep their room.
        const bool wide = next + int64_t(s.rows.size()) >= 100000;
        const auto widest = std::max_element(s.widths.begin(), s.widths.end());
        if (wide && widest != s.widths.end() && *widest > 2) --*widest;
        s.widths.insert(s.widths.begin(), wide ? 2 : 1);
        s.align.insert(s.align.begin(), 'c');
        const bool any_drill = std::any_of(s.rows.begin(), s.rows.end(), [](const RRow& r) { return !r.drill.empty(); });
        for (RRow& r : s.rows) {
            const bool numbered = r.level == 0 && (any_drill ? !r.drill.empty() : s.rows.size() != 1 || any_amount(r));
            r.cells.insert(r.cells.begin(), numbered ? std::to_string(++next) : std::string());
            if (!r.colours.empty()) r.colours.insert(r.colours.begin(), ' ');
        }
        for (RRow& r : s.lead) r.cells.insert(r.cells.begin(), std::string());
        for (RRow& r : s.closing) r.cells.insert(r.cells.begin(), std::string());
        if (s.has_total) s.total.cells.insert(s.total.cells.begin(), std::string());
    }
}
