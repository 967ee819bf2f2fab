// The text oracle: for statements made by Cairo and by LibreOffice, the words
// of each row equal those of the matching line of "pdftotext -layout".
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/import/statement_files.h"

namespace {

// Splitting on whitespace makes the comparison blind to how many spaces pdftotext's -layout puts
// between columns; a blank line gives an empty list, which the callers below use to drop it.
std::vector<std::string> words_of(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Per page, the word lists of its non-blank lines.
using PageWords = std::vector<std::vector<std::vector<std::string>>>;

PageWords oracle(const std::string& path)
{
    std::string out;
    // A failed run gives no pages, which expect_same_words turns into a test failure instead of
    // comparing nothing.
    if (kit::run_tool("pdftotext -layout -enc UTF-8 " + pdftest::quoted(path) + " -", &out) != 0) return {};
    PageWords pages(1);
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::size_t ff;
        // A form feed ends a page and can sit in the middle of what getline returns: "a\fb" puts
        // "a" on the current page, opens a new one and leaves "b" for it. The loop repeats because
        // blank pages put several feeds in one line.
        while ((ff = line.find('\f')) != std::string::npos) {
            auto w = words_of(line.substr(0, ff));
            if (!w.empty()) pages.back().push_back(w);
            pages.emplace_back();
            line = line.substr(ff + 1);
        }
        auto w = words_of(line);
        if (!w.empty()) pages.back().push_back(w);
    }
    while (!pages.empty() && pages.back().empty()) pages.pop_back();
    return pages;
}

PageWords ours(const std::string& bytes)
{
    // Blank rows are not filtered here, unlike in oracle(), so a row without words would break the
    // row count.
    PageWords pages;
    for (const auto& p : read_pdf(bytes, "")) {
        pages.emplace_back();
        for (const auto& r : pdf_lines(p)) pages.back().push_back(words_of(pdf::row_text(r)));
    }
    while (!pages.empty() && pages.back().empty()) pages.pop_back();
    return pages;
}

void expect_same_words(const std::string& path)
{
    PageWords want = oracle(path);
    PageWords got = ours(kit::read_file(path));
    // An empty oracle would match an equally empty reading, so it fails first. The size checks are
    // ASSERTs because the loops index both sides by the oracle's sizes.
    ASSERT_FALSE(want.empty());
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t p = 0; p < want.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        ASSERT_EQ(got[p].size(), want[p].size());
        for (std::size_t r = 0; r < want[p].size(); ++r) EXPECT_EQ(got[p][r], want[p][r]) << "row " << r + 1;
    }
}

}

TEST(PdfOracle, CairoStatement)
{
    kit::TempDir dir;
    ASSERT_FALSE(pdftest::make_statement(dir, 150).empty());
    expect_same_words(dir.file("statement.pdf"));
}

TEST(PdfOracle, LibreOfficeStatement)
{
    if (!kit::have_tool("command -v soffice")) GTEST_SKIP() << "LibreOffice is not installed";
    kit::TempDir dir;
    const std::string csv = dir.file("statement.csv");
    ASSERT_TRUE(kit::write_file(csv, kit::to_csv(kit::statement_rows(120, 7))));
    const std::string pdf = kit::libreoffice_pdf(csv);
    ASSERT_FALSE(pdf.empty());
    expect_same_words(pdf);
}
