// The company's write-ahead log copied back at idle time: a key arms timer 8, its tick
// copies the log into the file, and it waits while a job holds the application lock or a
// savepoint is open. Checked on the real files: a copy of the database file alone holds a
// row only once the log has been copied back.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include "app/key.h"
#include "core/company.h"
#include "core/db.h"
#include "platform/window.h"
#include "tests/kit/app_kit.h"

namespace fs = std::filesystem;

namespace {

class Checkpoint : public ::testing::Test {
protected:
    void SetUp() override
    {
        app->settings.sounds = false;
        CompanyInfo info;
        info.name = "Idle Co";
        path = create_books(app->settings.data_dir, info, 0);
        app->books.open(path);
        app->company_open = true;
        app->push(app->ui->make_company_select(app.app()));
        app->timer(kTimerCheckpoint);  // whatever opening the company wrote
    }

    // Whether a copy of the database file without its log holds the setting.
    bool in_file_alone(const std::string& key)
    {
        const std::string copy = app.dir().file("copy.db");
        fs::remove(copy);
        fs::remove(copy + "-wal");
        fs::copy_file(path, copy);
        Db other;
        other.open(copy);
        Stmt q(other, "SELECT COUNT(*) FROM meta WHERE k=?");
        q.bind_text(key);
        return q.step() && q.column_int(0) == 1;
    }
    void save_setting(const std::string& key) { app->books.meta_set(key, "1"); }
    void press_key()
    {
        Key k;
        k.vk = VK_DOWN;
        app->dispatch_key(k);
    }

    kit::OffscreenApp app;
    std::string path;
};

TEST_F(Checkpoint, IdleTickCopiesTheLogBack)
{
    ASSERT_FALSE(app->books.db.wal_pending());
    save_setting("idle_test");
    EXPECT_TRUE(app->books.db.wal_pending());
    EXPECT_FALSE(in_file_alone("idle_test")) << "the save left the file alone";

    press_key();
    EXPECT_TRUE(app->window->timer_active(kTimerCheckpoint));
    app->timer(kTimerCheckpoint);
    EXPECT_FALSE(app->books.db.wal_pending());
    EXPECT_FALSE(app->window->timer_active(kTimerCheckpoint));
    EXPECT_TRUE(in_file_alone("idle_test"));

    // Nothing in the log: a key arms nothing.
    press_key();
    EXPECT_FALSE(app->window->timer_active(kTimerCheckpoint));
}

TEST_F(Checkpoint, WaitsForAJobAndForAnOpenSavepoint)
{
    save_setting("busy_test");
    press_key();
    {
        // A background job holds the application lock.
        std::mutex m;
        std::condition_variable cv;
        bool held = false, release = false;
        std::thread job([&] {
            std::unique_lock<std::shared_mutex> hold(app->lock);
            std::unique_lock<std::mutex> l(m);
            held = true;
            cv.notify_all();
            cv.wait(l, [&] { return release; });
        });
        {
            std::unique_lock<std::mutex> l(m);
            cv.wait(l, [&] { return held; });
        }
        app->timer(kTimerCheckpoint);
        EXPECT_TRUE(app->books.db.wal_pending());
        EXPECT_TRUE(app->window->timer_active(kTimerCheckpoint)) << "tries again later";
        {
            std::lock_guard<std::mutex> l(m);
            release = true;
        }
        cv.notify_all();
        job.join();
    }
    {
        // A batch's savepoint is open.
        Tx tx(app->books.db);
        app->timer(kTimerCheckpoint);
        EXPECT_TRUE(app->books.db.wal_pending());
        EXPECT_TRUE(app->window->timer_active(kTimerCheckpoint));
    }
    app->timer(kTimerCheckpoint);
    EXPECT_FALSE(app->books.db.wal_pending());
    EXPECT_TRUE(in_file_alone("busy_test"));
}

} // namespace
