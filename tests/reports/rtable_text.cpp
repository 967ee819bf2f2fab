// Report tables as text for the report tests.
#include "tests/reports/rtable_text.h"

namespace rtext {

// Builds the text from the inside out: table calls section for each of its sections, and section
// calls row for its lead, body, total and closing lines, with the word for the kind of line in
// front. rows and cell_rows take a section's body rows alone, so lead, total and closing lines are
// not in their result. cells drops the level, flags, drill key and colours, so a comparison made
// with it does not notice a change in those.
std::string row(const RRow& r)
{
    std::string out = std::to_string(r.level);
    if (r.bold) out += 'B';
    if (r.second) out += 'I';
    if (r.heading) out += 'H';
    out += ' ';
    for (size_t i = 0; i < r.cells.size(); ++i) {
        if (i != 0) out += '|';
        out += r.cells[i];
    }
    if (!r.drill.empty()) out += " -> " + r.drill;
    if (!r.colours.empty()) out += " {" + r.colours + "}";
    return out;
}

std::vector<std::string> rows(const RSection& s)
{
    std::vector<std::string> out;
    for (const RRow& r : s.rows) out.push_back(row(r));
    return out;
}

std::string section(const RSection& s)
{
    std::string out;
    if (!s.title.empty()) out += "== " + s.title + "\n";
    out += '[';
    for (size_t i = 0; i < s.headers.size(); ++i) {
        if (i != 0) out += '|';
        // The widths and alignments may be shorter than the headers: a header without a width
        // shows "?", one without an alignment shows "l", and neither vector is read past its end.
        out += s.headers[i] + ' ' + (i < s.widths.size() ? std::to_string(s.widths[i]) : "?") +
               (i < s.align.size() ? s.align[i] : 'l');
    }
    out += "]\n";
    for (const RRow& r : s.lead) out += "lead " + row(r) + "\n";
    for (const RRow& r : s.rows) out += "row " + row(r) + "\n";
    if (s.has_total) out += "total " + row(s.total) + "\n";
    for (const RRow& r : s.closing) out += "closing " + row(r) + "\n";
    return out;
}

std::string table(const RTable& t)
{
    std::string out = t.title + "\n" + t.company + "\n";
    for (const RSection& s : t.sections) out += section(s);
    for (const std::string& n : t.notes) out += "note " + n + "\n";
    return out;
}

std::string cells(const RRow& r)
{
    std::string s;
    for (size_t i = 0; i < r.cells.size(); ++i) s += (i ? "|" : "") + r.cells[i];
    return s;
}

std::vector<std::string> cell_rows(const RSection& s)
{
    std::vector<std::string> out;
    for (const RRow& r : s.rows) out.push_back(cells(r));
    return out;
}

}
