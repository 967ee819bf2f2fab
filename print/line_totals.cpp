// Recomputing the total rows of a report reduced to some of its lines.
#include "print/line_totals.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string_view>
#include <vector>

#include "util/money.h"
#include "util/text.h"

namespace {

struct Amount {
    int64_t paise = 0;
    bool side = false;  // written with " Dr" / " Cr"
};

// An amount cell: blank is 0; "1,234.50", "(-)5.00", "1,234.50 Dr" and "... Cr".
std::optional<Amount> amount_cell(std::string_view cell)
{
    std::string t = trim(cell);
    if (t.empty())
        return Amount{};
    Amount a;
    int sign = 1;
    if (t.size() > 3 && (t.ends_with(" Dr") || t.ends_with(" Cr"))) {
        sign = t.ends_with(" Cr") ? -1 : 1;
        a.side = true;
        t = trim(std::string_view(t).substr(0, t.size() - 3));
    }
    for (char c : t)
        if (!(c >= '0' && c <= '9') && c != ',' && c != '.' && c != '(' && c != ')' && c != '-')
            return std::nullopt;
    bool ok = false;
    a.paise = parse_amount(t, &ok) * sign;
    if (!ok)
        return std::nullopt;
    return a;
}

enum class Rule { All, TopLevel, TopLevelCounted };

bool counts(const RRow& r, Rule rule, int top)
{
    if (r.heading)
        return false;
    if (rule == Rule::All)
        return true;
    if (r.level != top)
        return false;
    return rule == Rule::TopLevel || !r.second;
}

// The sum of column c over the rows the rule counts; none when a cell is no amount.
std::optional<int64_t> column_sum(const std::vector<RRow>& rows, size_t c, Rule rule, int top)
{
    int64_t sum = 0;
    for (const RRow& r : rows) {
        if (!counts(r, rule, top))
            continue;
        std::optional<Amount> a = amount_cell(c < r.cells.size() ? r.cells[c] : std::string());
        if (!a)
            return std::nullopt;
        sum += a->paise;
    }
    return sum;
}

std::string amount_text(int64_t paise, bool side) { return side ? fmt_dr_cr(paise) : fmt_amount(paise, true); }

void retotal(const RSection& full, RSection& kept)
{
    if (!full.has_total || !kept.has_total || full.rows.size() == kept.rows.size())
        return;
    int top = INT_MAX;
    for (const RRow& r : full.rows)
        top = std::min(top, r.level);
    for (size_t c = 0; c < kept.total.cells.size() && c < full.total.cells.size(); ++c) {
        const std::string& cell = full.total.cells[c];
        std::optional<Amount> total = amount_cell(cell);
        if (!total || trim(cell).empty())
            continue;  // a caption, or nothing to recompute
        std::optional<Rule> found;
        for (Rule rule : {Rule::All, Rule::TopLevel, Rule::TopLevelCounted}) {
            std::optional<int64_t> sum = column_sum(full.rows, c, rule, top);
            if (sum && *sum == total->paise) {
                found = rule;
                break;
            }
        }
        std::optional<int64_t> sum = found ? column_sum(kept.rows, c, *found, top) : std::nullopt;
        kept.total.cells[c] = sum ? amount_text(*sum, total->side) : std::string();
    }
}

}

RTable with_totals_of_lines(const RTable& full, RTable kept)
{
    const size_t n = std::min(full.sections.size(), kept.sections.size());
    for (size_t s = 0; s < n; ++s)
        retotal(full.sections[s], kept.sections[s]);
    return kept;
}
