// The preview of a ledger account of many pages, in the real program: it opens on its first
// page at once and records the rest while it shows, PgDn and End answer, no tick holds the
// window half a second; Esc while pages are still coming closes it and leaves nothing
// running.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/keyscript.h"
#include "tests/app/big_books.h"
#include "tests/kit/program.h"

namespace fs = std::filesystem;
using namespace bigbooks;

namespace {

// Cash's ledger of the year, then its print form to "Preview (on screen)" as a ledger account.
const std::string kLedger = kCashLedger;
const std::string kToPreview = "%p{WAIT}{ENTER}{ENTER}prev{ENTER}^a{WAIT}";
const std::string kTitle = "Preview - Ledger Cash";

// The big books cut to their first 15,000 vouchers: Cash's ledger holds 5,000 receipts, some
// two hundred pages; the kept figures worked out.
void cash_of_5000(OpenProgram& o)
{
    const std::string path = stale_books_in(o, "Classic");
    {
        Db db;
        db.open(path);
        cut_to_15000(db);
        sql_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    }
    work_out(path);
}

}

TEST(LedgerPreviewProgram, ManyPagesOpenAtOnceAndAnswerTheirKeys)
{
    OpenProgram o;
    ASSERT_NO_FATAL_FAILURE(cash_of_5000(o));
    const std::string keys = kToPreview + "{WAIT}{PGDN}{WAIT}{PGDN}{WAIT}{END}{WAIT}{WAIT}";
    const OpenProgram::AroundChange r = o.play_around_change(kLedger, keys, kTitle, [] {}, "^{F11}");
    ASSERT_TRUE(r.reached) << o.program.progress();
    ASSERT_TRUE(r.ran.done) << r.ran.progress;
    EXPECT_TRUE(r.shown) << o.program.progress();
    const std::vector<Painted> all = paints(o.times);
    const size_t from = parse_key_script(kLedger).size();
    expect_ticks_answer(all, from);
    // The preview was painted right after the key that asked for it.
    const size_t asked = parse_key_script(kLedger + kToPreview).size() - 2;
    const Painted* opened = paint_of(all, asked);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->top, kTitle);
    EXPECT_EQ(r.ran.exit_status, 0);
    EXPECT_FALSE(fs::exists(o.dir.file("crash.log"))) << kit::read_file(o.dir.file("crash.log"));
}

TEST(LedgerPreviewProgram, EscWhilePagesAreComingClosesIt)
{
    OpenProgram o;
    ASSERT_NO_FATAL_FAILURE(cash_of_5000(o));
    const std::string keys = kToPreview + "{ESC}{WAIT}{WAIT}";
    const OpenProgram::AroundChange r = o.play_around_change(kLedger, keys, "Ledger Vouchers", [] {}, "^{F11}");
    ASSERT_TRUE(r.reached) << o.program.progress();
    ASSERT_TRUE(r.ran.done) << r.ran.progress;
    EXPECT_TRUE(r.shown) << o.program.progress();
    expect_ticks_answer(paints(o.times), parse_key_script(kLedger).size());
    // The program ends cleanly: under the sanitizers nothing leaked or was left running.
    EXPECT_EQ(r.ran.exit_status, 0);
    EXPECT_FALSE(fs::exists(o.dir.file("crash.log"))) << kit::read_file(o.dir.file("crash.log"));
}
