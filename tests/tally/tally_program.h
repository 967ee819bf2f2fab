// The real program, headless, importing Tally XML through "Import Tally XML" (Alt+O):
// from two files or from a running Tally, with sqlite3 to read the books after. The
// checked import counts every voucher of the files in the status and finds each file's
// issues in the list it names, in the order given.
#pragma once
#include "tests/kit/classic_program.h"
#include "tests/kit/run_tool.h"
#include "tests/tally/left_open_files.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace tally_program {

inline const char* const kQuit = "{ESC}{ESC}{ESC}{ESC}y{WAIT}{WAIT}x";

inline std::string sqlite(const std::string& db, const std::string& sql)
{
    std::string out;
    EXPECT_EQ(kit::run_tool("sqlite3 -batch '" + db + "' \"" + sql + "\"", &out), 0) << out;
    return out;
}

// A case's name as a test's name: its letters and digits.
inline std::string test_name(const char* text)
{
    std::string name;
    for (const char* p = text; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    return name;
}

// The masters file, then the transactions file, into the company; the status written.
inline kit::ProgramRun import_files(const kit::ClassicProgram& p, const std::string& masters,
                                    const std::string& day_book)
{
    return p.play("test{ENTER}%o{DOWN}{ENTER}{WAIT}" + masters + "{ENTER}" + day_book +
                      "{ENTER}{WAIT}y{WAIT}{WAIT}{WAIT}^{F11}" + kQuit,
                  60000);
}

// The issues listed under the file's own summary in the list, in order.
inline std::vector<std::string> listed(const std::string& list, const std::string& path)
{
    std::vector<std::string> out;
    size_t at = list.find("\n" + path + "\n");
    if (at == std::string::npos) return out;
    at = list.find('\n', list.find('\n', at + 1) + 1); // past the path and the summary
    while (at != std::string::npos && at + 1 < list.size() && std::isdigit(static_cast<unsigned char>(list[at + 1]))) {
        const size_t end = list.find('\n', at + 1);
        const std::string line = list.substr(at + 1, end - at - 1);
        out.push_back(line.substr(line.find(". ") + 2));
        at = end;
    }
    return out;
}

// What importing two files gave: the status and each file's issues as listed.
struct Imported {
    std::string status{};
    std::vector<std::string> masters{};
    std::vector<std::string> day_book{};
};

// Writes both files as given and imports them; the status says how many issues are
// listed, and the list gives each file's.
inline Imported import_both(const kit::ClassicProgram& p, const std::string& masters_bytes,
                            const std::string& day_book_bytes)
{
    Imported out;
    const std::string masters_path = p.dir.file("Master.xml"), day_book_path = p.dir.file("DayBook.xml");
    EXPECT_TRUE(kit::write_file(masters_path, masters_bytes));
    EXPECT_TRUE(kit::write_file(day_book_path, day_book_bytes));
    const kit::ProgramRun run = import_files(p, masters_path, day_book_path);
    EXPECT_TRUE(run.done) << run.progress;
    EXPECT_FALSE(std::filesystem::exists(p.dir.file("crash.log"))) << p.crash_log();
    out.status = p.status();
    const std::string list = p.dir.file("Exports/Test_Traders-Import issues.txt");
    if (!std::filesystem::exists(list)) return out;
    const std::string text = kit::read_file(list);
    out.masters = listed(text, masters_path);
    out.day_book = listed(text, day_book_path);
    const size_t issues = out.masters.size() + out.day_book.size();
    EXPECT_EQ(out.status.find(std::to_string(issues) + (issues == 1 ? " issue" : " issues") + " listed in " + list),
              0u)
        << out.status;
    return out;
}

// Everything of the running Tally at url up to 30-Apr-26; the status written.
inline kit::ProgramRun import_live(const kit::ClassicProgram& p, const std::string& url)
{
    return p.play("test{ENTER}%o{ENTER}{WAIT}" + url + "{ENTER}30-4-26{ENTER}" + kit::waits(20) + "{ENTER}{WAIT}y" +
                      kit::waits(40) + "^{F11}" + kQuit,
                  120000);
}

// Writes both files as given, imports them and checks the status and the list of issues.
inline void import_files(const kit::ClassicProgram& p, const std::string& masters_bytes,
                         const left_open::File& masters, const std::string& day_book_bytes,
                         const left_open::File& day_book)
{
    const std::string masters_path = p.dir.file("Master.xml"), day_book_path = p.dir.file("DayBook.xml");
    ASSERT_TRUE(kit::write_file(masters_path, masters_bytes));
    ASSERT_TRUE(kit::write_file(day_book_path, day_book_bytes));
    const kit::ProgramRun run = import_files(p, masters_path, day_book_path);
    ASSERT_TRUE(run.done) << run.progress;
    EXPECT_FALSE(std::filesystem::exists(p.dir.file("crash.log"))) << p.crash_log();

    const std::string status = p.status();
    const std::string counts = "Vouchers " + std::to_string(day_book.saved) + " (skipped 0, failed " +
                               std::to_string(day_book.vouchers - day_book.saved) + ")";
    EXPECT_NE(status.find(counts), std::string::npos) << status;
    const size_t issues = masters.issues.size() + day_book.issues.size();
    const std::string list = p.dir.file("Exports/Test_Traders-Import issues.txt");
    if (issues == 0) {
        EXPECT_FALSE(std::filesystem::exists(list)) << status;
        return;
    }
    EXPECT_EQ(status.find(std::to_string(issues) + (issues == 1 ? " issue" : " issues") + " listed in " + list + "  "),
              0u)
        << status;

    // The list: each file, its summary and its issues numbered in the order met.
    const std::string text = kit::read_file(list);
    size_t at = text.find(masters_path + "\n");
    EXPECT_NE(at, std::string::npos) << text;
    for (const left_open::File* f : {&masters, &day_book}) {
        int n = 0;
        for (const std::string& issue : f->issues) {
            const size_t found = text.find(std::to_string(++n) + ". " + issue + "\n", at);
            EXPECT_NE(found, std::string::npos) << issue << "\n" << text;
            if (found != std::string::npos) at = found;
        }
        if (f == &masters) {
            EXPECT_NE(text.find(day_book_path + "\n" + "Groups "), std::string::npos) << text;
        }
    }
}

}
