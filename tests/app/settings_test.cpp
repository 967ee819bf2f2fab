// The settings file: written byte for byte, read line by line with its
// defaults, and the App fields it fills.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app.h"
#include "app/settings.h"
#include "app/write_file.h"
#include "tests/kit/tempdir.h"

namespace {

// Pins down both directions of the settings file and the error a failed save raises. The first
// tests call write_settings and read_settings directly on a path and a Settings; the later ones go
// through App, which derives its paths from the program folder and reads or saves the same file. A
// read fills a Settings that already holds values and replaces only what the file gives, so
// callers set the defaults first. That is why defaults() is the starting point for the direct
// reads and for their expected results.
Settings defaults()
{
    Settings s;
    s.data_dir = "/opt/tamso/Data";
    s.backup_dir = "/opt/tamso/Backups";
    return s;
}

TEST(Settings, WrittenByteForByte)
{
    kit::TempDir dir;
    // Theme, Dark, Sounds and Mode all differ here from what a fresh Settings holds, so a field
    // that is skipped or swapped shows up in the text.
    Settings s;
    s.data_dir = "/home/asha/Books \xE0\xA4\x95"; // UTF-8 kept as it is, nothing escaped
    s.backup_dir = "/mnt/usb/Backups";
    s.theme = "Classic";
    s.dark = true;
    s.sounds = false;
    s.classic = true;
    write_settings(dir.file("TamsoERPModern.ini"), s);
    EXPECT_EQ(kit::read_file(dir.file("TamsoERPModern.ini")),
              "; Tamso ERP settings\r\n"
              "Data=/home/asha/Books \xE0\xA4\x95\r\n"
              "Backup=/mnt/usb/Backups\r\n"
              "Theme=Classic\r\n"
              "Dark=Yes\r\n"
              "Sounds=No\r\n"
              "Mode=Classic\r\n");

    // The same file is written again with values 6 bytes shorter in total (49 against 55), so a
    // rewrite that left the old tail in place would fail the comparison.
    Settings d = defaults();
    write_settings(dir.file("TamsoERPModern.ini"), d);
    EXPECT_EQ(kit::read_file(dir.file("TamsoERPModern.ini")),
              "; Tamso ERP settings\r\nData=/opt/tamso/Data\r\nBackup=/opt/tamso/Backups\r\nTheme=Tamso\r\n"
              "Dark=No\r\nSounds=Yes\r\nMode=Modern\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("TamsoERPModern.ini.tmp")));
}

struct ReadCase {
    const char* id;
    std::string file;
    Settings expected;
};

TEST(Settings, Reading)
{
    // Builds an expected result as the defaults plus one change, so a row also checks that the
    // other compared fields stayed untouched.
    auto with = [](auto change) {
        Settings s = defaults();
        change(s);
        return s;
    };
    const std::string long_value(1500, 'x');
    // The switches are not symmetric: Dark turns on only for the exact word Yes, while Sounds
    // turns off only for the exact word No. An empty folder is ignored, but an empty theme is
    // stored. In 1.12 the second Mode line sets the field back to Modern, so a value that isn't
    // recognised still overrides an earlier line.
    const ReadCase cases[] = {
        {"1.1 empty file", "", defaults()},
        {"1.2 every key", "Data=/d\r\nBackup=/b\r\nTheme=Classic\r\nDark=Yes\r\nSounds=No\r\nMode=Classic\r\n",
         with([](Settings& s) {
             s.data_dir = "/d";
             s.backup_dir = "/b";
             s.theme = "Classic";
             s.dark = true;
             s.sounds = false;
             s.classic = true;
         })},
        {"1.3 lower-case key ignored", "dark=Yes\nmode=Classic\n", defaults()},
        {"1.4 yes in lower case is not Yes", "Dark=yes\n", defaults()},
        {"1.5 empty Sounds keeps them on", "Sounds=\n", defaults()},
        {"1.6 anything but No keeps sounds", "Sounds=Off\n", defaults()},
        {"1.7 empty Data keeps the default", "Data=\r\nBackup=\r\n", defaults()},
        {"1.8 empty theme", "Theme=\n", with([](Settings& s) { s.theme = ""; })},
        {"1.9 later line wins", "Dark=Yes\nDark=No\nTheme=A\nTheme=B\n", with([](Settings& s) { s.theme = "B"; })},
        {"1.10 blanks trimmed at both ends", "  \tData=/x y \t\r\n", with([](Settings& s) { s.data_dir = "/x y"; })},
        {"1.11 comment and unknown lines", "; Data=/no\n[Main]\nFoo=1\n", defaults()},
        {"1.12 Mode other than Classic", "Mode=Classic\nMode=classic\n", defaults()},
        {"1.13 no final line break", "Dark=Yes", with([](Settings& s) { s.dark = true; })},
        {"1.14 key inside a line does not count", "xDark=Yes\n", defaults()},
        // A line of any length is read whole: nothing inside it starts a line of its own.
        {"1.15 overlong line", "Theme=" + long_value + "Dark=Yes\n",
         with([&](Settings& s) { s.theme = long_value + "Dark=Yes"; })},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.id);
        kit::TempDir dir;
        // Has to stop the test on failure: with no file the defaults would stay, and the rows that
        // expect defaults would pass without testing anything.
        ASSERT_TRUE(kit::write_file(dir.file("s.ini"), c.file));
        Settings got = defaults();
        read_settings(dir.file("s.ini"), got);
        EXPECT_EQ(got.data_dir, c.expected.data_dir);
        EXPECT_EQ(got.backup_dir, c.expected.backup_dir);
        EXPECT_EQ(got.theme, c.expected.theme);
        EXPECT_EQ(got.dark, c.expected.dark);
        EXPECT_EQ(got.sounds, c.expected.sounds);
        EXPECT_EQ(got.classic, c.expected.classic);
    }
}

TEST(Settings, LinesOfAnyLengthAreReadWhole)
{
    // A long data path is read whole, and the tail of a long comment is no setting.
    kit::TempDir dir;
    const std::string path = "/srv/" + std::string(3000, 'd') + "/Data";
    // The comment start and dashes make 2 + 1021 = 1023 bytes, so a reader taking lines in pieces
    // through a 1024-byte buffer would find Dark=Yes at the start of its second piece and obey it.
    std::string text = "; " + std::string(1021, '-') + "Dark=Yes\r\nData=" + path + "\r\n";
    ASSERT_TRUE(kit::write_file(dir.file("s.ini"), text));
    Settings s = defaults();
    read_settings(dir.file("s.ini"), s);
    EXPECT_FALSE(s.dark);
    EXPECT_EQ(s.data_dir, path);
}

TEST(Settings, TheTemporaryFileIsMadeAfresh)
{
    // Something planted under the temporary name is never written through.
    kit::TempDir dir;
    ASSERT_TRUE(kit::write_file(dir.file("outside.txt"), "keep me"));
    // Opening this link for writing in the ordinary way would follow it and overwrite outside.txt,
    // so the writer has to replace the link itself.
    std::filesystem::create_symlink(dir.file("outside.txt"), dir.file("s.ini.tmp"));
    Settings s = defaults();
    s.data_dir = "/srv/books";
    write_settings(dir.file("s.ini"), s);
    EXPECT_EQ(kit::read_file(dir.file("outside.txt")), "keep me");
    EXPECT_FALSE(std::filesystem::exists(dir.file("s.ini.tmp")));
    // Starts from a different data folder, so the match below can only come from the file: the
    // save succeeded despite the link.
    Settings back = defaults();
    read_settings(dir.file("s.ini"), back);
    EXPECT_EQ(back.data_dir, "/srv/books");
}

TEST(Settings, AppDefaultsMissingFileAndRoundTrip)
{
    kit::TempDir dir;
    App app;
    // Must come before any read or save, since it sets ini_path along with the default folders.
    app.set_program_dir(dir.path());
    EXPECT_EQ(app.settings.data_dir, dir.path() + "/Data");
    EXPECT_EQ(app.exports_dir, dir.path() + "/Exports");
    EXPECT_EQ(app.settings.backup_dir, dir.path() + "/Backups");
    EXPECT_EQ(app.ini_path, dir.path() + "/TamsoERPModern.ini");

    app.read_settings(); // no file: every default stays
    EXPECT_EQ(app.settings.data_dir, dir.path() + "/Data");
    EXPECT_EQ(app.settings.backup_dir, dir.path() + "/Backups");
    EXPECT_EQ(app.settings.theme, "Tamso");
    EXPECT_FALSE(app.settings.dark);
    EXPECT_TRUE(app.settings.sounds);
    EXPECT_FALSE(app.settings.classic);
    EXPECT_FALSE(std::filesystem::exists(app.ini_path)); // reading never creates the file

    app.settings.theme = "Classic";
    app.settings.dark = true;
    // Saves the whole settings, not just the folder: the theme and dark flag changed in memory
    // above reach the second App, which shares nothing with the first but the file.
    app.set_data_dir("/srv/books", true);
    App again;
    again.set_program_dir(dir.path());
    again.read_settings();
    EXPECT_EQ(again.settings.data_dir, "/srv/books");
    EXPECT_EQ(again.settings.theme, "Classic");
    EXPECT_TRUE(again.settings.dark);
    EXPECT_TRUE(again.settings.sounds);
}

TEST(Settings, TheOnlineAccountKeysSurviveARewrite)
{
    kit::TempDir dir;
    App app;
    app.set_program_dir(dir.path());
    const std::string keys = "OnlineServer=https://acct.example\r\nOnlineKey=k1\r\nOfficeUrl=https://office.example/rpc\r\n"
                             "OfficeKey=k2\r\n";
    kit::write_file(app.ini_path, "Theme=Classic\r\n" + keys);
    app.read_settings();
    EXPECT_EQ(app.settings.online_server, "https://acct.example");
    app.set_data_dir("/srv/books", true);  // the program rewrites the file
    const std::string text = kit::read_file(app.ini_path);
    // The four account lines must follow the Mode line directly, in their old order and with their
    // values unchanged.
    EXPECT_NE(text.find("Mode=Modern\r\n" + keys), std::string::npos) << text;
    // None is written when none was given.
    Settings plain;
    EXPECT_EQ(settings_text(plain).find("Online"), std::string::npos);
}

TEST(Settings, UnwritableFileRaisesAndKeepsValues)
{
    App app;
    app.set_program_dir("/nonexistent-folder/tamso");
    app.settings.dark = true;
    try {
        app.save_settings();
        // FAIL returns from the test instead of throwing, so the catch below cannot swallow it.
        FAIL() << "no error";
    } catch (const std::exception& e) {
        // The message names the settings file itself, not the temporary name beside it.
        EXPECT_STREQ(e.what(), "Cannot write /nonexistent-folder/tamso/TamsoERPModern.ini");
    }
    EXPECT_TRUE(app.settings.dark);
}

TEST(Settings, AShortWriteIsAFailure)
{
    // /dev/full takes the open but not the bytes: the error must not pass as success.
    try {
        // Buffered bytes may be refused only at the flush or close, so checking the open alone
        // would miss this error.
        write_file("/dev/full", "Data=/x\r\n");
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Cannot write /dev/full");
    }
}

TEST(Settings, SessionFilePath)
{
    EXPECT_EQ(session_file_path("/opt/tamso", ""), "/opt/tamso/session.dat");
    // A given config folder wins over the program folder and gets a subfolder for the program;
    // otherwise the file sits directly in the program folder.
    EXPECT_EQ(session_file_path("/opt/tamso", "/home/a/.config"), "/home/a/.config/TamsoERPModern/session.dat");
}

}
