// The X11 layer of sharing under an Xvfb of the test's own: the clipboard
// serves the file as other programs ask for it (xclip reads it back), and the
// front window's title is read; without X11 the desktop refuses softly.
#include <gtest/gtest.h>

#include <string>

#include "platform/desktop.h"
#include "platform/spawn.h"
#include "platform/x11_share.h"
#include "tests/kit/xvfb.h"

namespace {

std::string clipboard_as(const std::string& target)
{
    std::string out;
    plat::run_program({"xclip", "-o", "-selection", "clipboard", "-t", target}, &out);
    return out;
}

TEST(X11Share, FileUri)
{
    EXPECT_EQ(plat::file_uri("/home/a b/Sale #1 \xE2\x82\xB9.pdf"), "file:///home/a%20b/Sale%20%231%20%E2%82%B9.pdf");
    EXPECT_EQ(plat::file_uri("/x/y-z_1.~pdf"), "file:///x/y-z_1.~pdf");
}

TEST(X11Share, WithoutAnX11WindowNothingIsTaken)
{
    plat::set_x11_desktop(false);
    EXPECT_FALSE(plat::desktop().copy_file("/tmp/a.pdf"));
    EXPECT_EQ(plat::desktop().front_title(), "");
    EXPECT_FALSE(plat::desktop().send_paste());
}

TEST(X11Share, TheClipboardServesTheFile)
{
    kit::Xvfb& x = kit::shared_xvfb();
    if (!x.running())
        GTEST_SKIP() << x.reason();
    const std::string path = "/tmp/Exports/Sale 1 \xE2\x82\xB9.pdf";
    ASSERT_TRUE(plat::x11::copy_file(path));
    EXPECT_EQ(clipboard_as("text/uri-list"), "file:///tmp/Exports/Sale%201%20%E2%82%B9.pdf\r\n");
    EXPECT_EQ(clipboard_as("x-special/gnome-copied-files"), "copy\nfile:///tmp/Exports/Sale%201%20%E2%82%B9.pdf");
    EXPECT_EQ(clipboard_as("UTF8_STRING"), path);
    std::string targets = clipboard_as("TARGETS");
    for (const char* t : {"TARGETS", "text/uri-list", "x-special/gnome-copied-files", "UTF8_STRING"})
        EXPECT_NE(targets.find(t), std::string::npos) << targets;

    // A second file takes the place of the first.
    ASSERT_TRUE(plat::x11::copy_file("/tmp/b.pdf"));
    EXPECT_EQ(clipboard_as("text/uri-list"), "file:///tmp/b.pdf\r\n");

    // Another program taking the clipboard ends our offer; a later copy takes it back.
    std::string ignored;
    ASSERT_EQ(plat::run_program({"sh", "-c", "printf other | xclip -i -selection clipboard >/dev/null 2>&1"}, &ignored), 0);
    EXPECT_EQ(clipboard_as("UTF8_STRING"), "other");
    ASSERT_TRUE(plat::x11::copy_file("/tmp/c.pdf"));
    EXPECT_EQ(clipboard_as("text/uri-list"), "file:///tmp/c.pdf\r\n");
}

}
