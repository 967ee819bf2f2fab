// The real program, headless, importing small hand-written Tally files in shapes Tally
// itself does not write, through "Import Tally XML": tags in lower and mixed case, a UTF-8
// file with one stray byte, a Windows-1252 file, voucher starts repeated inside others,
// comments and CDATA holding end tags. The status counts every voucher of the file, the
// list of issues holds exactly the issues expected, and sqlite3 finds every voucher and
// master as the file gives it.
#include "tally/import.h"
#include "tally/xml_reader.h"
#include "tests/kit/classic_program.h"
#include "tests/kit/company.h"
#include "tests/kit/stub_tally.h"
#include "tests/kit/tempdir.h"
#include "tests/tally/left_open_files.h"
#include "tests/tally/tally_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

using tally_program::sqlite;

// The text with the names of its tags and attributes in lower case; values and text kept.
std::string lower_tags(const std::string& text)
{
    std::string out = text;
    bool tag = false, quoted = false;
    for (char& c : out) {
        if (!tag) {
            tag = c == '<';
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted) {
            if (c == '>') tag = false;
            else c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

// The line of the file on which what first stands.
std::string line_of(const std::string& text, const std::string& what)
{
    const size_t at = text.find(what);
    return std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

// text with its nth occurrence of what (from 1) replaced by with.
std::string replace_nth(std::string text, const std::string& what, int n, const std::string& with)
{
    size_t at = text.find(what);
    while (--n > 0) at = text.find(what, at + 1);
    return text.replace(at, what.size(), with);
}

const std::string kStart = "<VOUCHER VCHTYPE=\"Journal\" ACTION=\"Create\">";
const std::string kHead = "<DATE>20260410</DATE><VOUCHERTYPENAME>Journal</VOUCHERTYPENAME>";
const std::string kLines = tx::entry("Ram Traders", "-10.00") + tx::entry("Sales GST", "10.00");
const std::string kFreight = tx::ledger("Freight", "Indirect Expenses");

struct Shape {
    const char* name = "";
    std::string masters{};  // the bytes of the masters file
    std::string day_book{}; // the bytes of the transactions file
    int vouchers = 0;       // its voucher starts
    int saved = 0;
    std::vector<std::string> masters_issues{}; // every one, in order
    std::vector<std::string> issues{};
    std::vector<std::string> journals{}; // "number|lines|sum|size|narration" of every voucher in the books
    std::vector<std::string> ledgers{};  // "name|group" of ledgers the files make
};

std::vector<Shape> shapes()
{
    using left_open::journal;
    using left_open::kMasters;
    std::vector<Shape> all;
    {
        Shape s;
        s.name = "tags in lower case";
        s.masters = tx::utf16le(lower_tags(tx::envelope({kMasters})), true);
        s.day_book = tx::utf16le(lower_tags(tx::envelope({journal("1"), journal("2") + journal("3")})), true);
        s.vouchers = s.saved = 3;
        s.journals = {"1|2|0|2000|", "2|2|0|2000|", "3|2|0|2000|"};
        s.ledgers = {"Ram Traders|Sundry Debtors", "Sales GST|Sales Accounts"};
        all.push_back(s);
    }
    {
        Shape s;
        s.name = "tags in mixed case";
        s.masters = tx::envelope({kMasters + "<Ledger Name=\"Freight\" Action=\"Create\"><Name.List><Name>Freight"
                                             "</Name></Name.List><Parent>Indirect Expenses</Parent></Ledger>"});
        // An upper-case voucher with one line in mixed case; a voucher all in mixed case,
        // its end tags in another case again, in a block of mixed case.
        const std::string upper = kStart + kHead + "<VOUCHERNUMBER>4</VOUCHERNUMBER>" +
                                  tx::entry("Ram Traders", "-15.00") + tx::entry("Sales GST", "10.00") +
                                  "<AllLedgerEntries.List><LedgerName>Freight</LedgerName><IsDeemedPositive>No"
                                  "</IsDeemedPositive><Amount>5.00</Amount></AllLedgerEntries.List></VOUCHER>";
        const std::string mixed =
            "<Voucher VchType=\"Journal\" Action=\"Create\"><Date>20260410</Date><VoucherTypeName>Journal"
            "</VoucherTypeName><VoucherNumber>5</VoucherNumber><Narration>Mixed</narration><AllLedgerEntries.List>"
            "<LedgerName>Ram Traders</LedgerName><Amount>-10.00</Amount></ALLLEDGERENTRIES.LIST>"
            "<allledgerentries.list><ledgername>Sales GST</ledgername><amount>10.00</amount>"
            "</AllLedgerEntries.List></VOUCHER>";
        std::string text = tx::envelope({upper, mixed});
        text = replace_nth(replace_nth(text, "<TALLYMESSAGE", 2, "<TallyMessage"), "</TALLYMESSAGE>", 2,
                           "</tallymessage>");
        s.day_book = text;
        s.vouchers = s.saved = 2;
        s.journals = {"4|3|0|3000|", "5|2|0|2000|Mixed"};
        s.ledgers = {"Freight|Indirect Expenses", "Ram Traders|Sundry Debtors"};
        all.push_back(s);
    }
    {
        Shape s;
        s.name = "a UTF-8 file with one stray byte";
        s.masters = tx::envelope({kMasters + tx::ledger("Caf\xC3\xA9 \xE2\x82\xB9 Stores", "Sundry Debtors")});
        // 0x92 stands alone: a right quote in Windows-1252.
        s.day_book = tx::envelope(
            {tx::voucher("Journal", "20260410", "1",
                         "<NARRATION>Ram\x92s bill</NARRATION>" +
                             tx::entry("Caf\xC3\xA9 \xE2\x82\xB9 Stores", "-10.00") + tx::entry("Sales GST", "10.00")),
             journal("2")});
        s.vouchers = s.saved = 2;
        s.issues = {"1 byte(s) that are not valid UTF-8 were read as Windows-1252, at line " +
                    line_of(s.day_book, "Ram\x92s")};
        s.journals = {"1|2|0|2000|Ram\xE2\x80\x99s bill", "2|2|0|2000|"};
        s.ledgers = {"Caf\xC3\xA9 \xE2\x82\xB9 Stores|Sundry Debtors", "Ram Traders|Sundry Debtors"};
        all.push_back(s);
    }
    {
        Shape s;
        s.name = "a Windows-1252 file";
        s.masters = tx::envelope({kMasters + tx::ledger("Caf\xE9 Stores", "Sundry Debtors")});
        s.day_book = tx::envelope({tx::voucher("Journal", "20260410", "1",
                                               "<NARRATION>Fa\xE7" "ade \x96 front</NARRATION>" +
                                                   tx::entry("Caf\xE9 Stores", "-10.00") +
                                                   tx::entry("Sales GST", "10.00"))});
        s.vouchers = s.saved = 1;
        s.journals = {"1|2|0|2000|Fa\xC3\xA7" "ade \xE2\x80\x93 front"};
        s.ledgers = {"Caf\xC3\xA9 Stores|Sundry Debtors"};
        all.push_back(s);
    }
    {
        Shape s;
        s.name = "voucher starts repeated inside others";
        // The start written twice before the voucher; again after its header; a voucher
        // closed inside another that is closed too.
        const std::string before = kStart + "\r\n" + journal("2");
        const std::string after = kStart + kHead + "<VOUCHERNUMBER>3</VOUCHERNUMBER>\r\n" + kStart + kLines +
                                  "</VOUCHER>";
        const std::string around = kStart + "\r\n" + journal("5") + "\r\n</VOUCHER>";
        const std::string text = tx::envelope({journal("1"), before, after, journal("4"), around});
        s.masters = tx::envelope({kMasters});
        s.day_book = text;
        s.vouchers = 8;
        s.saved = 3;
        const std::string twice = line_of(text, kStart + "\r\n<VOUCHER");
        const int inner = std::stoi(line_of(text, "\r\n" + kStart + "<ALLLEDGER")) + 1;
        const std::string outer = std::to_string(std::stoi(line_of(text, "<VOUCHERNUMBER>5<")) - 1);
        s.issues = {"Voucher Journal at line " + twice + " is not closed: not imported",
                    "Voucher 10-Apr-26 Journal 3 is not closed: not imported",
                    "Journal at line " + std::to_string(inner) + ": Invalid voucher date",
                    "Voucher Journal at line " + outer + ": another voucher starts inside it: not imported",
                    "Voucher 10-Apr-26 Journal 5 starts inside voucher Journal at line " + outer + ": not imported"};
        s.journals = {"1|2|0|2000|", "2|2|0|2000|", "4|2|0|2000|"};
        all.push_back(s);
    }
    {
        Shape s;
        s.name = "comments and CDATA holding end tags";
        const std::string first = "<!-- </TALLYMESSAGE> <VOUCHER> -->\r\n" +
                                  tx::voucher("Journal", "20260410", "1",
                                              "<NARRATION><![CDATA[paid </VOUCHER> in cash]]></NARRATION>" +
                                                  tx::entry("Ram Traders", "-10.00") +
                                                  "<!-- </ALLLEDGERENTRIES.LIST></VOUCHER> -->" +
                                                  tx::entry("Sales GST", "10.00"));
        std::string text = tx::envelope({first, "<![CDATA[ </TALLYMESSAGE> ]]>" + journal("2"),
                                         journal("3") + "<!-- <TALLYMESSAGE><VOUCHER> -->"});
        text.insert(text.find("<TALLYMESSAGE"), "<!-- <TALLYMESSAGE><VOUCHER> -->\r\n");
        s.masters = tx::envelope({kMasters});
        s.day_book = text;
        s.vouchers = s.saved = 3;
        s.journals = {"1|2|0|2000|paid </VOUCHER> in cash", "2|2|0|2000|", "3|2|0|2000|"};
        all.push_back(s);
    }
    return all;
}

class ProgramTallyShapes : public testing::TestWithParam<Shape> {};

TEST_P(ProgramTallyShapes, EveryVoucherIsCountedAndNoneLosesALine)
{
    const Shape& s = GetParam();
    kit::ClassicProgram p([](const kit::ProgramFolder& f) { return kit::create_test_traders(f); });
    const std::string masters = p.dir.file("Master.xml"), day_book = p.dir.file("DayBook.xml");
    ASSERT_TRUE(kit::write_file(masters, s.masters));
    ASSERT_TRUE(kit::write_file(day_book, s.day_book));
    const kit::ProgramRun run = tally_program::import_files(p, masters, day_book);
    ASSERT_TRUE(run.done) << run.progress;
    EXPECT_FALSE(std::filesystem::exists(p.dir.file("crash.log"))) << p.crash_log();

    // saved + skipped + failed is every voucher of the file.
    const std::string status = p.status();
    EXPECT_NE(status.find("Vouchers " + std::to_string(s.saved) + " (skipped 0, failed " +
                          std::to_string(s.vouchers - s.saved) + ")"),
              std::string::npos)
        << status;
    const size_t issues = s.masters_issues.size() + s.issues.size();
    const std::string list = p.dir.file("Exports/Test_Traders-Import issues.txt");
    if (issues == 0) {
        EXPECT_EQ(status.find("listed in"), std::string::npos) << status;
    } else {
        EXPECT_EQ(status.find(std::to_string(issues) + (issues == 1 ? " issue" : " issues") + " listed in " + list),
                  0u)
            << status;
        const std::string text = kit::read_file(list);
        EXPECT_EQ(tally_program::listed(text, masters), s.masters_issues) << text;
        EXPECT_EQ(tally_program::listed(text, day_book), s.issues) << text;
    }

    std::string journals;
    for (const std::string& j : s.journals) journals += j + "\n";
    EXPECT_EQ(sqlite(p.db, "SELECT v.number, COUNT(e.id), SUM(e.amount), SUM(ABS(e.amount)), COALESCE(v.narration,'')"
                           " FROM vouchers v JOIN entries e ON e.voucher=v.id GROUP BY v.id ORDER BY v.number"),
              journals);
    for (const std::string& l : s.ledgers)
        EXPECT_EQ(sqlite(p.db, "SELECT l.name||'|'||g.name FROM ledgers l JOIN groups g ON g.id=l.grp WHERE l.name='" +
                                   l.substr(0, l.find('|')) + "'"),
                  l + "\n");
}

// The same files read in pieces of every size, so that tags, comments and CDATA sections
// are cut by a piece's end, give the same counts and issues.
TEST(TallyShapes, FilesReadInPiecesGiveTheSameImport)
{
    for (const Shape& s : shapes()) {
        for (const size_t piece : {size_t(1) << 20, size_t(3), size_t(17), size_t(64)}) {
            SCOPED_TRACE(std::string(s.name) + ", pieces of " + std::to_string(piece));
            kit::Company co;
            kit::TempDir dir;
            ASSERT_TRUE(kit::write_file(dir.file("Master.xml"), s.masters));
            ASSERT_TRUE(kit::write_file(dir.file("DayBook.xml"), s.day_book));
            TallyFileRules rules;
            rules.piece = piece;
            EXPECT_EQ(import_tally_file(co.books(), dir.file("Master.xml"), {}, rules).issues, s.masters_issues);
            const TallyImportResult r = import_tally_file(co.books(), dir.file("DayBook.xml"), {}, rules);
            EXPECT_EQ(r.vouchers, s.saved);
            EXPECT_EQ(r.skipped + r.failed, s.vouchers - s.saved);
            EXPECT_EQ(r.issues, s.issues);
        }
    }
}

// A comment longer than the bound of a block, outside the blocks or in a block refused for
// its size, is passed over to its close: what it holds is neither a block nor a voucher.
TEST(TallyShapes, CommentsPastTheBoundOfABlockArePassedOver)
{
    using left_open::journal;
    std::string filler;
    while (filler.size() <= kMaxBlockBytes) filler += "</TALLYMESSAGE><TALLYMESSAGE><VOUCHER>x</VOUCHER>\r\n";
    const std::string between =
        tx::envelope({left_open::kMasters, journal("1")}) + "<!--" + filler + "-->" + tx::envelope({journal("2")});
    const std::string inside =
        tx::envelope({left_open::kMasters, journal("1") + "<NOTE><!--" + filler + "--></NOTE>" + journal("2"),
                      journal("3")});
    const struct {
        const char* what;
        std::string text;
        int saved;
        int failed;
        std::vector<std::string> issues;
    } cases[] = {
        {"between blocks", between, 2, 0, {}},
        {"in a block refused", inside, 1, 2,
         {"Block <VOUCHER VCHTYPE=\"Journal\" ACTION=\"Create\"> (voucher 1 of 10-Apr-26) is too large (over 200000 "
          "elements or 32 MB): not imported"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kit::Company co;
        kit::TempDir dir;
        ASSERT_TRUE(kit::write_file(dir.file("day.xml"), c.text));
        TallyFileRules rules;
        rules.piece = size_t(1) << 20;
        const TallyImportResult r = import_tally_file(co.books(), dir.file("day.xml"), {}, rules);
        EXPECT_EQ(r.ledgers, 2);
        EXPECT_EQ(r.vouchers, c.saved);
        EXPECT_EQ(r.failed, c.failed);
        EXPECT_EQ(r.issues, c.issues);
    }
}

// A comment never closed after the first block of a file larger than the bound of a block:
// it is named where it opens and every voucher after it counts as not imported, whether
// the file is read in pieces or the text at once.
TEST(TallyShapes, ACommentNeverClosedPastTheBoundCountsWhatFollows)
{
    using left_open::journal;
    const std::string head = tx::envelope({left_open::kMasters, journal("1")});
    std::vector<std::string> rest;
    size_t bytes = 0;
    for (int n = 2; bytes <= kMaxBlockBytes + (size_t(1) << 20); ++n)
        bytes += rest.emplace_back(journal(std::to_string(n))).size();
    const std::string text = head + "<!-- not closed\r\n" + tx::envelope(rest);
    const std::string issue = "Comment <!-- not closed at line " + line_of(text, "<!--") +
                              " is never closed: what follows it was not imported (" + std::to_string(rest.size()) +
                              " voucher(s))";
    kit::TempDir dir;
    ASSERT_TRUE(kit::write_file(dir.file("day.xml"), text));
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "the text at once" : "the file in pieces");
        kit::Company co;
        const TallyImportResult r =
            whole ? import_tally_text(co.books(), text, {}) : import_tally_file(co.books(), dir.file("day.xml"), {});
        EXPECT_EQ(r.vouchers, 1);
        EXPECT_EQ(r.failed, static_cast<int>(rest.size()));
        EXPECT_EQ(r.issues, std::vector<std::string>{issue});
    }
}

// A running Tally that answers with tags in lower case and a comment holding an end tag in
// every answer: the live import reads them as the file import does.
TEST(ProgramTallyShapesLive, AnswersInLowerCaseWithCommentsImportWhole)
{
    using left_open::journal;
    const std::string note = "<!-- </TALLYMESSAGE></VOUCHER> -->";
    const std::string april = lower_tags(tx::envelope({journal("1") + note, journal("2")}));
    kit::StubTally tally(kit::StubTallyBooks{
        "<envelope><company name=\"Demo\"><startingfrom>20260401</startingfrom><booksfrom>20260401</booksfrom>"
        "</company></envelope>",
        [note] { return lower_tags(tx::envelope({note + left_open::kMasters})); },
        [april](int32_t from, int32_t) { return from == 20260401 ? april : lower_tags(tx::envelope({})); }});
    kit::ClassicProgram p([](const kit::ProgramFolder& f) { return kit::create_test_traders(f); });
    const kit::ProgramRun run = tally_program::import_live(p, tally.url());
    ASSERT_TRUE(run.done) << run.progress;
    const std::string status = p.status();
    EXPECT_EQ(status.find("Imported from Tally: Groups 0, Ledgers 2,"), 0u) << status;
    EXPECT_NE(status.find("Vouchers 2 (skipped 0, failed 0)"), std::string::npos) << status;
    EXPECT_EQ(sqlite(p.db, "SELECT v.number, COUNT(e.id), SUM(ABS(e.amount)) FROM vouchers v JOIN entries e"
                           " ON e.voucher=v.id GROUP BY v.id ORDER BY v.number"),
              "1|2|2000\n2|2|2000\n");
    EXPECT_EQ(sqlite(p.db, "SELECT COUNT(*) FROM ledgers WHERE name IN ('Ram Traders','Sales GST')"), "2\n");
}

INSTANTIATE_TEST_SUITE_P(Files, ProgramTallyShapes, testing::ValuesIn(shapes()),
                         [](const testing::TestParamInfo<Shape>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

}
