// The Dashboard's lines: a heading for each block, a comparison of one figure of the
// period with the period before (coloured green when it grew, red when it fell), and a
// top-five list of customers or items with their share of the period's sales.
#pragma once
#include "core/books.h"
#include "reports/rtable.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A bold heading line of five cells.
void dash_heading_row(RSection& section, const std::string& title);

// Label, this period, the period before, the change ("+" when up) and the change in per
// cent ("new" from zero). Money as amounts with zeros shown, else whole numbers with
// Indian grouping.
void dash_compare_row(RSection& section, const std::string& label, int64_t current, int64_t previous,
                      const std::string& drill, bool money);

// What a top list needs: the section, the quantities sold per item, the books for the
// names and the period's sales that shares are taken of.
struct DashTopContext {
    RSection& section;
    const std::map<int64_t, double>& quantities;
    const Books& books;
    int64_t share_base = 0;
};

// Sorts the (id, amount) pairs largest first; equal amounts keep the lower id first.
void dash_order_top(std::vector<std::pair<int64_t, int64_t>>& list);

// Sorts the (id, amount) pairs largest first, then a heading and up to five lines.
void dash_top_rows(DashTopContext& ctx, const std::string& title, std::vector<std::pair<int64_t, int64_t>> list,
                   bool items);
