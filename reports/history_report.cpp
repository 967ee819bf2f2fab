// History: the audit lines the company's own saves, alterations, cancellations and
// deletions wrote, newest first. Only the 5,000 newest are read, so the report stays
// quick on a long history; the filter then thins those out.
#include "reports/builders.h"

#include "util/dates.h"
#include "util/text.h"

#include <string_view>

namespace {

// The decimal number at the start of a text, 0 when it starts with none.
int leading_digits(std::string_view s)
{
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
    }
    return n;
}

// "1-Apr-26  09:05" of a stamp "2026-04-01 09:05:33".
std::string when_text(const std::string& ts)
{
    int32_t date = 0;
    if (ts.size() > 9)
        date = leading_digits(std::string_view(ts).substr(0, 4)) * 10000 +
               leading_digits(std::string_view(ts).substr(5, 2)) * 100 + leading_digits(std::string_view(ts).substr(8, 2));
    std::string text = fmt_date(date);
    if (ts.size() >= 16) text += "  " + ts.substr(11, 5);
    return text;
}

}

RTable history_report(Books& books, const RQuery& q)
{
    RTable t;
    t.title = "History";
    t.company = books.info.name + "   every create / alter / delete made on this PC (latest first)";
    RSection s({"When", "What", "Action", "Name / Voucher", "Details"}, {3, 2, 2, 5, 4}, "lllll");

    Stmt st(books.db, "SELECT COALESCE(ts,''), COALESCE(kind,''), COALESCE(action,''), COALESCE(name,''), "
                      "COALESCE(info,'') FROM history ORDER BY id DESC LIMIT 5000");
    while (st.step()) {
        const std::string kind = st.column_text(1), action = st.column_text(2), name = st.column_text(3),
                          info = st.column_text(4);
        if (!q.filter.empty() && !contains_nocase(kind + " " + action + " " + name + " " + info, q.filter)) continue;
        RRow row({when_text(st.column_text(0)), kind, action, name, info});
        if (action == "Deleted" || action == "Cancelled") row.colours = "  r";
        s.rows.push_back(std::move(row));
    }
    if (s.rows.empty()) s.rows.push_back(RRow({"Nothing recorded yet", "", "", "", ""}));
    t.sections.push_back(std::move(s));
    return t;
}
