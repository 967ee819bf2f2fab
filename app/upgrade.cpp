// The data upgrade of a company kept in an older data structure: the offer, the
// steps of the job and its two ends. Every step runs on the window's thread and
// holds no savepoint, so each index is committed when it is built; a later
// upgrade builds only the ones still missing.
#include "app/upgrade.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "app/app.h"
#include "core/company_files.h"
#include "core/db.h"
#include "core/index_stats.h"
#include "core/schema.h"
#include "util/money.h"

namespace fs = std::filesystem;

std::string upgrade_question(int64_t vouchers)
{
    return "This company is in the older data structure (" + fmt_int(vouchers) +
           " vouchers): big books open slowly. Upgrade now? A copy of the old file is kept";
}

void App::offer_upgrade()
{
    int64_t vouchers = 0;
    {
        Stmt st(books.db, "SELECT COUNT(*) FROM vouchers");
        if (st.step()) vouchers = st.column_int(0);
        st.reset();
    }
    App& app = *this;
    confirm(
        upgrade_question(vouchers),
        [&app] {
            auto job = std::make_shared<UpgradeJob>();
            job->statements = index_statements();
            app.run_steps(
                "Upgrading the company data",
                [&app, job](App::StepState& state) { return upgrade_step(app, *job, state); },
                [&app] { upgrade_finished(app); }, [&app] { upgrade_stopped(app); },
                "Stop the upgrade? It will be asked again next time");
        },
        [&app] {
            app.status("Not upgraded - the company works as before (slower with many vouchers)", false);
            if (!app.company.online.id.empty()) app.sync_now();
        });
}

namespace {

// Flushes the write-ahead log into the database file. A checkpoint that could not
// finish (another connection still reading) would leave the copy without the
// latest changes, so it is refused rather than copied.
void checkpoint(Db& db)
{
    Stmt st(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    bool busy = st.step() && st.column_int(0) != 0;
    st.reset();
    if (busy) throw std::runtime_error("The company file is in use - try the upgrade again");
}

void keep_copy(Db& db, const std::string& db_path)
{
    fs::path from(db_path);
    fs::path to = from.parent_path() / kUpgradeCopyName;
    std::error_code ec;
    fs::remove(to, ec);  // a copy that cannot be removed makes the copy below fail
    try {
        copy_books(db, to.string());
    } catch (const std::exception& e) {
        throw std::runtime_error("Cannot copy " + from.string() + " to " + to.string() + ": " + e.what());
    }
}

}

bool upgrade_step(App& app, UpgradeJob& job, App::StepState& state)
{
    const int n = static_cast<int>(job.statements.size());
    state.total = n + 1;
    if (job.index == -1) {
        checkpoint(app.books.db);
        keep_copy(app.books.db, app.books.path);
        state.text = std::string("Old file copied (") + kUpgradeCopyName + ")";
    } else {
        const std::string& sql = job.statements[static_cast<size_t>(job.index)];
        sql_exec(app.books.db, sql);
        if (sql == "ANALYZE") keep_partial_index_stats(app.books.db);
        state.text = sql == "ANALYZE"
                         ? std::string("Refreshing statistics")
                         : "Index " + std::to_string(job.index + 1) + " of " + std::to_string(n - 1);
    }
    ++job.index;
    state.done = job.index + 1;
    return job.index < n;
}

void upgrade_finished(App& app)
{
    app.books.set_data_version();
    app.status("Company data upgraded", false);
    if (!app.company.online.id.empty()) app.sync_now();
}

void upgrade_stopped(App& app)
{
    app.status("Not upgraded - it will be asked again next time", true);
    if (!app.company.online.id.empty()) app.sync_now();
}
