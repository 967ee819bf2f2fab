// Elements left open inside a closed block, read from files in every encoding and from
// text: the voucher or master whose end tag is missing is named and not imported, what
// follows it in the block is imported as it stands, and every voucher start tag of a file
// is saved, skipped or failed.
#include "core/books.h"
#include "tally/import.h"
#include "tests/kit/books_reader.h"
#include "tests/kit/company.h"
#include "tests/kit/tempdir.h"
#include "tests/tally/left_open_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

std::string joined(const std::vector<std::string>& parts)
{
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : ";") + p;
    return out;
}

// The saved journals, each with its entry count, sum and size: "1|2|0|2000".
std::string journals_of(const std::string& db_path)
{
    kit::BooksReader db(db_path);
    return db.rows("SELECT v.number, COUNT(e.id), SUM(e.amount), SUM(ABS(e.amount)) FROM vouchers v"
                   " JOIN entries e ON e.voucher=v.id GROUP BY v.id ORDER BY v.number");
}

void check_books(const left_open::Case& c, const std::string& db_path)
{
    std::vector<std::string> whole;
    for (const std::string& n : c.numbers) whole.push_back(n + "|2|0|2000");
    EXPECT_EQ(journals_of(db_path), joined(whole));
    kit::BooksReader db(db_path);
    for (const std::string& l : c.ledgers)
        EXPECT_EQ(db.text("SELECT l.name||'|'||g.name FROM ledgers l JOIN groups g ON g.id=l.grp WHERE l.name=?",
                          l.substr(0, l.find('|'))),
                  l);
    for (const std::string& name : c.absent)
        EXPECT_EQ(db.text("SELECT COUNT(*) FROM ledgers WHERE name=?1", name) +
                      db.text("SELECT COUNT(*) FROM groups WHERE name=?1", name),
                  "00")
            << name;
}

void check_result(const left_open::File& f, const TallyImportResult& r)
{
    EXPECT_EQ(r.vouchers, f.saved) << tally_import_summary(r);
    EXPECT_EQ(r.vouchers + r.skipped + r.failed, f.vouchers) << tally_import_summary(r);
    EXPECT_EQ(r.issues, f.issues);
}

TEST(TallyLeftOpen, EveryElementLeftOpenIsNamedAndWhatFollowsIsRead)
{
    for (const left_open::Case& c : left_open::cases()) {
        for (const tx::Encoding& enc : tx::encodings()) {
            SCOPED_TRACE(std::string(c.name) + ", " + enc.name);
            kit::Company co;
            kit::TempDir dir;
            for (const left_open::File* f : {&c.masters, &c.day_book}) {
                const std::string path = dir.file(f == &c.masters ? "Master.xml" : "DayBook.xml");
                ASSERT_TRUE(kit::write_file(path, enc.bytes(f->text)));
                TallyFileRules rules;
                rules.piece = 64; // blocks cut by the pieces of the file
                check_result(*f, import_tally_file(co.books(), path, {}, rules));
            }
            check_books(c, co.db_path());
        }
        SCOPED_TRACE(std::string(c.name) + ", from text");
        kit::Company co;
        for (const left_open::File* f : {&c.masters, &c.day_book})
            check_result(*f, import_tally_text(co.books(), f->text, {}));
        check_books(c, co.db_path());
    }
}

// A voucher inside another element that is closed is not read; it is counted and named.
TEST(TallyLeftOpen, AVoucherInsideAClosedElementIsCounted)
{
    kit::Company co;
    import_tally_text(co.books(), tx::envelope({left_open::kMasters}), {});
    const std::string text =
        tx::envelope({"<COMPANY><VOUCHERS>" + left_open::journal("1") + "</VOUCHERS></COMPANY>" +
                      left_open::journal("2")});
    const TallyImportResult r = import_tally_text(co.books(), text, {});
    EXPECT_EQ(r.vouchers, 1);
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(r.issues, std::vector<std::string>{"Block <COMPANY> holds 1 voucher(s) inside other elements: not imported"});
    EXPECT_EQ(journals_of(co.db_path()), "2|2|0|2000");
}

}

namespace {

// The issues come in the order of the file, whichever pass met them: a voucher before the
// masters that follow it, a group after the ledger it leaves in Suspense A/c.
TEST(TallyLeftOpen, IssuesComeInTheOrderOfTheFile)
{
    using namespace left_open;
    const std::string text = tx::envelope(
        {journal("1", "Nobody"), tx::ledger("Ram Traders", "North Parties") + kSales,
         without_end(group("North Parties", "Sundry Debtors"), "GROUP", "") + journal("2"), journal("3", "Nobody")});
    for (const bool from_file : {false, true}) {
        SCOPED_TRACE(from_file ? "from a file" : "from text");
        kit::Company co;
        TallyImportResult r;
        if (from_file) {
            kit::TempDir dir;
            ASSERT_TRUE(kit::write_file(dir.file("day.xml"), text));
            r = import_tally_file(co.books(), dir.file("day.xml"), {});
        } else {
            r = import_tally_text(co.books(), text, {});
        }
        const std::vector<std::string> want = {
            "10-Apr-26 Journal 1: Ledger 'Nobody' not found",
            "Ledger Ram Traders: group 'North Parties' not found, put under Suspense A/c",
            "Group North Parties is not closed: not imported",
            "10-Apr-26 Journal 3: Ledger 'Nobody' not found",
        };
        EXPECT_EQ(r.issues, want);
        EXPECT_EQ(r.vouchers, 1);
        EXPECT_EQ(r.failed, 2);
    }
}

}

namespace {

// Blocks left open that begin alike are told apart by the first master's name.
TEST(TallyLeftOpen, BlocksLeftOpenAreToldApartByTheirMaster)
{
    auto ledger = [](const std::string& name) {
        return "<LEDGER><NAME.LIST><NAME>" + name + "</NAME></NAME.LIST><PARENT>Sundry Debtors</PARENT></LEDGER>";
    };
    std::string text = tx::envelope({ledger("Ram Traders"), ledger("Shyam Traders"), ledger("Hari Traders")});
    for (const char* name : {"<NAME>Ram", "<NAME>Shyam"})
        text = left_open::without_end(text, "TALLYMESSAGE", name);
    kit::Company co;
    const TallyImportResult r = import_tally_text(co.books(), text, {});
    EXPECT_EQ(r.issues, (std::vector<std::string>{
                            "Block <LEDGER> (Ram Traders) is not closed before the next block: not imported",
                            "Block <LEDGER> (Shyam Traders) is not closed before the next block: not imported"}));
    EXPECT_EQ(r.ledgers, 1);
}

}

namespace {

// End tags taken out at random from a day book of several vouchers to a block: whatever
// is lost, every voucher start tag is saved, skipped or failed, and the books hold exactly
// the vouchers counted as saved, each whole.
TEST(TallyLeftOpen, RandomEndTagsTakenOutLeaveEveryVoucherCounted)
{
    using namespace left_open;
    std::vector<std::string> blocks{kMasters};
    for (int b = 0; b < 4; ++b)
        blocks.push_back(journal(std::to_string(3 * b + 1)) + journal(std::to_string(3 * b + 2)) +
                         journal(std::to_string(3 * b + 3)));
    const std::string whole = tx::envelope(blocks);
    std::vector<size_t> ends;
    for (size_t at = whole.find("</"); at != std::string::npos; at = whole.find("</", at + 2)) ends.push_back(at);
    std::mt19937 random(99);
    for (int round = 0; round < 24; ++round) {
        std::vector<size_t> cut = ends;
        std::shuffle(cut.begin(), cut.end(), random);
        cut.resize(1 + round % 4);
        std::sort(cut.rbegin(), cut.rend());
        std::string text = whole;
        for (size_t at : cut) text.erase(at, text.find('>', at) + 1 - at);
        int starts = 0;
        for (size_t at = text.find("<VOUCHER "); at != std::string::npos; at = text.find("<VOUCHER ", at + 1)) ++starts;
        for (const bool from_file : {false, true}) {
            SCOPED_TRACE("round " + std::to_string(round) + (from_file ? ", from a file" : ", from text"));
            kit::Company co;
            TallyImportResult r;
            if (from_file) {
                kit::TempDir dir;
                ASSERT_TRUE(kit::write_file(dir.file("day.xml"), tx::utf16le(text, false)));
                TallyFileRules rules;
                rules.piece = 100;
                r = import_tally_file(co.books(), dir.file("day.xml"), {}, rules);
            } else {
                r = import_tally_text(co.books(), text, {});
            }
            EXPECT_EQ(r.vouchers + r.skipped + r.failed, starts) << tally_import_summary(r);
            EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM vouchers"), r.vouchers);
            EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM (SELECT voucher FROM entries GROUP BY voucher"
                                " HAVING COUNT(*)=2 AND SUM(amount)=0 AND SUM(ABS(amount))=2000)"),
                      r.vouchers);
            EXPECT_TRUE(r.failed == 0 || !r.issues.empty());
        }
    }
}

}
