// A long report read a piece at a time, for a file written as it is read: the Day Book of
// a long year (whole, or of one voucher type) comes a slice of vouchers at a time, as the
// screen pages it, so no more than a slice's lines are ever held; any other report comes
// whole, in one piece. Each piece is a table shaped as the whole report: the title, the
// company line and the section's headers, widths and alignment; the first piece holds the
// section's lead lines, every piece a stretch of its body lines in order, and the last the
// total, the closing lines and the notes.
#pragma once
#include <cstdint>
#include <functional>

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

// A long report that a screen shows a page of, to be read afresh piece by piece for its
// file or print: the whole report of the query, its lines numbered as the screen numbers
// them when `numbered` is set.
struct ReportPieces {
    RQuery query;
    bool numbered = false;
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

// The "Sr" column the report screen numbers its lines with, added to pieces as they come:
// the lines of a section whose lines drill down are numbered on when they drill down and
// stand at the top level.
struct SerialNumbers {
    int64_t next = 0;
    void add(RTable& piece);
};
