// The preview of the year's Day Book on big books, in the real program: Alt+P to "Preview
// (on screen)" lays the book out on a worker behind the wait screen and opens on its first
// page; End, PgUp, a page typed and Home draw each page when it is shown, no tick of the
// window held half a second; Save PDF from it writes the file through the print's stream. So
// with lines of it selected.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/keyscript.h"
#include "core/db.h"
#include "tests/app/big_books.h"
#include "tests/kit/program.h"
#include "tests/kit/run_tool.h"

namespace fs = std::filesystem;
using namespace bigbooks;

TEST(ReportPreviewProgram, TheYearsDayBookIsPreviewedAPageAtATime)
{
    OpenProgram o;
    const std::string path = stale_books_in(o, "Classic");
    work_out(path);
    const std::string day_book = "test{WAIT}{ENTER}{WAIT}{WAIT}K{WAIT}{WAIT}";
    const std::string keys = "%p{WAIT}{ENTER}prev{ENTER}^a{WAIT}{WAIT}{END}{WAIT}{PGUP}{WAIT}57{ENTER}{WAIT}{HOME}{WAIT}"
                             "{CLICK Save PDF}{WAIT}{WAIT}";
    const OpenProgram::AroundChange r = o.play_around_change(day_book, keys, "Preview - Day Book", [] {}, "^{F11}");
    ASSERT_NO_FATAL_FAILURE(expect_run_answered(o, r, day_book, "Preview - Day Book"));

    // The preview was shown before the file was asked for, and the file is the whole book's.
    bool previewed = false;
    for (const Painted& p : paints(o.times)) previewed = previewed || p.top == "Preview - Day Book";
    EXPECT_TRUE(previewed);
    EXPECT_EQ(o.status().rfind("PDF: ", 0), 0u) << o.status();
    std::string file;
    for (const auto& e : fs::directory_iterator(o.dir.file("Exports"))) file = e.path().string();
    ASSERT_NE(file.find("Day_Book-"), std::string::npos) << file;
    std::string info;
    ASSERT_EQ(kit::run_tool("pdfinfo " + file, &info), 0) << info;
    const size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    EXPECT_GT(std::strtol(info.c_str() + at + 6, nullptr, 10), 1000);
}

// Ctrl+End from the third line, then Ctrl+P of the lines selected to "Preview (on screen)":
// laid out on a worker as their file reads them, those lines left out of each piece as it is
// read, and opened on its first page; End draws the last page when it is shown; no tick of
// the window held half a second (the lines are never drawn whole on the window's thread).
TEST(ReportPreviewProgram, ASelectionOfTheYearsDayBookIsPreviewedAPageAtATime)
{
    OpenProgram o;
    const std::string path = stale_books_in(o, "Classic");
    work_out(path);
    const std::string day_book = "test{WAIT}{ENTER}{WAIT}{WAIT}K{WAIT}{WAIT}";
    const std::string keys = "{DOWN}{DOWN}^{END}{WAIT}^p{WAIT}{ENTER}prev{ENTER}^a{WAIT}{WAIT}{END}{WAIT}{WAIT}";
    const OpenProgram::AroundChange r = o.play_around_change(day_book, keys, "Preview - Day Book", [] {}, "^{F11}");
    ASSERT_NO_FATAL_FAILURE(expect_run_answered(o, r, day_book, "Preview - Day Book"));
    // No failure came after the selection's count.
    Db db;
    db.open(path);
    EXPECT_EQ(o.status(), std::to_string(db.scalar_int("SELECT COUNT(*) FROM vouchers") - 2) + " lines selected");
}
