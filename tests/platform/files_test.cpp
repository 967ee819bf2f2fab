// Program location, the per-user folder, resources and xdg-open.
#include "platform/files.h"
#include "platform/resource.h"
#include "tests/kit/tempdir.h"
#include "tests/kit/program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// Saves one environment variable and puts it back on leaving the scope. The flag tells a variable
// that was unset from one that was empty, so an unset one is removed again and not left behind as
// an empty value.
struct EnvGuard {
    std::string name;
    bool had;
    std::string value;
    // Members are initialised in the order they are declared, so value can rely on had and never
    // builds a string from a null pointer.
    explicit EnvGuard(const char* n) : name(n), had(std::getenv(n) != nullptr), value(had ? std::getenv(n) : "") {}
    ~EnvGuard()
    {
        if (had)
            setenv(name.c_str(), value.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

TEST(Files, ProgramPathAndFolder)
{
    std::string path = plat::program_path();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0], '/');
    // Ties the test to the name of its own executable: renaming the program means changing this
    // text.
    EXPECT_NE(path.find("test_platform"), std::string::npos);
    // The folder comes without a trailing slash; joined to the file name it must give the full
    // path again.
    EXPECT_EQ(plat::program_dir() + "/" + path.substr(path.rfind('/') + 1), path);
}

TEST(Files, AppDataFolder)
{
    // All three variables that the lookup reads are guarded, since the steps below change each of
    // them.
    EnvGuard a("APPDATA"), x("XDG_CONFIG_HOME"), h("HOME");
    // The steps go down the order of preference: APPDATA, then XDG_CONFIG_HOME, then .config under
    // HOME. Each step disables the source before it.
    setenv("APPDATA", "/srv/appdata", 1);
    EXPECT_EQ(plat::app_data_dir(), "/srv/appdata");
    setenv("APPDATA", "", 1);   // empty counts as unset
    setenv("XDG_CONFIG_HOME", "/srv/xdg", 1);
    EXPECT_EQ(plat::app_data_dir(), "/srv/xdg");
    setenv("XDG_CONFIG_HOME", "relative/dir", 1);   // not absolute: ignored
    setenv("HOME", "/home/owner", 1);
    EXPECT_EQ(plat::app_data_dir(), "/home/owner/.config");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("APPDATA");
    EXPECT_EQ(plat::app_data_dir(), "/home/owner/.config");

    EXPECT_EQ(plat::env("HOME"), "/home/owner");
    // An unset variable reads as empty text, the same as one set to nothing.
    unsetenv("TAMSO_NOT_SET_ANYWHERE");
    EXPECT_EQ(plat::env("TAMSO_NOT_SET_ANYWHERE"), "");
}

TEST(Files, Resources)
{
    auto hsn = plat::resource("HSNSAC");
    EXPECT_GT(hsn.size(), 4u);
    // An unknown name gives an empty result and not an error, so callers have to check for
    // emptiness.
    EXPECT_TRUE(plat::resource("NO_SUCH_RESOURCE").empty());
    EXPECT_TRUE(plat::resource("").empty());
}

TEST(Files, ShellOpenPassesTheTargetAsOneArgument)
{
    kit::TempDir dir;
    std::string out = dir.file("args.txt");
    // A stand-in xdg-open that records its arguments, one per line.
    std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out + ".part'\n/bin/mv '" + out +
                         ".part' '" + out + "'\n";
    ASSERT_TRUE(kit::write_file(dir.file("xdg-open"), script));
    chmod(dir.file("xdg-open").c_str(), 0755);
    EnvGuard p("PATH");
    setenv("PATH", dir.path().c_str(), 1);

    // Waits up to 200 times 10 ms, 2 s, for the script's record. Gives empty text on a match, the
    // text found on a mismatch and "no run" when nothing came. The record is deleted once read, so
    // the next call cannot take it for a new one.
    auto wait_for = [&](const std::string& expected) {
        for (int i = 0; i < 200; ++i) {
            std::string got = kit::read_file(out);
            if (!got.empty()) {
                unlink(out.c_str());
                return got == expected ? std::string() : got;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::string("no run");
    };

    // A shell would split this name at the blanks, end the command at the semicolon and run the
    // parts in $( ) and backquotes. Arriving as one unchanged line shows that it was passed as a
    // single argument.
    std::string tricky = "/tmp/a file; rm -rf $(HOME) `x` 'q'.pdf";
    ASSERT_TRUE(plat::shell_open(tricky));
    EXPECT_EQ(wait_for(tricky + "\n"), "");
    // A target starting with a dash would look like an option to the opener, so it has to arrive
    // with "./" in front.
    ASSERT_TRUE(plat::shell_open("--help"));
    EXPECT_EQ(wait_for("./--help\n"), "");
    EXPECT_FALSE(plat::shell_open(""));

    setenv("PATH", "/nonexistent", 1);
    EXPECT_FALSE(plat::shell_open("https://example.com"));
}

}

// A file a user names is read only when it is a regular file within the bound: a FIFO
// nobody writes to, a device without end, a folder and a file past the bound are refused
// at once, with nothing read.
TEST(Files, UserFilesAreReadWithoutWaitingAndWithinTheirBound)
{
    kit::TempDir dir;
    const std::string fifo = dir.file("pipe.xlsx");
    // Opening a FIFO for reading in the ordinary way blocks until a writer appears, and here none
    // ever does.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string plain = dir.file("plain.pdf");
    kit::write_file(plain, "0123456789");
    struct Case {
        const char* id;
        std::string path;
        size_t limit;
        plat::FileRead result;
        std::string message;
    };
    // The bound is inclusive: ten bytes pass a limit of 10 and fail a limit of 9. That message
    // counts in whole megabytes, so 9 bytes read as 0 MB. It names the file alone, while the other
    // refusals give the whole path.
    const Case cases[] = {
        {"plain", plain, 10, plat::FileRead::ok, ""},
        {"past the bound", plain, 9, plat::FileRead::too_large, "plain.pdf is larger than 0 MB"},
        {"fifo", fifo, 1 << 20, plat::FileRead::not_regular, fifo + " is not a file that can be read"},
        {"character device", "/dev/zero", 1 << 20, plat::FileRead::not_regular,
         "/dev/zero is not a file that can be read"},
        {"folder", dir.path(), 1 << 20, plat::FileRead::not_regular, dir.path() + " is not a file that can be read"},
        {"missing", dir.file("none.xlsx"), 1 << 20, plat::FileRead::cannot_open, "Cannot open " + dir.file("none.xlsx")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Starts with old text to show that a refusal empties the output instead of leaving what
        // was there.
        std::string out = "left over";
        const auto t0 = std::chrono::steady_clock::now();
        const plat::FileRead r = plat::read_user_file(c.path, c.limit, out);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(kit::scaled_ms(2000)));
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(out, r == plat::FileRead::ok ? "0123456789" : "");
        EXPECT_EQ(plat::file_read_message(r, c.path, c.limit), c.message);
    }
}
