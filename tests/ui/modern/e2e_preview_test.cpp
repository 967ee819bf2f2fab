// The real program, headless: the Classic print form's "Preview" opens the
// Modern preview; its Share PDF, with no X11 clipboard, shows the Exports
// folder and says nothing; Save PDF opens a PDF that qpdf finds sound and
// says where it is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/books.h"
#include "tests/kit/classic_program.h"
#include "tests/kit/run_tool.h"

namespace {

// PATH starts with a folder whose xdg-open appends its arguments to a file.
struct FakeOpener {
    kit::TempDir bin;
    std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    FakeOpener()
    {
        kit::write_file(bin.file("xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + bin.file("opened") + "'\n");
        kit::run_tool("chmod 755 '" + bin.file("xdg-open") + "'");
        setenv("PATH", (bin.path() + ":" + old_path).c_str(), 1);
    }
    ~FakeOpener() { setenv("PATH", old_path.c_str(), 1); }
    std::string opened() const { return kit::read_file(bin.file("opened")); }
};

std::string make_company(const kit::ProgramFolder& program) { return kit::create_test_traders(program); }

// A Journal typed up to its Cash line, Alt+P, "Preview" in the print form.
const char* const kPreview =
    "test{ENTER}v{F7}5-4-26{ENTER}{ENTER}Cash{ENTER}1000{ENTER}{ENTER}Profit{ENTER}{ENTER}%ppreview{ENTER}{WAIT}";
// Esc off the preview and the voucher (not saved), back to the company list, and out.
const char* const kQuit = "{ESC}{ESC}{ESC}{ESC}{ESC}{ESC}y{WAIT}{WAIT}x{WAIT}n{WAIT}x";

TEST(ProgramPreview, SharePdfHeadlessShowsTheFolder)
{
    FakeOpener opener;
    kit::ClassicProgram p(make_company);
    const kit::ProgramRun run = p.play(std::string(kPreview) + "+++{CLICK Share PDF}{WAIT}^{F11}^{F12}" + kQuit);
    EXPECT_EQ(run.exit_status, 0);
    const std::string log = p.crash_log();
    EXPECT_NE(log.find("on Preview - Journal 1\n"), std::string::npos) << log;
    EXPECT_EQ(p.status(), "");
    EXPECT_EQ(opener.opened(), p.dir.file("Exports") + "\n");
}

TEST(ProgramPreview, SavePdfWritesASoundPdf)
{
    FakeOpener opener;
    kit::ClassicProgram p(make_company);
    const kit::ProgramRun run = p.play(std::string(kPreview) + "{CLICK Save PDF}{WAIT}^{F11}" + kQuit);
    EXPECT_EQ(run.exit_status, 0);
    const std::string prefix = "PDF saved: " + p.dir.file("Exports") + "/";
    const std::string status = p.status();
    ASSERT_EQ(status.rfind(prefix, 0), 0u) << status;
    const std::string path = status.substr(std::string("PDF saved: ").size());
    EXPECT_EQ(opener.opened(), path + "\n");
    std::string out;
    EXPECT_EQ(kit::run_tool("qpdf --check '" + path + "'", &out), 0) << out;
}

}
