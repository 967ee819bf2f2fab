// What a killed run left in the company folders is removed at start: the program's own
// temporaries of ended processes, in every company folder, and nothing else.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "app/stale_files.h"
#include "tests/kit/tempdir.h"

namespace fs = std::filesystem;

TEST(StaleFiles, EveryCompanyFolderLosesTheTemporariesOfEndedProcesses)
{
    kit::TempDir data;
    const std::string own = std::to_string(::getpid());
    // A process id no process has: above the kernel's largest.
    const std::string ended = "4194399";
    const struct {
        const char* name;
        bool stays;
    } files[] = {
        {"books.db", true},
        {"tally-text.part", true},
        {"tally-answer.part", true},
        {"notes.txt", true},
    };
    for (const char* folder : {"1", "2", "17"}) {
        ASSERT_TRUE(fs::create_directories(data.file(folder)));
        for (const auto& f : files) ASSERT_TRUE(kit::write_file(data.file(folder) + "/" + f.name, "x"));
        ASSERT_TRUE(kit::write_file(data.file(folder) + "/tally-text.part" + ended + "-0", "decoded"));
        ASSERT_TRUE(kit::write_file(data.file(folder) + "/tally-answer.part" + ended + "-3", "answer"));
        ASSERT_TRUE(kit::write_file(data.file(folder) + "/tally-text.part" + own + "-1", "in use"));
    }
    ASSERT_TRUE(kit::write_file(data.file("tally-text.part" + ended + "-0"), "beside the folders"));
    remove_stale_company_temporaries(data.path());
    for (const char* folder : {"1", "2", "17"}) {
        SCOPED_TRACE(folder);
        const std::string at = data.file(folder) + "/";
        for (const auto& f : files) EXPECT_TRUE(fs::exists(at + f.name)) << f.name;
        EXPECT_FALSE(fs::exists(at + "tally-text.part" + ended + "-0"));
        EXPECT_FALSE(fs::exists(at + "tally-answer.part" + ended + "-3"));
        EXPECT_TRUE(fs::exists(at + "tally-text.part" + own + "-1")) << "a running process's own file stays";
    }
    remove_stale_company_temporaries(data.file("no such folder"));
}
