// Funds Flow: month by month, the working capital at the start and at the end of the
// month and the change between them.
#include "reports/builders.h"
#include "reports/figures.h"

#include "util/dates.h"
#include "util/money.h"

#include <algorithm>
#include <map>
#include <vector>

RTable funds_flow(Books& books, const RQuery& q)
{
    RTable t;
    t.title = "Funds Flow";
    t.company = books.info.name + "  " + fmt_date(q.from) + " to " + fmt_date(q.to);
    RSection s({"Month", "Opening WC", "Closing WC", "Funds Flow"}, {4, 3, 3, 3}, "lrrr");

    // One month's closing date is the next month's opening date less a day: each date once,
    // and all of them valued together.
    std::vector<int32_t> dates;
    for (int32_t d = q.from; is_valid_date(d) && d <= q.to; d = add_days(month_end(d), 1)) {
        dates.push_back(add_days(d, -1));
        dates.push_back(std::min(month_end(d), q.to));
    }
    std::sort(dates.begin(), dates.end());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    FigureCache cache(books);
    const std::vector<int64_t> values = working_capitals(cache, dates);
    std::map<int32_t, int64_t> wc;
    for (size_t k = 0; k < dates.size(); ++k) wc.emplace(dates[k], values[k]);
    auto at = [&](int32_t date) { return wc.at(date); };

    for (int32_t d = q.from; is_valid_date(d) && d <= q.to;) {
        const int32_t last = month_end(d);
        const int32_t e = std::min(last, q.to);
        const int64_t opening = at(add_days(d, -1));
        const int64_t closing = at(e);
        const std::string label = std::string(month_abbr(d / 100 % 100)) + "-" +
                                  (d / 10000 % 100 < 10 ? "0" : "") + std::to_string(d / 10000 % 100);
        s.rows.emplace_back(std::vector<std::string>{label, fmt_amount(opening), fmt_amount(closing),
                                                     fmt_amount(closing - opening, true)});
        d = add_days(last, 1);
    }
    t.sections.push_back(std::move(s));
    return t;
}
