// Reading a long report a piece at a time.
#include "reports/report_pages.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "reports/builders.h"
#include "reports/run.h"
#include "util/money.h"
#include "util/text.h"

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

namespace {

// Takes each piece with the dates of the vouchers whose lines it made, in order (none for a
// report not read in slices).
using DatedSink = std::function<void(RTable& piece, bool first, bool last, const std::vector<int32_t>* dates)>;

bool read_dated(Books& books, const RQuery& q, const DatedSink& sink, const ReportPieceProgress& progress,
                const ReportSliceStart& starts = nullptr, size_t slice_vouchers = kSliceVouchers)
{
    RQuery whole = q;
    whole.page = 0;
    if (!report_reads_in_slices(whole))
        return hand_on_whole(
            run_report(books, whole), [&sink](RTable& piece, bool first, bool last) { sink(piece, first, last, nullptr); },
            progress);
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
    slice.vouchers = slice_vouchers != 0 ? slice_vouchers : kSliceVouchers;
    slice.dropped = day_book_dropped_column(books, whole);
    int64_t done = 0;
    for (bool first = true;; first = false) {
        if (starts) starts(slice);
        RTable piece = read_report_slice(books, whole, slice);
        done += int64_t(slice.listed);
        sink(piece, first, slice.last, &slice.dates);
        if (slice.last) return true;
        if (progress && !progress(done, std::max(total, done))) return false;
    }
}

// Whether the report is read with some of its lines left out.
bool leaves_out(const ReportPieces& p) { return p.picked || (p.hidden && !p.hidden->empty()); }

// Leaves out of each piece the lines of the vouchers hidden, then those of the vouchers not
// picked (a voucher's detail lines follow its own line), keeping the sums of the lines of
// each stage for the total.
struct LineFilter {
    explicit LineFilter(const ReportPieces& pieces, bool with_sums = true) : p(pieces), sums(with_sums) {}
    const ReportPieces& p;
    bool sums; // the lines' sums are kept
    LineSums all, shown, kept;
    int64_t lines = 0;
    // Per section, whether each line left by hide() is picked.
    std::vector<std::vector<bool>> picked;

    // Takes out the lines of the hidden vouchers and marks those picked; `ids` takes the
    // vouchers whose lines are kept.
    void hide(RTable& piece, const std::vector<int32_t>* dates, std::vector<int64_t>* ids = nullptr)
    {
        picked.assign(piece.sections.size(), {});
        size_t at = 0;
        for (size_t si = 0; si < piece.sections.size(); ++si) {
            RSection& s = piece.sections[si];
            std::vector<RRow> left;
            left.reserve(s.rows.size());
            bool keep = true, hidden = false;
            for (RRow& r : s.rows) {
                if (r.drill.rfind("voucher:", 0) == 0) {
                    VoucherKey v;
                    v.id = std::strtoll(r.drill.c_str() + 8, nullptr, 10);
                    v.date = dates && at < dates->size() ? (*dates)[at] : 0;
                    ++at;
                    hidden = p.hidden && p.hidden->has(v);
                    keep = !hidden && (!p.picked || p.picked->has(v));
                    if (keep && ids) ids->push_back(v.id);
                }
                if (sums) all.add(r);
                if (hidden) continue;
                if (sums) shown.add(r);
                if (keep) {
                    if (sums) kept.add(r);
                    ++lines;
                }
                picked[si].push_back(keep);
                left.push_back(std::move(r));
            }
            s.rows = std::move(left);
        }
    }

    // Takes out the lines not picked.
    void pick(RTable& piece) const
    {
        for (size_t si = 0; si < piece.sections.size() && si < picked.size(); ++si) {
            std::vector<RRow>& rows = piece.sections[si].rows;
            size_t to = 0;
            for (size_t i = 0; i < rows.size(); ++i)
                if (i < picked[si].size() && picked[si][i]) {
                    if (to != i) rows[to] = std::move(rows[i]);
                    ++to;
                }
            rows.resize(to);
        }
    }

    // The last piece's total made that of the lines written: that of the lines not hidden
    // first, then of those selected among them, as the screen makes them.
    void total(RTable& piece) const
    {
        for (RSection& s : piece.sections) {
            if (!s.has_total) continue;
            if (shown.rows() != all.rows()) {
                const RRow whole = s.total;
                total_of_lines(all, whole, shown, s.total);
            }
            if (kept.rows() != shown.rows()) {
                const RRow whole = s.total;
                total_of_lines(shown, whole, kept, s.total);
            }
        }
    }
};

// Reads into the filter the pieces that can hold a picked voucher, `ids` taking those kept: a
// long Day Book from its first voucher picked up to its last, so a few picked near the end
// read no more than those. The filter keeps no sums, as it does not see every line. False
// when stopped.
bool read_picked(Books& books, const ReportPieces& pieces, LineFilter& filter, std::vector<int64_t>* ids,
                 const ReportPieceProgress& progress)
{
    const VoucherPicks* picks = pieces.picked.get();
    if (!picks || picks->empty() || !report_reads_in_slices(pieces.query))
        return read_dated(
            books, pieces.query,
            [&](RTable& piece, bool, bool, const std::vector<int32_t>* dates) { filter.hide(piece, dates, ids); },
            progress);
    // Those added come before `from`, in order.
    const VoucherKey first = picks->added.empty() ? picks->from : picks->added.front();
    RQuery whole = pieces.query;
    whole.page = 0;
    DayBookSlice slice;
    slice.vouchers = kSliceVouchers;
    // The slice goes on after the voucher just before the first picked.
    slice.after_date = first.date;
    slice.after_id = first.id - 1;
    const int64_t total = picks->to_end ? picks->range_count : 0;
    int64_t done = 0;
    for (;;) {
        RTable piece = read_report_slice(books, whole, slice);
        done += int64_t(slice.listed);
        filter.hide(piece, &slice.dates, ids);
        if (slice.last) return true;
        if (!picks->to_end && VoucherKey{slice.after_date, slice.after_id} >= picks->added.back()) return true;
        if (progress && !progress(done, std::max(total, done))) return false;
    }
}

// The lines the reading keeps, counted by a reading of its own.
int64_t count_kept_lines(Books& books, const ReportPieces& pieces, const ReportPieceProgress& progress, bool& stopped)
{
    LineFilter filter(pieces, false);
    stopped = !read_picked(books, pieces, filter, nullptr, progress);
    return filter.lines;
}

}

bool read_report_pieces(Books& books, const RQuery& q, const ReportPieceSink& sink, const ReportPieceProgress& progress,
                        const ReportSliceStart& starts)
{
    return read_dated(
        books, q, [&sink](RTable& piece, bool first, bool last, const std::vector<int32_t>*) { sink(piece, first, last); },
        progress, starts);
}

bool read_dated_pieces(Books& books, const RQuery& q, const DatedPieceSink& sink, const ReportPieceProgress& progress,
                       const ReportSliceStart& starts, size_t slice_vouchers)
{
    return read_dated(books, q, sink, progress, starts, slice_vouchers);
}

bool leaves_lines_out(const ReportPieces& pieces) { return leaves_out(pieces); }

struct ReportLinesLeft::Reading {
    explicit Reading(const ReportPieces& pieces) : filter(pieces) {}
    LineFilter filter;
};

ReportLinesLeft::ReportLinesLeft(const ReportPieces& pieces)
    : m_pieces(pieces), m_selected(pieces.picked_lines), m_reading(std::make_unique<Reading>(m_pieces))
{
}

ReportLinesLeft::~ReportLinesLeft() = default;

bool ReportLinesLeft::count_selected(Books& books, const ReportPieceProgress& progress)
{
    if (!m_pieces.picked || m_selected >= 0) return true;
    bool stopped = false;
    m_selected = count_kept_lines(books, m_pieces, progress, stopped);
    return !stopped;
}

void ReportLinesLeft::count_on(RTable& piece) const
{
    // On every piece, which then heads its pages as the first does.
    if (m_pieces.picked) piece.company += "   (" + std::to_string(m_selected) + " selected lines)";
}

void ReportLinesLeft::piece(RTable& piece, bool last, const std::vector<int32_t>* dates, SerialNumbers& sr)
{
    // The hidden lines go first; the others are numbered as the screen shows them, and those
    // not picked go after.
    LineFilter& filter = m_reading->filter;
    filter.hide(piece, dates);
    if (last) {
        filter.total(piece);
        m_totals.clear();
        for (const RSection& s : piece.sections) m_totals.push_back(s.total);
    }
    if (m_pieces.numbered) sr.add(piece);
    filter.pick(piece);
    count_on(piece);
}

void ReportLinesLeft::again(RTable& piece, bool last, const std::vector<int32_t>* dates,
                            SerialNumbers& sr) const
{
    LineFilter filter(m_pieces, false);
    filter.hide(piece, dates);
    if (last)
        for (size_t s = 0; s < piece.sections.size() && s < m_totals.size(); ++s) piece.sections[s].total = m_totals[s];
    if (m_pieces.numbered) sr.add(piece);
    filter.pick(piece);
    count_on(piece);
}

bool read_report_pieces(Books& books, const ReportPieces& pieces, const ReportPieceSink& sink,
                        const ReportPieceProgress& progress)
{
    SerialNumbers sr;
    if (!leaves_out(pieces))
        return read_report_pieces(
            books, pieces.query,
            [&](RTable& piece, bool first, bool last) {
                if (pieces.numbered) sr.add(piece);
                sink(piece, first, last);
            },
            progress);
    ReportLinesLeft left(pieces);
    if (!left.count_selected(books, progress)) return false;
    return read_dated(
        books, pieces.query,
        [&](RTable& piece, bool first, bool last, const std::vector<int32_t>* dates) {
            left.piece(piece, last, dates, sr);
            sink(piece, first, last);
        },
        progress);
}

bool report_piece_vouchers(Books& books, const ReportPieces& pieces, std::vector<int64_t>& ids,
                           const ReportPieceProgress& progress)
{
    LineFilter filter(pieces, false);
    return read_picked(books, pieces, filter, &ids, progress);
}

bool report_line_sums(Books& books, const ReportPieces& pieces, LineSums& all, LineSums& shown,
                      const ReportPieceProgress& progress)
{
    LineFilter filter(pieces);
    const bool whole = read_dated(
        books, pieces.query,
        [&filter](RTable& piece, bool, bool, const std::vector<int32_t>* dates) { filter.hide(piece, dates); }, progress);
    all = std::move(filter.all);
    shown = std::move(filter.shown);
    return whole;
}

RTable report_of_pieces(Books& books, const ReportPieces& pieces)
{
    RTable out;
    read_report_pieces(books, pieces, [&out](RTable& piece, bool first, bool last) {
        if (first) {
            out = std::move(piece);
            return;
        }
        for (size_t s = 0; s < piece.sections.size() && s < out.sections.size(); ++s) {
            RSection& to = out.sections[s];
            RSection& from = piece.sections[s];
            to.rows.insert(to.rows.end(), std::make_move_iterator(from.rows.begin()), std::make_move_iterator(from.rows.end()));
            if (last) {
                to.total = std::move(from.total);
                to.has_total = from.has_total;
                to.closing = std::move(from.closing);
            }
        }
        if (last) out.notes = std::move(piece.notes);
    });
    return out;
}

bool VoucherPicks::has(const VoucherKey& v) const
{
    if (to_end && v >= from) return !std::binary_search(dropped.begin(), dropped.end(), v);
    return std::binary_search(added.begin(), added.end(), v);
}

namespace {

// Puts the key into the ordered list, or takes it out when it is there.
void flip(std::vector<VoucherKey>& keys, const VoucherKey& v)
{
    const auto at = std::lower_bound(keys.begin(), keys.end(), v);
    if (at != keys.end() && *at == v) keys.erase(at);
    else keys.insert(at, v);
}

}

void VoucherPicks::toggle(const VoucherKey& v) { flip(to_end && v >= from ? dropped : added, v); }

void VoucherPicks::add(const VoucherKey& v)
{
    if (!has(v)) toggle(v);
}

void VoucherPicks::add_to_end(const VoucherKey& v, int64_t count)
{
    VoucherPicks range;
    range.to_end = true;
    range.from = v;
    range.range_count = count;
    add(range);
}

void VoucherPicks::add(const VoucherPicks& other)
{
    if (other.to_end) {
        const VoucherKey f = other.from;
        std::vector<VoucherKey> left_out;
        if (!to_end || f <= from) {
            // The range from `f` on: out of it stay those the other leaves out and these lack.
            for (const VoucherKey& v : other.dropped)
                if (!has(v)) left_out.push_back(v);
            std::erase_if(added, [&f](const VoucherKey& v) { return v >= f; });
            to_end = true;
            from = f;
            range_count = other.range_count;
        } else {
            // This range from before `f`: those it left out from `f` on come in unless the other
            // leaves them out too.
            for (const VoucherKey& v : dropped)
                if (v < f || std::binary_search(other.dropped.begin(), other.dropped.end(), v)) left_out.push_back(v);
        }
        dropped = std::move(left_out);
    }
    for (const VoucherKey& v : other.added) add(v);
}

namespace {

// An amount cell: blank is 0; "1,234.50", "(-)5.00", "1,234.50 Dr" and "... Cr". `side` tells
// whether it is written with its side.
std::optional<int64_t> amount_cell(std::string_view cell, bool* side = nullptr)
{
    if (side) *side = false;
    if (std::all_of(cell.begin(), cell.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }))
        return 0;
    // Text that no amount begins with.
    const char first = cell.front();
    if (!(first >= '0' && first <= '9') && first != '(' && first != '-' && first != ' ' && first != '\t' && first != ',' &&
        first != '.' && first != '\r' && first != '\n')
        return std::nullopt;
    std::string t = trim(cell);
    if (side) *side = false;
    if (t.empty()) return 0;
    int sign = 1;
    if (t.size() > 3 && (t.ends_with(" Dr") || t.ends_with(" Cr"))) {
        sign = t.ends_with(" Cr") ? -1 : 1;
        if (side) *side = true;
        t = trim(std::string_view(t).substr(0, t.size() - 3));
    }
    for (char c : t)
        if (!(c >= '0' && c <= '9') && c != ',' && c != '.' && c != '(' && c != ')' && c != '-') return std::nullopt;
    bool ok = false;
    const int64_t paise = parse_amount(t, &ok) * sign;
    if (!ok) return std::nullopt;
    return paise;
}

}

void LineSums::add_to(std::vector<Col>& cols, size_t c, const std::optional<int64_t>& paise)
{
    if (cols.size() <= c) cols.resize(c + 1);
    if (!paise) cols[c].ok = false;
    else cols[c].sum += *paise;
}

void LineSums::add(const RRow& r)
{
    ++m_rows;
    m_top = std::min(m_top, r.level);
    if (r.heading) return;
    std::vector<Col>& level = m_level[r.level];
    std::vector<Col>* counted = r.second ? nullptr : &m_counted[r.level];
    for (size_t c = 0; c < r.cells.size(); ++c) {
        const std::optional<int64_t> paise = amount_cell(r.cells[c]);
        add_to(m_all, c, paise);
        add_to(level, c, paise);
        if (counted) add_to(*counted, c, paise);
    }
}

std::optional<int64_t> LineSums::sum(size_t c, int rule, int32_t top) const
{
    const std::vector<Col>* cols = &m_all;
    if (rule != 0) {
        const auto& by = rule == 1 ? m_level : m_counted;
        const auto it = by.find(top);
        if (it == by.end()) return 0;
        cols = &it->second;
    }
    if (c >= cols->size()) return 0;
    const Col& col = (*cols)[c];
    if (!col.ok) return std::nullopt;
    return col.sum;
}

void total_of_lines(const LineSums& full, const RRow& full_total, const LineSums& kept, RRow& total)
{
    const int32_t top = full.top();
    for (size_t c = 0; c < total.cells.size() && c < full_total.cells.size(); ++c) {
        const std::string& cell = full_total.cells[c];
        bool side = false;
        const std::optional<int64_t> whole = amount_cell(cell, &side);
        if (!whole || trim(cell).empty()) continue; // a caption, or nothing to recompute
        std::optional<int> found;
        for (int rule : {0, 1, 2}) {
            const std::optional<int64_t> sum = full.sum(c, rule, top);
            if (sum && *sum == *whole) {
                found = rule;
                break;
            }
        }
        const std::optional<int64_t> sum = found ? kept.sum(c, *found, top) : std::nullopt;
        total.cells[c] = !sum ? std::string() : side ? fmt_dr_cr(*sum) : fmt_amount(*sum, true);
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
