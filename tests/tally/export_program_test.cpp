// Export to Tally on big books in the real program: the files are written on a worker
// behind the wait screen, so no tick of the window lasts half a second; the files are
// those the export writes in process on the same books; Esc on the wait stops the export
// and leaves no file in the exports folder, neither under its name nor a temporary one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/party_nets.h"
#include "reports/day_figures.h"
#include "tally/export.h"
#include "tests/app/big_books.h"
#include "tests/kit/program.h"
#include "tests/kit/tempdir.h"

namespace fs = std::filesystem;
using namespace bigbooks;

namespace {

// The company of tens of thousands of vouchers, its kept figures worked out as a copy that
// opened it last left them: only the export makes the program wait.
std::string big_company(OpenProgram& o)
{
    o.program.write_settings("Mode=Classic\r\n");
    o.program.set_env("TAMSO_TEST_HOOKS", "1");
    const std::string path = StaleBooks::get().copy_into(o.program);
    Books b;
    b.open(path);
    EXPECT_TRUE(refresh_party_nets(b.db));
    keep_day_figures(b);
    return path;
}

std::vector<std::string> names_in(const std::string& folder)
{
    std::vector<std::string> out;
    if (fs::exists(folder))
        for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

const std::string kOpen = "test{WAIT}{ENTER}{WAIT}{WAIT}";
constexpr size_t kOpenKeys = 8; // the entries of kOpen: four letters and four named keys

// From the export's key on: the wait screen was on top right after it, and every tick was
// painted within half a second (scaled on a loaded machine) and took the window's thread
// under half a second of processor time.
void expect_waited_without_a_frozen_tick(const std::string& times)
{
    const size_t at = kOpenKeys;
    const std::vector<Painted> all = paints(times);
    const Painted* first = paint_of(all, at);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->top, "Please wait");
    for (const Painted& p : all) {
        if (p.to <= at) continue;
        EXPECT_LT(p.ms, kit::scaled_ms(500)) << "keys " << p.from << " to " << p.to << ", " << p.top;
        EXPECT_LT(p.cpu, 500) << "keys " << p.from << " to " << p.to << ", " << p.top;
    }
}

}

TEST(TallyExportProgram, BigBooksAreWrittenBehindTheWaitScreen)
{
    OpenProgram o;
    const std::string path = big_company(o);
    const kit::ProgramRun run = o.program.play_with_hooks(kOpen + "%ye{WAIT}{WAIT}^{F11}", 120000);
    ASSERT_TRUE(run.done) << run.progress;
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(fs::exists(o.dir.file("crash.log"))) << kit::read_file(o.dir.file("crash.log"));
    expect_waited_without_a_frozen_tick(o.times);

    Books b;
    b.open(path);
    const std::string base = tally_file_base(b.info.name);
    const std::string exports = o.program.folder() + "/Exports";
    EXPECT_EQ(o.status(), "Saved " + base + "-Masters.xml and -Vouchers.xml in " + exports +
                              ". In Tally: Import > Masters, then Import > Transactions.");
    EXPECT_EQ(names_in(exports), (std::vector<std::string>{base + "-Masters.xml", base + "-Vouchers.xml"}));
    kit::TempDir in_process;
    ASSERT_TRUE(write_tally_files(b, b.info.name, in_process.path()));
    for (const std::string& name : {base + "-Masters.xml", base + "-Vouchers.xml"}) {
        SCOPED_TRACE(name);
        const std::string written = kit::read_file(exports + "/" + name);
        EXPECT_GT(written.size(), 1000u);
        EXPECT_TRUE(written == kit::read_file(in_process.file(name)));
    }
}

TEST(TallyExportProgram, EscOnTheWaitStopsItAndLeavesNoFile)
{
    OpenProgram o;
    big_company(o);
    const kit::ProgramRun run = o.program.play_with_hooks(kOpen + "%ye{ESC}{WAIT}{WAIT}^{F11}", 120000);
    ASSERT_TRUE(run.done) << run.progress;
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(fs::exists(o.dir.file("crash.log"))) << kit::read_file(o.dir.file("crash.log"));
    expect_waited_without_a_frozen_tick(o.times);
    EXPECT_EQ(o.status(), "Stopped - no file was written");
    EXPECT_TRUE(names_in(o.program.folder() + "/Exports").empty());
}
