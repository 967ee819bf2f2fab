// Pick-list choices: the fixed-list builder and the typed-text ordering of a
// list (exact, prefix, substring), with the column-heads row read out.
#include "ui/classic/framework/picklist.h"

#include "util/text.h"

#include <charconv>

// Builds the rows of a pick list and orders them by how well they match the typed text.
// choice_list makes label-only rows, while filter_choices takes a list by value and moves its rows
// into two groups, which it joins at the end. read_column_heads serves filter_choices by splitting
// the heads row into titles and widths that run in parallel.
std::vector<Opt> choice_list(const std::vector<std::string>& captions) {
    std::vector<Opt> out;
    out.reserve(captions.size());
    for (const auto& c : captions) {
        Opt o;
        o.label = c;
        out.push_back(std::move(o));
    }
    return out;
}

namespace {

// A width is read up to its first non-digit, so "Rate|90x" gives 90. Text that does not start with
// a number, a number too large for int, or one that is not positive gives 0.
void read_column_heads(const Opt& row, std::vector<std::string>& titles, std::vector<int>& widths) {
    for (const auto& col : row.columns) {
        auto bar = col.find('|');
        if (bar == std::string::npos) {
            titles.push_back(col);
            widths.push_back(80);
            continue;
        }
        titles.push_back(col.substr(0, bar));
        int w = 0;
        const char* first = col.data() + bar + 1;
        const char* last = col.data() + col.size();
        auto r = std::from_chars(first, last, w);
        widths.push_back(r.ec == std::errc() && w > 0 ? w : 0);
    }
}

}  // namespace

std::vector<Opt> filter_choices(std::vector<Opt> source, std::string_view key,
                                std::vector<std::string>& titles, std::vector<int>& widths) {
    titles.clear();
    widths.clear();
    std::vector<Opt> first, second;
    const std::string k(key);
    const std::string lk = lower(k);
    if (k.empty()) first.reserve(source.size());
    for (auto& row : source) {
        // This test comes before the header test, so the column heads are still read while the
        // user types.
        if (row.tag == COLUMN_HEADS_TAG) {
            read_column_heads(row, titles, widths);
            continue;
        }
        if (k.empty()) {
            first.push_back(std::move(row));
            continue;
        }
        if (row.header) continue;
        bool has_alias = !row.alias.empty();
        if (lower(row.label) == lk || (has_alias && lower(row.alias) == lk)) {
            // Inserting at the front puts an exact match ahead of prefix matches already
            // collected: typing "cash" over Cash Book, Cash, Petty Cash gives Cash, Cash Book,
            // Petty Cash.
            first.insert(first.begin(), std::move(row));
        } else if (starts_with_nocase(row.label, k) || (has_alias && starts_with_nocase(row.alias, k))) {
            first.push_back(std::move(row));
        } else if (contains_nocase(row.label, k) || (has_alias && contains_nocase(row.alias, k)) ||
                   (!row.search.empty() && contains_nocase(row.search, k))) {
            second.push_back(std::move(row));
        }
    }
    for (auto& r : second) first.push_back(std::move(r));
    return first;
}
