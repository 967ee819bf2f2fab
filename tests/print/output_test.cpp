// Output files and text helpers: one table of the text functions, and files
// written whole or not at all, checked on a real file system (a read-only
// folder for a user who may not write there, a size limit that cuts a write short).
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <functional>

#include "platform/clock.h"
#include "print/output.h"
#include "tests/kit/company.h"
#include "tests/kit/errors.h"
#include "tests/kit/tempdir.h"

namespace {

TEST(Output, TextHelpers)
{
    struct Row {
        const char* id;
        std::string got, want;
    };
    // The money rows turn on how doubles are stored. 0.125 is exact, a true tie: format_money
    // takes it away from zero to 0.13, while format_2dp gives the even 0.12. 1.005 and 2.675 are
    // stored slightly below their written value and so go down. Strings with a zero byte are built
    // with a length, or they would end there.
    const std::vector<Row> rows = {
        {"1.1 safe name", safe_file_name("Sales Invoice 12/A"), "Sales_Invoice_12_A"},
        {"1.2 dots, colon, dash", safe_file_name("GST / Sales: April.v-2"), "GST___Sales__April_v-2"},
        {"1.3 one _ per byte of a letter", safe_file_name("Caf\xC3\xA9"), "Caf__"},
        {"2.1 half a paisa up", format_money(0.125), "0.13"},
        {"2.2 half a paisa down", format_money(-0.125), "-0.13"},
        {"2.3 just below half", format_money(1.005), "1.00"},
        {"2.4 whole", format_money(1500), "1500.00"},
        {"3.1 2dp without its own rounding", format_2dp(0.125), "0.12"},
        {"3.2 2dp", format_2dp(2.675), "2.67"},
        {"3.3 2dp negative", format_2dp(-12.5), "-12.50"},
        {"4.1 xml entities", xml_escape("A & B <c> \"d\" 'e'"), "A &amp; B &lt;c&gt; &quot;d&quot; 'e'"},
        {"4.2 xml keeps tab, LF, CR", xml_escape("a\tb\nc\rd"), "a\tb\nc\rd"},
        {"4.3 xml drops other controls", xml_escape(std::string("a\x01" "b\x1f" "c\x0b" "d\0e", 9)), "abcde"},
        {"4.4 xml keeps UTF-8", xml_escape("\xE2\x82\xB9 5"), "\xE2\x82\xB9 5"},
        {"5.1 json quote and backslash", json_text_escape("say \"hi\" C:\\x"), "say \\\"hi\\\" C:\\\\x"},
        {"5.2 json named controls", json_text_escape("a\nb\rc\td\be\ff"), "a\\nb\\rc\\td\\be\\ff"},
        {"5.3 json other controls", json_text_escape(std::string("\x01\x1f\0", 3)), "\\u0001\\u001f\\u0000"},
        {"5.4 json keeps UTF-8 and slash", json_text_escape("\xE2\x82\xB9/x"), "\xE2\x82\xB9/x"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(r.got, r.want);
    }
}

TEST(Output, FileTimeStampIsLocalTime)
{
    const char* old = std::getenv("TZ");
    // Copied at once, because setenv below may overwrite or free the text that `old` points to;
    // afterwards `old` only tells whether TZ was set.
    std::string saved = old ? old : "";
    // In a POSIX TZ value a minus sign means east of Greenwich, so 03:30 UTC becomes 09:00 local
    // time.
    setenv("TZ", "IST-5:30", 1);
    tzset();
    plat::set_time_source([] { return int64_t(1776223800); });  // 2026-04-15 03:30:00 UTC
    EXPECT_EQ(file_time_stamp(), "20260415-090000");
    plat::set_time_source(nullptr);
    // An unset TZ and an empty one mean different zones to the C library, so a variable that was
    // not there is removed rather than set empty.
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(Output, CompanyPrintName)
{
    kit::Company co;
    co.books().info.name = "Test Traders";
    // A mailing name of nothing but blanks counts as none, and the company name is used instead.
    co.books().info.mailing = "  \t ";
    EXPECT_EQ(company_print_name(co.books()), "Test Traders");
    // A mailing name with any real text is returned as it stands, outer spaces included.
    co.books().info.mailing = " Test Traders (Jaipur) ";
    EXPECT_EQ(company_print_name(co.books()), " Test Traders (Jaipur) ");
}

// The names in a folder.
std::vector<std::string> names_in(const std::string& folder)
{
    std::vector<std::string> out;
    // A folder that cannot be opened gives an empty list, not an error.
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                out.push_back(e->d_name);
        closedir(d);
    }
    // readdir promises no order, and the tests compare whole lists.
    std::sort(out.begin(), out.end());
    return out;
}

// Runs f in a child process, as the user "nobody" when drop_root is set and
// we are root (root may write anywhere); returns the message f raised.
std::string error_in_child(const std::function<void()>& f, bool drop_root)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "no pipe";
    // A process of its own, because the changed user, signal handling and size limit must not stay
    // with the test program. Its memory is separate too, so the message has to come back through
    // the pipe.
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // The group goes first: once the user is no longer root, setgid would be refused.
        if (drop_root && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        std::string message = kit::error_of(f);
        ssize_t n = write(fds[1], message.data(), message.size());
        // _exit skips the exit handlers and buffered output inherited from the test program, which
        // would otherwise run or print twice.
        _exit(n == ssize_t(message.size()) ? 0 : 4);
    }
    // While the parent holds a write end open, the read loop below would never see the end of the
    // pipe.
    close(fds[1]);
    std::string message;
    char buf[512];
    ssize_t n;
    // Read to the end before waiting: a child with a message larger than the pipe's buffer would
    // block in write and never exit.
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        message.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child failed";
    return message;
}

TEST(Output, WriteFileMakesFoldersAndReplacesContent)
{
    kit::TempDir dir;
    std::string path = dir.file("Exports/2026/April/report.pdf");
    write_file_utf8(path, "first version, longer");
    EXPECT_EQ(kit::read_file(path), "first version, longer");
    // Shorter than the 21 bytes before it, so a leftover tail would show; the 12 bytes include a
    // zero byte that must not end the file early.
    write_file_utf8(path, std::string("second\0bytes", 12));
    EXPECT_EQ(kit::read_file(path), std::string("second\0bytes", 12));
    write_file_utf8(path, "");
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    // The three writes leave one name in the folder, with no temporary file beside it.
    EXPECT_EQ(names_in(dir.file("Exports/2026/April")), (std::vector<std::string>{"report.pdf"}));
}

TEST(Output, WriteIntoAReadOnlyFolderIsRefused)
{
    kit::TempDir dir;
    std::string folder = dir.file("locked");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    write_file_utf8(folder + "/old.pdf", "old");
    // The user "nobody" must be able to pass through the outer folder, so that the refusal comes
    // from the locked one.
    chmod(dir.path().c_str(), 0755);
    chmod(folder.c_str(), 0555);
    std::string path = folder + "/old.pdf";
    EXPECT_EQ(error_in_child([&] { write_file_utf8(path, "new"); }, true),
              "Cannot write " + path + " (is it open in another program?)");
    // Write permission is given back so that the folder's content can be removed afterwards.
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(kit::read_file(path), "old");
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"old.pdf"}));

    // A folder that cannot be made.
    std::string nowhere = "/proc/tamso-no-such/x.pdf";
    // Not even root can make a folder under /proc, so this case needs no child process.
    EXPECT_EQ(kit::error_of([&] { write_file_utf8(nowhere, "x"); }),
              "Cannot write " + nowhere + " (is it open in another program?)");
}

TEST(Output, AWriteCutShortLeavesTheOldFile)
{
    kit::TempDir dir;
    std::string path = dir.file("gstr1.json");
    write_file_utf8(path, "{\"old\":1}");
    // The file-size limit stops the write after 1000 bytes, as a full disk would.
    std::string message = error_in_child(
        [&] {
            // By default this signal kills the process at the size limit; ignored, it lets the
            // write return an error that the code can report.
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{1000, 1000};
            setrlimit(RLIMIT_FSIZE, &limit);
            write_file_utf8(path, std::string(100000, 'x'));
        },
        false);
    EXPECT_EQ(message, "Cannot write " + path + " (is it open in another program?)");
    EXPECT_EQ(kit::read_file(path), "{\"old\":1}");
    // The part that was written before the limit is not left behind under another name.
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"gstr1.json"}));
}

}
