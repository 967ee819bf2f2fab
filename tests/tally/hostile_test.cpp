// Hostile Tally files: deep nesting, entity bombs, a file too large, a cut last block and
// seeded mutations of a fixture. None may crash, hang or leave a half-written voucher.
#include "core/books.h"
#include "tally/import.h"
#include "tally/xml_reader.h"
#include "tests/kit/company.h"
#include "tests/kit/tempdir.h"
#include "tests/kit/program.h"
#include "tests/tally/tally_xml.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace {

// The tests build broken Tally text from small helpers, import it into a temporary company through
// the text or the file entry point, and compare the result's counters and issue texts, and in some
// tests the stored rows, with exact values. Each starts from its own company, so counts begin at
// zero. Where damage could make the reader slow rather than wrong, a time limit is checked too.
// The last test mutates one valid fixture over and over, and only asks that each import ends and
// clears its in-progress flag. These two ledgers are the ones the journals below post to, so a
// text that uses journal() puts them in an earlier block.
const std::string kMasters = tx::ledger("Ram Traders", "Sundry Debtors") + tx::ledger("Sales GST", "Sales Accounts");

std::string journal(const std::string& number)
{
    // The two amounts cancel out, so the voucher balances and a test that loses it does so because
    // of the damage around it.
    return tx::voucher("Journal", "20260410", number, tx::entry("Ram Traders", "-10.00") + tx::entry("Sales GST", "10.00"));
}

TEST(TallyHostile, DeepNestingSkipsOnlyItsBlock)
{
    kit::Company co;
    std::string deep = "<VOUCHER>";
    for (int i = 0; i < 100000; ++i) deep += "<X>";
    // The broken block sits between two good ones: the journal after it must still be found,
    // although none of the 100,000 inner tags is ever closed.
    const TallyImportResult r =
        import_tally_text(co.books(), tx::envelope({kMasters, deep, journal("1")}), {});
    EXPECT_EQ(r.ledgers, 2);
    EXPECT_EQ(r.vouchers, 1);
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(r.issues,
              std::vector<std::string>{
                  "Block <VOUCHER> at line 14 nests deeper than 256 levels: the rest of it was not imported"});
}

std::string issues_of(const TallyImportResult& r)
{
    std::string out;
    for (const std::string& i : r.issues) out += "\n  " + i;
    return out;
}

// Seven journals with one block or two broken in turn, read from a file in small pieces and
// from a text: every voucher is saved or counted, and each block left out is named.
TEST(TallyHostile, EveryBlockLeftOutIsCountedAndNamed)
{
    std::vector<std::string> blocks{kMasters};
    for (int i = 1; i <= 7; ++i) blocks.push_back(journal(std::to_string(i)));
    const std::string whole = tx::envelope(blocks);
    // The text without the closing tag of the n-th block (counting the masters' as 0).
    auto unclosed = [](std::string text, int n) {
        // Starting each search one past the last hit steps from tag to tag: n = 3 takes four
        // steps, past the masters and journals 1 and 2, to the third journal's tag. When two tags
        // are to go, the later is removed first, since removing one shifts the count of those
        // after it.
        size_t at = 0;
        for (int i = 0; i <= n; ++i) at = text.find("</TALLYMESSAGE>", at + 1);
        // 15 is the length of the closing tag. erase returns a reference to the local text, but
        // the lambda's deduced return type is a plain string, so the caller gets a copy.
        return text.erase(at, 15);
    };
    // The text with inside put into the third journal.
    auto with_third = [&](const std::string& inside) {
        std::string text = whole;
        // The insertion point comes after the voucher number, so the reader has already passed the
        // number when it meets the damage and can name the voucher in its issue.
        return text.insert(text.find("<ALLLEDGERENTRIES.LIST>", text.find("<VOUCHERNUMBER>3<")), inside);
    };
    std::string tiny, deep;
    // The <= makes one element more than the limit, before the voucher's own are counted.
    for (size_t i = 0; i <= kMaxBlockNodes; ++i) tiny += "<a/>";
    for (int i = 0; i < 300; ++i) deep += "<X>";
    // A block is named by its first tag and its voucher's number and date, and by its line when one is missing.
    auto label = [](const std::string& number) {
        // The number is passed with its leading space, so an empty one gives "(voucher of
        // 10-Apr-26)", as for the journal cut just before its number tag.
        return "Block <VOUCHER VCHTYPE=\"Journal\" ACTION=\"Create\"> (voucher" + number + " of 10-Apr-26)";
    };
    const struct {
        const char* what;
        std::string text;
        int saved;
        std::vector<std::string> named;
    } cases[] = {
        {"the third left open", unclosed(whole, 3), 6,
         {label(" 3") + " is not closed before the next block: not imported"}},
        {"the second and third left open", unclosed(unclosed(whole, 3), 2), 5,
         {label(" 2") + " is not closed before the next block: not imported",
          label(" 3") + " is not closed before the next block: not imported"}},
        {"the last cut by the end", whole.substr(0, whole.find("<VOUCHERNUMBER>7<")), 6,
         {label("") + " at line 32 is cut off by the end of the file: not imported"}},
        {"the third nested too deep", with_third(deep), 6,
         {label(" 3") + " nests deeper than 256 levels: the rest of it was not imported"}},
        {"the third of too many elements", with_third(tiny), 6,
         {label(" 3") + " is too large (over 200000 elements or 32 MB): not imported"}},
    };
    for (const auto& c : cases) {
        for (const bool from_file : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (from_file ? ", from a file" : ", from a text"));
            kit::Company co;
            TallyImportResult r;
            if (from_file) {
                kit::TempDir dir;
                ASSERT_TRUE(kit::write_file(dir.file("day.xml"), c.text));
                TallyFileRules rules;
                // Blocks and tags then fall across the borders of pieces: the block of too many
                // elements alone is over 800,000 bytes, or some 195 pieces.
                rules.piece = 4096;
                r = import_tally_file(co.books(), dir.file("day.xml"), {}, rules);
            } else {
                r = import_tally_text(co.books(), c.text, {});
            }
            EXPECT_EQ(r.vouchers, c.saved) << issues_of(r);
            // Whatever is broken, the three counters must add up to the seven journals written, so
            // a voucher cannot vanish without being counted.
            EXPECT_EQ(r.vouchers + r.skipped + r.failed, 7) << tally_import_summary(r);
            EXPECT_EQ(r.issues, c.named) << issues_of(r);
            EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM vouchers"), c.saved);
        }
    }
}

// A file nested a million levels deep without a block says why nothing was imported, and
// one of a million blocks left open counts them all and names the first few hundred.
TEST(TallyHostile, AFileThatGivesNothingSaysWhy)
{
    std::string deep = "<ENVELOPE>";
    for (int i = 0; i < 1000000; ++i) deep += "<A>";
    for (int i = 0; i < 1000000; ++i) deep += "</A>";
    deep += "</ENVELOPE>";
    std::string open = "<ENVELOPE>";
    for (int i = 0; i < 1000000; ++i) open += "<TALLYMESSAGE>";
    kit::Company co;
    kit::TempDir dir;
    ASSERT_TRUE(kit::write_file(dir.file("deep.xml"), deep));
    ASSERT_TRUE(kit::write_file(dir.file("open.xml"), open));
    const auto start = std::chrono::steady_clock::now();
    const TallyImportResult nested = import_tally_file(co.books(), dir.file("deep.xml"), {});
    EXPECT_EQ(nested.issues,
              std::vector<std::string>{
                  "The file holds no Tally masters or vouchers in whole <TALLYMESSAGE> blocks: nothing was imported"});
    // The summary must equal that of an untouched result, so no counter may have moved.
    EXPECT_EQ(tally_import_summary(nested), tally_import_summary(TallyImportResult{}));
    const TallyImportResult blocks = import_tally_file(co.books(), dir.file("open.xml"), {});
    // 300 blocks are named and one closing line counts the others: 1,000,000 - 300 = 999,700.
    ASSERT_EQ(blocks.issues.size(), 301u);
    // <ENVELOPE> takes 10 characters and the first <TALLYMESSAGE> 14, so offset 24 is the point
    // just after that first tag.
    EXPECT_EQ(blocks.issues.front(), "Block at offset 24 is not closed before the next block: not imported");
    EXPECT_EQ(blocks.issues.back(), "999700 more block(s) not imported");
    // The clock started before the first import, so both imports share this limit; building and
    // writing the files is not counted.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kit::scaled_ms(10000)));
}

TEST(TallyHostile, BillionLaughsExpandsNothing)
{
    kit::Company co;
    std::string bomb = "<!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    for (int i = 1; i < 10; ++i) {
        bomb += "<!ENTITY lol" + std::to_string(i) + " \"";
        // Each entity refers ten times to the one before, and lol1 to plain lol. Expanded in full,
        // lol9 would be 10^9 copies of "lol", about 3 GB.
        for (int k = 0; k < 10; ++k) bomb += "&lol" + (i > 1 ? std::to_string(i - 1) : std::string()) + ";";
        bomb += "\">";
    }
    bomb += "]>";
    // The declarations stand both before the envelope and inside the first block, so neither place
    // may define entities for the ledger name.
    const std::string text = bomb + tx::envelope({bomb + tx::ledger("&lol9;", "Sundry Debtors"), journal("1")});
    const auto start = std::chrono::steady_clock::now();
    const TallyImportResult r = import_tally_text(co.books(), text, {});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kit::scaled_ms(1000)));
    EXPECT_EQ(r.ledgers, 1);
    // The reference is kept as literal text and becomes the ledger's name.
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM ledgers WHERE name='&lol9;'"), 1);
}

TEST(TallyHostile, UnclosedMarkupCostsOnlyItsBlock)
{
    kit::Company co;
    std::vector<std::string> blocks{kMasters};
    for (int i = 0; i < 20000; ++i) blocks.push_back(i % 2 ? "<!-- open comment <LEDGER" : "<A &amp &x &y &z");
    // The tail punishes rescanning: a reader that looked to the end of the text for the close of
    // each of the 10,000 open comments would pass over 4 MB each time, some 40 GB in all.
    const std::string text = tx::envelope(blocks) + std::string(4'000'000, '&');
    const auto start = std::chrono::steady_clock::now();
    const TallyImportResult r = import_tally_text(co.books(), text, {});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kit::scaled_ms(5000)));
    EXPECT_EQ(r.ledgers, 2);
}

TEST(TallyHostile, TooLargeFileRefusedAtOnce)
{
    kit::Company co;
    kit::TempDir dir;
    const std::string path = dir.file("huge.xml");
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // ftruncate sets the length without writing any data, so the test makes a 4,400,000,000-byte
    // file quickly. The LL keeps the product out of 32-bit arithmetic, which it would overflow.
    ASSERT_EQ(::ftruncate(fd, 4400LL * 1000 * 1000), 0);
    ::close(fd);
    const auto start = std::chrono::steady_clock::now();
    try {
        import_tally_file(co.books(), path, {});
        // Reached only if the import returns normally; the refusal must come as an exception.
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), path + " is too large for a Tally import (over 4 GB)");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kit::scaled_ms(1000)));
}

TEST(TallyHostile, CutLastBlockKeepsTheEarlierOnes)
{
    kit::Company co;
    std::string text = tx::envelope({kMasters, journal("1"), journal("2")});
    // Cuts 20 bytes before the last closing tag, so the second journal loses its own end as well
    // as its block's.
    text.resize(text.rfind("</TALLYMESSAGE>") - 20);
    const TallyImportResult r = import_tally_text(co.books(), text, {});
    EXPECT_EQ(r.ledgers, 2);
    EXPECT_EQ(r.vouchers, 1);
    EXPECT_EQ(co.text("SELECT number FROM vouchers"), "1");
}

// A thousand seeded mutations of one file, in four shards that run side by side; each shard
// draws every round's mutation from the one seed and imports only its own quarter.
class TallyMutations : public testing::TestWithParam<int> {};

TEST_P(TallyMutations, NeverCrash)
{
    constexpr int kRounds = 1000, kShards = 4;
    // Multiplying before dividing gives the half-open ranges 0-250, 250-500, 500-750 and 750-1000,
    // with no gap or overlap.
    const int first = GetParam() * kRounds / kShards, last = (GetParam() + 1) * kRounds / kShards;
    kit::Company co;
    const std::string base = tx::envelope(
        {kMasters + "<STOCKGROUP NAME=\"G\"><PARENT>H</PARENT></STOCKGROUP><STOCKGROUP NAME=\"H\"/>"
                    "<UNIT NAME=\"Nos\"><DECIMALPLACES>2</DECIMALPLACES></UNIT>"
                    "<STOCKITEM NAME=\"Pen\"><BASEUNITS>Nos</BASEUNITS><OPENINGBALANCE>5 Nos</OPENINGBALANCE>"
                    "</STOCKITEM><VOUCHERTYPE NAME=\"My Sale\"><PARENT>Sales</PARENT></VOUCHERTYPE>",
         journal("1"),
         tx::voucher("Sales", "20260411", "2",
                     tx::entry("Ram Traders", "-118.00",
                               "<BILLALLOCATIONS.LIST><NAME>2</NAME><BILLCREDITPERIOD>30 Days</BILLCREDITPERIOD>"
                               "<AMOUNT>-118.00</AMOUNT></BILLALLOCATIONS.LIST>") +
                         "<ALLINVENTORYENTRIES.LIST><STOCKITEMNAME>Pen</STOCKITEMNAME><RATE>10/Nos</RATE>"
                         "<ACTUALQTY>10 Nos</ACTUALQTY><AMOUNT>118.00</AMOUNT><ACCOUNTINGALLOCATIONS.LIST>"
                         "<LEDGERNAME>Sales GST</LEDGERNAME><AMOUNT>118.00</AMOUNT></ACCOUNTINGALLOCATIONS.LIST>"
                         "</ALLINVENTORYENTRIES.LIST>")});
    const TallyImportResult clean = import_tally_text(co.books(), base, {});
    // The unmutated fixture must import without a failure, or the mutations would start from a
    // file that is already broken.
    EXPECT_EQ(clean.failed, 0) << (clean.issues.empty() ? "" : clean.issues.front());
    const char pieces[] = {'<', '>', '/', '"', '&', ';', '-', '9', ' ', '\0', '\xFF', '\xD8'};
    std::mt19937 rng(60);
    for (int round = 0; round < last; ++round) {
        std::string m = base;
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int k = 0; k < edits; ++k) {
            const size_t at = rng() % m.size();
            switch (rng() % 4) {
            // The elements are single chars in an array without a terminator, so sizeof is their
            // count.
            case 0: m[at] = pieces[rng() % sizeof pieces]; break;
            case 1: m.erase(at, 1 + rng() % 16); break;
            // substr stops at the end of the string, so a copy taken near the end is just shorter.
            case 2: m.insert(at, m.substr(rng() % m.size(), 1 + rng() % 64)); break;
            // Up to 300 nines in a row: where they land in an amount, rate or quantity they make a
            // number far too long for an integer.
            default: m.insert(at, std::string(1 + rng() % 300, '9')); break;
            }
            // An edit may erase everything, and the next one would then take a remainder by a size
            // of zero.
            if (m.empty()) m = base;
        }
        // Skipping only after the edits are drawn keeps the generator in step: round 600 gets the
        // same mutation in its shard as it would in a single run of all the rounds.
        if (round < first) continue;
        // Even rounds write the bytes as they are; odd ones go through UTF-16, with the flag true
        // for rounds 1, 5, 9 and false for 3, 7, 11.
        const std::string bytes = round % 2 ? tx::utf16le(m, round % 4 == 1) : m;
        kit::TempDir dir;
        ASSERT_TRUE(kit::write_file(dir.file("m.xml"), bytes));
        try {
            import_tally_file(co.books(), dir.file("m.xml"), {});
        } catch (const std::exception&) {
            // A refused master of a tree kind may end an import; it must not crash.
        }
        // Checked after a normal return and after a throw alike, because the next round imports
        // into the same books.
        ASSERT_FALSE(co.books().importing);
    }
}

// The end of Range is exclusive, so the shards are 0 to 3. It has to match kShards: with fewer
// values the last rounds would never be imported.
INSTANTIATE_TEST_SUITE_P(TallyHostile, TallyMutations, testing::Range(0, 4));

}
