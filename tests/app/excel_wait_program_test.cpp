// A big workbook in the real program's Excel import: its sheet is read, planned and made
// into the preview's rows on a worker behind the wait screen, so every tick of the window
// is painted within half a second and takes it less than that of processor time (scaled
// for the build and the load), and the preview follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/keyscript.h"
#include "tests/app/big_books.h"
#include "tests/kit/classic_program.h"
#include "tests/kit/tempdir.h"
#include "util/xlsx_writer.h"

TEST(ProgramExcelWait, ABigSheetIsReadBehindTheWaitScreen)
{
    kit::ClassicProgram p([](const kit::ProgramFolder& f) { return kit::create_test_traders(f); });
    {
        std::vector<std::vector<std::string>> rows{{"Name", "Group", "State", "Opening Balance"}};
        for (int i = 1; i <= 60000; ++i) rows.push_back({"Party " + std::to_string(i), "Debtors", "Gujarat", "100"});
        kit::write_file(p.dir.file("big.xlsx"), make_xlsx("Ledgers", rows));
    }
    const std::string times = p.dir.file("key-times.txt");
    p.program.set_env("QV_PICK_FILE", p.dir.file("big.xlsx"));
    p.program.set_env("TAMSO_KEY_TIMES", times);
    // Alt+O, "Excel and bank statements", "Ledgers from Excel (.xlsx)".
    const std::string open = "test{ENTER}%oe{WAIT}";
    const kit::ProgramRun run = p.play(open + "{ENTER}{WAIT}{WAIT}{WAIT}^{F11}", 180000);
    ASSERT_TRUE(run.done) << run.progress;
    EXPECT_EQ(p.crash_log(), "");
    const std::vector<bigbooks::Painted> all = bigbooks::paints(times);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().top, "Import Ledgers from Excel");
    EXPECT_TRUE(bigbooks::expect_ticks_answer(all, parse_key_script(open).size())) << "no wait screen";
}
