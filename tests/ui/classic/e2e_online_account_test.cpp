// The real program, headless, on the stand-in online office: the two-step
// sign-in from the company menu, the download of an online company, a restart
// that is still signed in and opens the copy still linked; and no request at
// all while the settings name no account. No secret reaches crash.log, the
// status line or the program's output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "tests/kit/books_reader.h"
#include "tests/kit/online_stub.h"
#include "tests/kit/program.h"
#include "tests/kit/tempdir.h"

namespace fs = std::filesystem;

namespace {

// Ticks of the replay timer, time for a background step on the loopback office.
std::string pause(int ticks = 100) { return kit::waits(ticks); }

std::string meta(const std::string& db_path, const std::string& key)
{
    kit::BooksReader books(db_path);
    return books.meta(key);
}

TEST(ProgramOnlineAccount, SignsInWithTheCodeDownloadsAndStaysLinkedAfterARestart)
{
    kit::TempDir dir;
    kit::OnlineStub stub;
    stub.add_company("c1", 12, "Demo", "u-demo", "admin");
    // One record, so that the download (from the start) and the syncs that follow it (from
    // the record's revision on, every 20 s) ask for different things.
    stub.load_docs("c1", {{"unit", "u-crate", false, R"({"symbol":"Crate"})"}});
    kit::ConfigHome env(dir.file("cfg"));
    kit::ProgramFolder program(dir.path());
    program.write_settings("Mode=Classic\r\nOnlineServer=" + stub.base_url() + "\r\nOnlineKey=" +
                           kit::OnlineStub::api_key + "\r\nOfficeUrl=" + stub.office_url() + "\r\nOfficeKey=" +
                           kit::OnlineStub::office_key + "\r\n");
    // The company's downloads: its documents asked for from the start.
    auto downloads = [&] {
        int n = 0;
        for (const kit::SeenRequest& r : stub.seen()) {
            std::string body = r.body;
            std::erase(body, ' ');
            if (body.find("\"action\":\"pull\"") != std::string::npos &&
                (body.find("\"since\":0,") != std::string::npos || body.find("\"since\":0}") != std::string::npos))
                ++n;
        }
        return n;
    };

    // Alt+K, "Sign in (online account)" (its letter is i), the e-mail and password,
    // the code with a blank in it; then the online company from the list.
    const kit::ProgramRun run = program.play_with_hooks("%ki" + pause(10) + "demo@example.com{ENTER}secret{ENTER}" +
                                                        pause() + "123 456{ENTER}" + pause() + "^{F11}" + pause(5) +
                                                        "demo{ENTER}" + pause() + "^{F11}",
                                                        60000);
    ASSERT_TRUE(run.done) << run.done_text;
    const std::string status = kit::read_file(dir.file("test-status.txt"));
    EXPECT_EQ(status, "Company ready: Demo");
    const std::string db_path = program.data_dir() + "/12/books.db";
    ASSERT_TRUE(fs::exists(db_path));
    EXPECT_EQ(meta(db_path, "sync_company"), "c1");
    EXPECT_EQ(downloads(), 1);

    const std::string session = dir.file("cfg/TamsoERPModern/session.dat");
    struct stat st {};
    ASSERT_EQ(stat(session.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (const std::string& secret : {std::string("secret"), std::string("123456"), std::string("r-u-demo")}) {
        EXPECT_EQ(kit::read_file(session).find(secret), std::string::npos) << secret;
        EXPECT_EQ(status.find(secret), std::string::npos) << secret;
        if (fs::exists(dir.file("crash.log"))) {
            EXPECT_EQ(kit::read_file(dir.file("crash.log")).find(secret), std::string::npos) << secret;
        }
    }

    // A restart: signed in from the session file; the online row opens the local copy.
    const kit::ProgramRun again = program.play_with_hooks(pause() + "demo{ENTER}" + pause(20) + "^{F11}", 60000);
    ASSERT_TRUE(again.done);
    EXPECT_EQ(meta(db_path, "sync_company"), "c1");
    EXPECT_EQ(downloads(), 1);  // not downloaded again
    // The sign-in, its company list, and the list of the restart, which was signed in.
    EXPECT_EQ(stub.count("my_companies"), 3);
}

TEST(ProgramOnlineAccount, WithoutOnlineServerNothingIsSent)
{
    kit::TempDir dir;
    kit::OnlineStub stub;
    kit::ConfigHome env(dir.file("cfg"));
    kit::ProgramFolder program(dir.path());
    program.write_settings("Mode=Classic\r\n");
    const kit::ProgramRun run = program.play_with_hooks("%ki" + pause(5) + "^{F11}", 30000);
    ASSERT_TRUE(run.done);
    EXPECT_EQ(kit::read_file(dir.file("test-status.txt")),
              "No online account is set up for this program (OnlineServer= in TamsoERPModern.ini)");
    EXPECT_TRUE(stub.seen().empty());
    EXPECT_FALSE(fs::exists(dir.file("cfg/TamsoERPModern/session.dat")));
}

}
