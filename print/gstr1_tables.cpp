// Joining the GSTR-1 reports into the table of the GSTR-1 tables PDF.
#include "print/gstr1_tables.h"

#include <algorithm>

#include "print/paper.h"
#include "print/print_settings.h"
#include "print/report_layout.h"
#include "reports/run.h"

// Joins several report runs into one table and draws it on landscape pages. The short overload
// passes run_report to the other, which runs the summary first, then one report for each word of
// kSections in array order, and moves their sections to the end of the summary's.
// draw_gstr1_tables takes the joined table and settles the paper size before the report is laid
// out.
RTable gstr1_tables_table(Books& books, int32_t from, int32_t to)
{
    return gstr1_tables_table(books, from, to, [](Books& b, const RQuery& q) { return run_report(b, q); });
}

RTable gstr1_tables_table(Books& books, int32_t from, int32_t to, const ReportRunner& run)
{
    static const char* const kSections[] = {"b2b", "b2cl", "b2cs", "cdnr", "cdnur", "exemp", "hsnb2b", "hsnb2c", "docs"};
    RQuery base;
    base.kind = "gstr1";
    base.from = from;
    base.to = to;
    RTable summary = run(books, base);
    summary.notes.clear();
    for (const char* word : kSections) {
        RQuery q = base;
        q.kind = "gstr1sec";
        q.vtype = word;
        RTable part = run(books, q);
        std::string title = part.title;
        // Only the text up to the first colon goes, with one blank after it; a title without a
        // colon stays whole.
        size_t colon = title.find(':');
        if (colon != std::string::npos) {
            title.erase(0, colon + 1);
            if (!title.empty() && title.front() == ' ') title.erase(0, 1);
        }
        for (RSection& s : part.sections) {
            s.title = title;
            summary.sections.push_back(std::move(s));
        }
    }
    return summary;
}

void draw_gstr1_tables(Page& page, Books& books, const RTable& joined)
{
    // A size the caller has already fixed is kept.
    if (!page.fixed_size) {
        const PaperSize p = paper_points(print_setting(books, "paper"));
        page.width = std::max(p.width, p.height);
        page.height = std::min(p.width, p.height);
        page.fixed_size = true;
    }
    draw_report(page, books, joined);
}
