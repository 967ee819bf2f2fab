// A generated statement PDF shared by the tests of whole files, and the text of
// pages for comparing two readings of the same statement.
#pragma once
#include <string>
#include <vector>

#include "import/pdf/text_rows.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/statement_pdf.h"
#include "tests/kit/tempdir.h"

namespace pdftest {

// Every page as its rows' texts, one row a line, pages after a form feed.
inline std::string pages_text(const std::vector<pdf::PageText>& pages)
{
    std::string out;
    for (const auto& p : pages) {
        for (const auto& r : pdf_lines(p)) out += pdf::row_text(r) + "\n";
        out += "\f";
    }
    return out;
}

// A statement of rows rows over several pages, written once into dir.
inline std::string make_statement(const kit::TempDir& dir, int rows, const std::string& name = "statement.pdf")
{
    std::string path = dir.file(name);
    if (!kit::write_statement_pdf(path, kit::statement_rows(rows))) return {};
    return kit::read_file(path);
}

inline std::string quoted(const std::string& s)
{
    return "'" + s + "'";
}

}
