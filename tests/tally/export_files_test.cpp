// The Tally export files as files: written into the folder under the company's base name,
// well-formed XML for xmllint once Tally's own "&#4;" marker is taken out (also with a
// narration holding control bytes, names holding & < > " ' and bytes that are not UTF-8),
// and read back by our own Tally import into a new company that then holds the same
// masters and vouchers over the fields both the export and the import carry, whatever the
// size of the pieces the import reads the files in.
#include "core/books.h"
#include "core/save_masters.h"
#include "tally/export.h"
#include "tally/import.h"
#include "tally/live.h"
#include "tally/xml_reader.h"
#include "tests/kit/company.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/tempdir.h"
#include "tests/tally/export_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace {

std::string without_marker(std::string text)
{
    for (size_t at; (at = text.find("&#4;")) != std::string::npos;) text.erase(at, 4);
    return text;
}

// xmllint's verdict on the file with the marker taken out: "" when well-formed.
std::string lint(const std::string& path)
{
    const std::string copy = path + ".lint";
    EXPECT_TRUE(kit::write_file(copy, without_marker(kit::read_file(path))));
    std::string out;
    const int status = kit::run_tool("xmllint --noout '" + copy + "'", &out);
    return status == 0 ? std::string() : out.empty() ? "xmllint failed" : out;
}

TEST(TallyExportFiles, WrittenWellFormed)
{
    if (!kit::have_tool("xmllint --version")) GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    const struct {
        const char* what;
        std::string company;
        std::string narration;
    } cases[] = {
        {"plain", "A & B Co.", "Salaries for April"},
        {"control bytes", "Ctl <\"Co\"> 'x'", std::string("tab\there \x01 bell\x07 nul\0 esc\x1b end\r\n", 30)},
        {"bytes that are not UTF-8", "Caf\xe9 & Co", "caf\xe9 \xff\xfe \xc0\xaf half \xe2\x82"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kit::Company co(kit::company_info(c.company));
        tfx::fill(co, c.narration);
        // Names with every character XML escapes.
        Ledger odd;
        odd.name = "Odd & <Name> \"q\" 'a'";
        odd.grp = co.books().group_by_name("Sundry Debtors")->id;
        odd.address = std::string("line\x02one", 8);
        co.books().save_ledger(odd);

        kit::TempDir dir;
        const std::string folder = dir.file("Exports");
        write_tally_files(co.books(), c.company, folder);
        const std::string base = folder + "/" + tally_file_base(c.company);
        for (const char* suffix : {"-Masters.xml", "-Vouchers.xml"}) {
            const std::string path = base + suffix;
            ASSERT_TRUE(std::filesystem::exists(path)) << path;
            for (const auto& e : std::filesystem::directory_iterator(folder)) // no temporary left
                EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
            EXPECT_EQ(lint(path), "") << path;
            const std::string text = kit::read_file(path);
            EXPECT_EQ(text.find('\r'), std::string::npos);
            EXPECT_TRUE(text.starts_with("<ENVELOPE>\n"));
        }
        EXPECT_NE(kit::read_file(base + "-Masters.xml").find("Odd &amp; &lt;Name&gt; &quot;q&quot; &apos;a&apos;"),
                  std::string::npos);
        EXPECT_NE(kit::read_file(base + "-Masters.xml").find("&#4; Applicable"), std::string::npos);
    }
}

TEST(TallyExportFiles, OverwritesAndKeepsNothingHalfWritten)
{
    kit::Company co(kit::company_info("A & B Co."));
    kit::TempDir dir;
    const std::string folder = dir.file("deep/Exports");
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    ASSERT_TRUE(kit::write_file(folder + "/A___B_Co_-Vouchers.xml", "old"));
    write_tally_files(co.books(), "A & B Co.", folder);
    EXPECT_NE(kit::read_file(folder + "/A___B_Co_-Vouchers.xml"), "old");

    // The vouchers file cannot be written (folders hold every name its temporary could
    // take): the masters file stays, nothing is left under the vouchers file's name.
    kit::TempDir other;
    for (int serial = 0; serial < 64; ++serial)
        ASSERT_TRUE(std::filesystem::create_directories(other.file("A___B_Co_-Vouchers.xml.part" +
                                                                   std::to_string(::getpid()) + "-" +
                                                                   std::to_string(serial))));
    try {
        write_tally_files(co.books(), "A & B Co.", other.path());
        FAIL() << "written";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot write " + other.path() + "/A___B_Co_-Vouchers.xml");
    }
    EXPECT_TRUE(std::filesystem::exists(other.file("A___B_Co_-Masters.xml")));
    EXPECT_FALSE(std::filesystem::exists(other.file("A___B_Co_-Vouchers.xml")));
}

TEST(TallyExportFiles, RoundTripThroughTheImport)
{
    kit::Company source(kit::company_info("A & B Co."));
    tfx::fill(source);
    kit::TempDir dir;
    write_tally_files(source.books(), "A & B Co.", dir.path());

    kit::Company copy(kit::company_info("A & B Co."));
    for (const char* file : {"/A___B_Co_-Masters.xml", "/A___B_Co_-Vouchers.xml"}) {
        const TallyImportResult r = import_tally_file(copy.books(), dir.path() + file, {});
        EXPECT_TRUE(r.issues.empty()) << file << ": " << tally_import_summary(r) << ": " << r.issues.front();
        EXPECT_EQ(r.failed, 0) << file;
    }
    source.close();
    copy.close();
    const std::string before = tfx::dump(source.db_path()), after = tfx::dump(copy.db_path());
    EXPECT_EQ(before, after);
    EXPECT_NE(before.find("Widget|Shelf|B2|5.0|120.0|60000"), std::string::npos) << before;
}

// A file is read a piece at a time, blocks cut by a piece's end carried over: whatever the
// piece, the company equals one imported from the whole text in memory, and no file of the
// import's own is left in the company's folder.
TEST(TallyExportFiles, ReadInPiecesAsFromTheWholeText)
{
    kit::Company source(kit::company_info("A & B Co."));
    tfx::fill(source);
    kit::TempDir dir;
    write_tally_files(source.books(), "A & B Co.", dir.path());
    const char* files[] = {"/A___B_Co_-Masters.xml", "/A___B_Co_-Vouchers.xml"};

    kit::Company whole(kit::company_info("A & B Co."));
    for (const char* file : files) import_tally_text(whole.books(), read_tally_file(dir.path() + file), {});
    whole.close();
    const std::string want = tfx::dump(whole.db_path());

    for (const size_t piece : {size_t(64), size_t(999), size_t(1) << 20}) {
        SCOPED_TRACE(piece);
        kit::Company copy(kit::company_info("A & B Co."));
        TallyImportResult total;
        for (const char* file : files)
            add_tally_result(total, import_tally_file(copy.books(), dir.path() + file, {}, {.piece = piece}));
        EXPECT_TRUE(total.issues.empty()) << total.issues.front();
        EXPECT_GT(total.vouchers, 10);
        const std::string folder = copy.db_path().substr(0, copy.db_path().rfind('/'));
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().rfind("tally-", 0), std::string::npos) << entry.path();
        copy.close();
        EXPECT_EQ(tfx::dump(copy.db_path()), want);
    }
}

}
