// The preview of a long report, which holds only what it shows. A layout pass (on a worker)
// reads the report piece by piece as its print does (a report read in slices in smaller ones,
// so that a page shown reads little) and keeps only where each page begins: the piece it
// begins in and its place there, where the reading of that piece starts and the serial number
// its lines go on from. Any one page is then drawn alone by reading the piece it begins in
// (and the next when the page runs over), a few pieces kept at hand. A report read whole
// keeps its numbered pieces, as its reading builds them anyway.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "print/report_layout.h"
#include "reports/report_pages.h"

// Vouchers of a piece of the preview of a report read in slices.
inline constexpr size_t kPreviewSliceVouchers = 1000;

struct ReportPageIndex {
    ReportPieces pieces;
    struct Start {
        DayBookSlice slice;       // the reading's place before the piece (no voucher's date)
        int64_t numbered_from = 0; // the serial number before its first line
    };
    std::vector<Start> starts;                       // per piece of a report read in slices
    std::vector<std::shared_ptr<const RTable>> kept; // per piece of a report read whole
    std::vector<ReportPageMark> marks;               // where each page after the first begins
    // The lines a selection or hidden vouchers leave out of each piece, as read and as read
    // again for a page; null when the pieces leave none out.
    std::shared_ptr<ReportLinesLeft> left;

    int pages() const { return int(marks.size()) + 1; }
    int64_t piece_count() const { return int64_t(starts.empty() ? kept.size() : starts.size()); }
};

// Lays the report out on pages of the print settings' paper; false when the progress stopped it.
bool lay_out_report_pages(Books& books, const ReportPieces& pieces, ReportPageIndex& index,
                          const ReportPieceProgress& progress = nullptr);

class ReportPageDrawer {
public:
    explicit ReportPageDrawer(std::shared_ptr<const ReportPageIndex> index);
    // Draws the page `n` (from 0) on `page`, begun and ended, as the whole print draws it.
    void draw(Page& page, Books& books, int n);
    const ReportPageIndex& index() const { return *m_index; }

private:
    std::shared_ptr<const RTable> piece(Books& books, int64_t p);

    std::shared_ptr<const ReportPageIndex> m_index;
    std::deque<std::pair<int64_t, std::shared_ptr<const RTable>>> m_read; // the last pieces read
};
