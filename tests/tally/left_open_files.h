// Small Tally files with an element left open inside a block: a voucher before a second in
// the same block, a ledger before a second, a group before its children, a ledger before a
// voucher, an entry inside a voucher, two blocks in a row. Each case is a masters file and a transactions file, with
// what importing them must give.
#pragma once
#include "tests/tally/tally_xml.h"

#include <string>
#include <vector>

namespace left_open {

// A text with its first `</TAG>` from `after` on taken out.
inline std::string without_end(std::string text, const std::string& tag, const std::string& after)
{
    const std::string end = "</" + tag + ">";
    // The end tag is looked for from the marker, so an empty `after` starts at the beginning of
    // the text and takes the first one. Both strings must be in the text: if either is missing,
    // find gives npos and erase throws std::out_of_range. The text is a copy, so the caller's
    // stays whole.
    return text.erase(text.find(end, text.find(after)), end.size());
}

// The two entries cancel out, so a journal that is saved whole shows as "1|2|0|2000" in the tests'
// queries: two entries, sum 0, and 1000 + 1000 in hundredths. Both ledgers must be in the books,
// or the voucher fails.
inline std::string journal(const std::string& number, const std::string& party = "Ram Traders")
{
    return tx::voucher("Journal", "20260410", number, tx::entry(party, "-10.00") + tx::entry("Sales GST", "10.00"));
}

// Name and parent go into the XML as they are, so a name with & or < must come already escaped.
inline std::string group(const std::string& name, const std::string& parent)
{
    return "<GROUP NAME=\"" + name + "\" ACTION=\"Create\"><NAME.LIST><NAME>" + name + "</NAME></NAME.LIST><PARENT>" +
           parent + "</PARENT></GROUP>";
}

// The defaults suit a file that holds no vouchers and raises no issue. The cases fill this by
// position, so the order of the fields matters.
struct File {
    std::string text{};
    int vouchers = 0;                 // its VOUCHER start tags
    // The other start tags, vouchers less saved, must turn up in the import's skipped or failed
    // counts.
    int saved = 0;
    std::vector<std::string> issues{}; // every one, in order
};

// The masters are imported first and the day book then goes into the same books, so a master lost
// from the first file can fail a voucher of the second.
struct Case {
    const char* name = "";
    File masters{};
    File day_book{};
    // Compared with rows sorted by number, so they must be listed in that order.
    std::vector<std::string> numbers{}; // the journals in the books, by number
    std::vector<std::string> ledgers{}; // "name|group" of the ledgers made
    std::vector<std::string> absent{};  // masters not made
};

inline const std::string kSales = tx::ledger("Sales GST", "Sales Accounts");
// Built from kSales, which must stay defined above it. The cases that break a party's master add
// kSales by itself, so that the other side of each journal is still found.
inline const std::string kMasters = tx::ledger("Ram Traders", "Sundry Debtors") + kSales;
// The expected issue repeats the type and date that journal() writes, so the two must change
// together.
inline std::string block_open(const std::string& number)
{
    return "Block <VOUCHER VCHTYPE=\"Journal\" ACTION=\"Create\"> (voucher " + number +
           " of 10-Apr-26) is not closed before the next block: not imported";
}

inline std::vector<Case> cases()
{
    std::vector<Case> all;
    {
        Case c;
        c.name = "a voucher left open before a second in the same block";
        c.masters = {tx::envelope({kMasters})};
        // The first </VOUCHER> of the joined pair is that of journal 2, so journal 3 starts while
        // 2 is still open. Five blocks hold six start tags, and losing journal 2 leaves five
        // saved.
        std::vector<std::string> blocks{journal("1"), without_end(journal("2") + journal("3"), "VOUCHER", "")};
        for (const char* n : {"4", "5", "6"}) blocks.push_back(journal(n));
        c.day_book = {tx::envelope(blocks), 6, 5, {"Voucher 10-Apr-26 Journal 2 is not closed: not imported"}};
        c.numbers = {"1", "3", "4", "5", "6"};
        c.ledgers = {"Ram Traders|Sundry Debtors", "Sales GST|Sales Accounts"};
        all.push_back(c);
    }
    {
        Case c;
        c.name = "a ledger left open before a second in the same block";
        c.masters = {tx::envelope({without_end(tx::ledger("Ram Traders", "Sundry Debtors"), "LEDGER", "") +
                                   tx::ledger("Shyam Traders", "Sundry Debtors") + kSales}),
                     0, 0, {"Ledger Ram Traders is not closed: not imported"}};
        // Journal 1 falls on the default party, Ram Traders, whose ledger was lost with the
        // masters, so it fails; journal 2 names Shyam Traders and is saved.
        c.day_book = {tx::envelope({journal("1"), journal("2", "Shyam Traders")}), 2, 1,
                      {"10-Apr-26 Journal 1: Ledger 'Ram Traders' not found"}};
        c.numbers = {"2"};
        c.ledgers = {"Sales GST|Sales Accounts", "Shyam Traders|Sundry Debtors"};
        c.absent = {"Ram Traders"};
        all.push_back(c);
    }
    {
        Case c;
        c.name = "a group left open with children";
        // One lost end tag gives four issues: North Parties is not made, so North Retail has no
        // parent and is not made either, and the ledgers under both go to Suspense A/c.
        c.masters = {tx::envelope({without_end(group("North Parties", "Sundry Debtors"), "GROUP", "") +
                                   group("North Retail", "North Parties") +
                                   tx::ledger("Ram Traders", "North Parties") +
                                   tx::ledger("Shyam Traders", "North Retail") + kSales}),
                     0,
                     0,
                     {"Group North Parties is not closed: not imported",
                      "Group North Retail: parent 'North Parties' not found",
                      "Ledger Ram Traders: group 'North Parties' not found, put under Suspense A/c",
                      "Ledger Shyam Traders: group 'North Retail' not found, put under Suspense A/c"}};
        // Both vouchers are saved, because their ledgers exist even though they sit in the wrong
        // group.
        c.day_book = {tx::envelope({journal("1"), journal("2", "Shyam Traders")}), 2, 2};
        c.numbers = {"1", "2"};
        c.ledgers = {"Ram Traders|Suspense A/c", "Sales GST|Sales Accounts", "Shyam Traders|Suspense A/c"};
        c.absent = {"North Parties", "North Retail"};
        all.push_back(c);
    }
    {
        Case c;
        c.name = "a ledger left open before a voucher in the same block";
        c.masters = {tx::envelope({kMasters})};
        // The open ledger is in the day book here, so its issue belongs to this file and the
        // masters give none. Journal 1 shares its block and must still be saved.
        c.day_book = {tx::envelope({without_end(tx::ledger("Hari Traders", "Sundry Debtors"), "LEDGER", "") +
                                        journal("1"),
                                    journal("2")}),
                      2, 2, {"Ledger Hari Traders is not closed: not imported"}};
        c.numbers = {"1", "2"};
        c.ledgers = {"Ram Traders|Sundry Debtors", "Sales GST|Sales Accounts"};
        c.absent = {"Hari Traders"};
        all.push_back(c);
    }
    {
        Case c;
        c.name = "an entry left open inside a voucher";
        c.masters = {tx::envelope({kMasters})};
        // The tag taken out closes the first entry of journal 2, while the voucher's own end tag
        // stays. The voucher is refused whole, not saved with one entry.
        c.day_book = {tx::envelope({journal("1"),
                                    without_end(journal("2"), "ALLLEDGERENTRIES.LIST", "") + journal("3")}),
                      3, 2, {"Voucher 10-Apr-26 Journal 2: <ALLLEDGERENTRIES.LIST> is not closed: not imported"}};
        c.numbers = {"1", "3"};
        c.ledgers = {"Ram Traders|Sundry Debtors", "Sales GST|Sales Accounts"};
        all.push_back(c);
    }
    {
        Case c;
        c.name = "two open blocks in a row";
        c.masters = {tx::envelope({kMasters})};
        std::string text = tx::envelope({journal("1"), journal("2"), journal("3"), journal("4")});
        // The inner call cuts the block end after number 2, the outer one the block end after
        // number 3. Block 2 then runs into 3, and 3 into 4, so only 1 and 4 are saved out of four.
        text = without_end(without_end(text, "TALLYMESSAGE", "<VOUCHERNUMBER>2<"), "TALLYMESSAGE",
                           "<VOUCHERNUMBER>3<");
        c.day_book = {text, 4, 2, {block_open("2"), block_open("3")}};
        c.numbers = {"1", "4"};
        c.ledgers = {"Ram Traders|Sundry Debtors", "Sales GST|Sales Accounts"};
        all.push_back(c);
    }
    return all;
}

}
