// A long report read a piece at a time, for a file written as it is read: the Day Book of
// a long year (whole, or of one voucher type) comes a slice of vouchers at a time, as the
// screen pages it, so no more than a slice's lines are ever held; any other report comes
// whole, in one piece. Each piece is a table shaped as the whole report: the title, the
// company line and the section's headers, widths and alignment; the first piece holds the
// section's lead lines, every piece a stretch of its body lines in order, and the last the
// total, the closing lines and the notes.
#pragma once
#include <climits>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/books.h"
#include "reports/builders.h"
#include "reports/report.h"

// Takes each piece, which it may change: whether it is the first and whether it is the last.
using ReportPieceSink = std::function<void(RTable& piece, bool first, bool last)>;
// Told after each piece but the last how far the reading got: vouchers read of those in
// all (0 when not known); false stops it.
using ReportPieceProgress = std::function<bool(int64_t done, int64_t total)>;

// Whether the report reads in slices rather than whole.
bool report_reads_in_slices(const RQuery& q);
// What its progress counts: "vouchers" for a report read in slices, else "lines" (a whole
// report is handed on a stretch of lines at a time).
const char* report_piece_unit(const RQuery& q);

// A voucher's place in the Day Book's order: by date, then id.
struct VoucherKey {
    int32_t date = 0;
    int64_t id = 0;
    auto operator<=>(const VoucherKey&) const = default;
};

// Vouchers of a long Day Book the user picked (selected or hid), known by their place in
// the book's order rather than by lines of a table: every voucher from `from` on (when
// `to_end`), less those `dropped`, and those `added` before it.
struct VoucherPicks {
    bool to_end = false;
    VoucherKey from{};
    int64_t range_count = 0;         // vouchers from `from` on when it was picked
    std::vector<VoucherKey> added{};   // before `from` (any, without a range), in order
    std::vector<VoucherKey> dropped{}; // from `from` on, in order

    bool empty() const { return !to_end && added.empty(); }
    // The vouchers picked, as counted when they were.
    int64_t count() const { return (to_end ? range_count - int64_t(dropped.size()) : 0) + int64_t(added.size()); }
    bool has(const VoucherKey& v) const;
    // Picks the voucher, or leaves it out when it was picked.
    void toggle(const VoucherKey& v);
    void add(const VoucherKey& v);
    // Picks every voucher from `v` on, `count` of them.
    void add_to_end(const VoucherKey& v, int64_t count);
    // Picks those `other` picks.
    void add(const VoucherPicks& other);
};

// A long report that a screen shows a page of, to be read afresh piece by piece for its
// file or print: the whole report of the query, its lines numbered as the screen numbers
// them when `numbered` is set. A long Day Book's file of the lines selected keeps only the
// lines of the vouchers `picked`, its company line counting `picked_lines` selected lines
// (-1: counted by a first reading), and one with lines hidden leaves out those of the
// vouchers `hidden`; the total is then that of the lines written.
struct ReportPieces {
    RQuery query{};
    bool numbered = false;
    std::shared_ptr<const VoucherPicks> picked{};
    int64_t picked_lines = -1;
    std::shared_ptr<const VoucherPicks> hidden{};
};

// The "Sr" column the report screen numbers its lines with, added to pieces as they come:
// the lines of a section whose lines drill down are numbered on when they drill down and
// stand at the top level.
struct SerialNumbers {
    int64_t next = 0;
    void add(RTable& piece);
};

// Told before each piece of a report read in slices where its reading starts: the slice
// read_report_slice reads that piece again from.
using ReportSliceStart = std::function<void(const DayBookSlice& before)>;

// Reads the whole report of the query (its page ignored) piece by piece into the sink;
// false when the progress stopped it (the sink then had no last piece).
bool read_report_pieces(Books& books, const RQuery& q, const ReportPieceSink& sink,
                        const ReportPieceProgress& progress = nullptr, const ReportSliceStart& starts = nullptr);
// The piece of a report read in slices that follows `slice` (a start told to a
// ReportSliceStart), as read_report_pieces reads it; `slice` moves on past it.
RTable read_report_slice(Books& books, const RQuery& q, DayBookSlice& slice);

// Takes each piece with the dates of the vouchers whose lines it made, in order (null for a
// report not read in slices).
using DatedPieceSink =
    std::function<void(RTable& piece, bool first, bool last, const std::vector<int32_t>* dates)>;
// read_report_pieces of the query, each piece handed on with those dates; a report read in
// slices comes `slice_vouchers` vouchers a piece (0: as read_report_pieces reads it).
bool read_dated_pieces(Books& books, const RQuery& q, const DatedPieceSink& sink,
                       const ReportPieceProgress& progress = nullptr, const ReportSliceStart& starts = nullptr,
                       size_t slice_vouchers = 0);

// Whether a reading of `pieces` leaves lines out: some vouchers are picked or hidden.
bool leaves_lines_out(const ReportPieces& pieces);

// What a reading of `pieces` that leaves lines out does to each piece: the lines of the
// hidden vouchers go, the others are numbered on (when the pieces are), and those of the
// vouchers not picked go; each piece's company line counts the lines selected, and the last
// piece's total is that of the lines left. Kept so that any one piece, read again alone
// from its start (as a preview reads the piece a page begins in), comes out as the reading
// made it: the reading's only state carried over is the serial number, and what the whole
// reading gave the last piece is kept once it has passed.
class ReportLinesLeft {
public:
    explicit ReportLinesLeft(const ReportPieces& pieces);
    ~ReportLinesLeft();
    ReportLinesLeft(const ReportLinesLeft&) = delete;
    ReportLinesLeft& operator=(const ReportLinesLeft&) = delete;
    // The lines selected for the company line: as the pieces tell, or counted by a reading of
    // its own; false when the progress stopped it.
    bool count_selected(Books& books, const ReportPieceProgress& progress = nullptr);
    // A piece of the reading, in order, numbered on from `sr`.
    void piece(RTable& piece, bool last, const std::vector<int32_t>* dates, SerialNumbers& sr);
    // A piece read again alone once the reading has passed it, numbered on from `sr`.
    void again(RTable& piece, bool last, const std::vector<int32_t>* dates, SerialNumbers& sr) const;

private:
    struct Reading;
    void count_on(RTable& piece) const;
    ReportPieces m_pieces;
    int64_t m_selected = -1;
    std::unique_ptr<Reading> m_reading; // the lines' sums so far
    std::vector<RRow> m_totals;         // the last piece's, per section
};

// Reads the report `pieces` asks for piece by piece into the sink: numbered, only the lines
// picked and not hidden, their total that of the lines written; false when stopped.
bool read_report_pieces(Books& books, const ReportPieces& pieces, const ReportPieceSink& sink,
                        const ReportPieceProgress& progress = nullptr);
// The ids of the vouchers whose lines that reading writes, in order; false when stopped.
bool report_piece_vouchers(Books& books, const ReportPieces& pieces, std::vector<int64_t>& ids,
                           const ReportPieceProgress& progress = nullptr);
// The whole of that reading in one table.
RTable report_of_pieces(Books& books, const ReportPieces& pieces);

// Sums of a report's amount columns over some of its lines, added a line at a time, by each
// rule that may give a total row from its lines: all body lines, those of the top level, or
// those of the top level not in the secondary style (optional or cancelled vouchers, which
// reports show but do not count). A cell that is no amount spoils the sums that count it.
class LineSums {
public:
    void add(const RRow& r);
    int64_t rows() const { return m_rows; }
    // The least level of the lines added (INT_MAX: none).
    int32_t top() const { return m_top; }
    // The sum of column c by rule 0 (all), 1 (top level) or 2 (top level counted), the top
    // level being `top`; none when a cell it counts is no amount.
    std::optional<int64_t> sum(size_t c, int rule, int32_t top) const;

private:
    struct Col {
        int64_t sum = 0;
        bool ok = true;
    };
    static void add_to(std::vector<Col>& cols, size_t c, const std::optional<int64_t>& paise);
    std::vector<Col> m_all;
    std::map<int32_t, std::vector<Col>> m_level, m_counted;
    int64_t m_rows = 0;
    int32_t m_top = INT_MAX;
};
// The total row of a report (`full_total`, made from the lines `full`) made that of the
// lines `kept`, in `total`: each amount cell recomputed by the rule that gives it from all
// the lines, left blank when no rule does. Nothing changes when every line is kept.
void total_of_lines(const LineSums& full, const RRow& full_total, const LineSums& kept, RRow& total);
// The sums of every line of the report `pieces` asks for, and of those its hidden vouchers
// leave, read a piece at a time (numbered or picked lines aside); false when stopped.
bool report_line_sums(Books& books, const ReportPieces& pieces, LineSums& all, LineSums& shown,
                      const ReportPieceProgress& progress = nullptr);

