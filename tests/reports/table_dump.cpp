// Report tables as text (see table_dump.h).
#include "tests/reports/table_dump.h"

#include <cstdlib>

namespace kit {

namespace {

// Renders a report table as text: dump_table walks the sections in order, and row_text formats
// their lead, body and closing rows with cells_text and drill_text. The books serve just to turn
// record ids into names, so expected texts need not know ids. The helpers keep no state, so equal
// input gives equal text.
std::string drill_text(const Books& books, const std::string& key)
{
    auto named = [&](const std::string& kind, auto name_of) -> std::string {
        // Empty means another kind of key; a match returns at least "group:", even when the name
        // is empty.
        if (key.rfind(kind + ":", 0) != 0) return {};
        const int64_t id = std::atoll(key.c_str() + kind.size() + 1);
        return kind + ":" + name_of(id);
    };
    std::string s = named("group", [&](int64_t id) {
        const Group* g = books.group_by_id(id);
        return g ? g->name : "?" + std::to_string(id);
    });
    if (s.empty())
        s = named("ledger", [&](int64_t id) {
            const Ledger* l = books.ledger_by_id(id);
            return l ? l->name : "?" + std::to_string(id);
        });
    // Keys of other kinds, such as "pl:0", pass through unchanged.
    return s.empty() ? key : s;
}

std::string cells_text(const std::vector<std::string>& cells)
{
    std::string s;
    for (size_t i = 0; i < cells.size(); ++i) s += (i ? "|" : "") + cells[i];
    return s;
}

std::string row_text(const Books& books, const RRow& r)
{
    std::string s = std::to_string(r.level);
    s += r.bold ? 'b' : '.';
    s += r.second ? 'i' : '.';
    s += r.heading ? 'h' : '.';
    s += ' ' + cells_text(r.cells);
    if (!r.drill.empty()) s += " -> " + drill_text(books, r.drill);
    if (!r.colours.empty()) s += " colours=" + r.colours;
    return s + "\n";
}

}

std::string dump_table(const Books& books, const RTable& t)
{
    std::string s = t.title + "\n" + t.company + "\n";
    for (const RSection& sec : t.sections) {
        if (!sec.title.empty()) s += "## " + sec.title + "\n";
        s += "[";
        for (size_t i = 0; i < sec.headers.size(); ++i) {
            s += (i ? "|" : "") + sec.headers[i] + " ";
            // A missing width or alignment letter prints as "?", so a layout of uneven lengths
            // shows in the text.
            s += i < sec.widths.size() ? std::to_string(sec.widths[i]) : "?";
            s += i < sec.align.size() ? sec.align[i] : '?';
        }
        s += "]\n";
        for (const RRow& r : sec.lead) s += "<" + row_text(books, r);
        for (const RRow& r : sec.rows) s += row_text(books, r);
        // The total prints without level or drill key; text marks a total that is not bold.
        if (sec.has_total) s += "=" + cells_text(sec.total.cells) + (sec.total.bold ? "" : " (not bold)") + "\n";
        for (const RRow& r : sec.closing) s += ">" + row_text(books, r);
    }
    for (const std::string& n : t.notes) s += "note: " + n + "\n";
    return s;
}

}
