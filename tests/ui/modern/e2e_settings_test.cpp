// The settings page in the real program, driven by key scripts: Ctrl+9 opens
// it, a section switch flips and is stored, and the voucher configuration
// form saves what was picked and typed; the books are read with sqlite3.
#include <gtest/gtest.h>

#include "tests/kit/classic_program.h"
#include "tests/kit/run_tool.h"

namespace {

struct ModernProgram {
    kit::TempDir dir;
    kit::ProgramFolder program{dir.path()};
    std::string db;

    ModernProgram()
    {
        db = kit::create_test_traders(program);
        program.write_settings("Mode=Modern\r\n");
    }
    std::string meta(const std::string& key) const
    {
        std::string out;
        EXPECT_EQ(kit::run_tool("sqlite3 '" + db + "' \"SELECT v FROM meta WHERE k='" + key + "'\"", &out), 0);
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    std::string status() const { return kit::read_file(dir.file("test-status.txt")); }
};

TEST(SettingsProgram, SectionSwitchIsStoredAndFlipsBack)
{
    ModernProgram m;
    kit::ProgramRun run =
        m.program.play_with_hooks("test{ENTER}{WAIT}^9{WAIT}{CLICK Service Jobs: on}{WAIT}{CLICK Service Jobs: off}"
                                  "{WAIT}{CLICK Service Jobs: on}{WAIT}^{F11}");
    ASSERT_TRUE(run.done);
    EXPECT_EQ(run.done_text.find("click not found"), std::string::npos) << run.done_text;
    EXPECT_EQ(m.meta("qsec.service"), "No");
}

TEST(SettingsProgram, VoucherConfigurationSaves)
{
    ModernProgram m;
    // The voucher type's list opens first: Enter keeps "Sale Invoice"; the numbering
    // list follows, "man" finds "Manual"; the prefix is typed in capitals.
    kit::ProgramRun run = m.program.play_with_hooks(
        "test{ENTER}{WAIT}^9{WAIT}{CLICK Voucher Configuration}{WAIT}{ENTER}{WAIT}man{ENTER}{WAIT}inv/{WAIT}"
        "{CLICK Save}{WAIT}^{F11}");
    ASSERT_TRUE(run.done);
    EXPECT_EQ(run.done_text.find("click not found"), std::string::npos) << run.done_text;
    EXPECT_EQ(m.status(), "Configuration saved: Sale Invoice");
    EXPECT_EQ(m.meta("mcfg.sale.numbering"), "Manual");
    EXPECT_EQ(m.meta("mcfg.sale.prefix"), "INV/");
    EXPECT_EQ(m.meta("mcfg.sale.note"), "Yes");
    EXPECT_EQ(m.meta("mcfg.sale.finance"), "No");
    EXPECT_EQ(m.meta("mcfg.purchase.ref"), "");
}

// The paper size of the print settings chosen by a click on its list's row, and
// the form accepted.
TEST(SettingsProgram, APaperSizeIsChosenByAClick)
{
    ModernProgram m;
    kit::ProgramRun run = m.program.play_with_hooks(
        "test{ENTER}{WAIT}^9{WAIT}{CLICK Print settings}{WAIT}{CLICK Page size and reports}{WAIT}{DCLICK A5}{WAIT}"
        "^a{WAIT}y{WAIT}^{F11}");
    ASSERT_TRUE(run.done);
    EXPECT_EQ(run.done_text.find("click not found"), std::string::npos) << run.done_text;
    EXPECT_EQ(m.status(), "Print settings saved");
    EXPECT_EQ(m.meta("prt.paper"), "A5");
    EXPECT_EQ(m.meta("prt.rpt_orient"), "Portrait");
}

// The print settings form reached from the Modern mode by mouse alone: a click on
// a field's label or box focuses it (a Yes/No one flips on a second click, a list
// one shows its list), and the form's own Accept and Cancel buttons save it or
// leave it as it was.
TEST(SettingsProgram, PrintSettingsAreAcceptedOrCancelledByClicks)
{
    const std::string open = "test{ENTER}{WAIT}^9{WAIT}{CLICK Print settings}{WAIT}{CLICK Page size and reports}{WAIT}";
    const std::string choose = "{CLICK A5}{WAIT}{CLICK Reports: page numbers}{WAIT}{CLICK Reports: page numbers}{WAIT}"
                               "{CLICK Paper size}{WAIT}{CLICK Letter}{WAIT}";
    const struct {
        const char* id;
        std::string clicks;
        const char* status, *paper, *page_numbers;
    } cases[] = {
        {"accepted", choose + "{CLICK Accept}{WAIT}", "Print settings saved", "Letter", "No"},
        {"cancelled", choose + "{CLICK Cancel}{WAIT}{CLICK Yes}{WAIT}", "", "", ""},
        {"double clicks", "{DCLICK A5}{WAIT}{DCLICK Reports: page numbers}{WAIT}{DCLICK Accept}{WAIT}",
         "Print settings saved", "A5", "Yes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ModernProgram m;
        kit::ProgramRun run = m.program.play_with_hooks(open + c.clicks + "^{F11}");
        ASSERT_TRUE(run.done);
        EXPECT_EQ(run.done_text.find("click not found"), std::string::npos) << run.done_text;
        EXPECT_EQ(m.status(), c.status);
        EXPECT_EQ(m.meta("prt.paper"), c.paper);
        EXPECT_EQ(m.meta("prt.rpt_pageno"), c.page_numbers);
        EXPECT_EQ(m.meta("prt.rpt_orient"), *c.paper ? "Portrait" : "");
    }
}

}
