// The Tally export written voucher by voucher as the books are read: the files of the
// fixture company are byte for byte those the export wrote when it loaded each voucher on
// its own, the count it tells runs from 0 to every voucher, and a stop at any point (or a
// failure to read that a stop caused) writes neither file, leaves no temporary and keeps
// the files of an earlier export as they were.
#include "core/books.h"
#include "core/voucher_io.h"
#include "tally/export.h"
#include "tests/kit/company.h"
#include "tests/kit/tempdir.h"
#include "tests/tally/export_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> names_in(const std::string& folder)
{
    std::vector<std::string> out;
    if (fs::exists(folder))
        for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}

TEST(TallyExportStreamed, WritesTheFilesTheExportWroteBefore)
{
    kit::Company co(kit::company_info("A & B Co."));
    tfx::fill(co);
    kit::TempDir dir;
    std::vector<std::pair<int64_t, int64_t>> told;
    ASSERT_TRUE(write_tally_files(co.books(), "A & B Co.", dir.path(), [&](int64_t done, int64_t total) {
        told.emplace_back(done, total);
        return true;
    }));
    for (const char* name : {"A___B_Co_-Masters.xml", "A___B_Co_-Vouchers.xml"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(kit::read_file(dir.file(name)), kit::read_file(std::string(TAMSO_TEST_DATA) + "/tally_export/" + name));
    }
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"A___B_Co_-Masters.xml", "A___B_Co_-Vouchers.xml"}));

    const int64_t vouchers = co.books().db.scalar_int("SELECT COUNT(*) FROM vouchers");
    ASSERT_GT(vouchers, 10);
    ASSERT_EQ(told.size(), size_t(vouchers + 1));
    for (size_t k = 0; k < told.size(); ++k) EXPECT_EQ(told[k], std::make_pair(int64_t(k), vouchers));

    // Read in one pass, each voucher is the one load_voucher reads.
    std::vector<int64_t> ids;
    for_each_voucher(co.books(), 0, 30000101, [&](const Voucher& v) {
        const Voucher one = load_voucher(co.books(), v.id);
        EXPECT_EQ(v.entries.size(), one.entries.size()) << v.id;
        EXPECT_EQ(v.inv.size(), one.inv.size()) << v.id;
        ids.push_back(v.id);
    });
    EXPECT_EQ(int64_t(ids.size()), vouchers);
}

TEST(TallyExportStreamed, AStopWritesNeitherFileAndKeepsTheEarlierOnes)
{
    kit::Company co(kit::company_info("A & B Co."));
    tfx::fill(co);
    const int64_t vouchers = co.books().db.scalar_int("SELECT COUNT(*) FROM vouchers");
    struct Case {
        const char* what;
        int64_t at;       // the count the stop comes at
        bool as_failure;  // the stop reaches the writer as a failure to read
    };
    const Case cases[] = {{"before the first voucher", 0, false},
                          {"half way", vouchers / 2, false},
                          {"at the last voucher", vouchers, false},
                          {"half way, as a failure to read", vouchers / 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool earlier : {false, true}) {
            kit::TempDir dir;
            const std::string folder = dir.file("Exports");
            if (earlier) {
                fs::create_directories(folder);
                ASSERT_TRUE(kit::write_file(folder + "/A___B_Co_-Masters.xml", "old masters"));
                ASSERT_TRUE(kit::write_file(folder + "/A___B_Co_-Vouchers.xml", "old vouchers"));
            }
            bool stop = false;
            const bool whole = write_tally_files(co.books(), "A & B Co.", folder, [&](int64_t done, int64_t) {
                if (done >= c.at) {
                    if (c.as_failure && !stop) {
                        stop = true;
                        throw std::runtime_error("interrupted");
                    }
                    stop = true;
                }
                return !stop;
            });
            EXPECT_FALSE(whole);
            if (earlier) {
                EXPECT_EQ(names_in(folder), (std::vector<std::string>{"A___B_Co_-Masters.xml", "A___B_Co_-Vouchers.xml"}));
                EXPECT_EQ(kit::read_file(folder + "/A___B_Co_-Masters.xml"), "old masters");
                EXPECT_EQ(kit::read_file(folder + "/A___B_Co_-Vouchers.xml"), "old vouchers");
            } else {
                EXPECT_TRUE(names_in(folder).empty());
            }
        }
    }
}
