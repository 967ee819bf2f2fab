// The real program, headless, importing Tally files in the encodings they come in: UTF-16
// big-endian with and without its mark, an XML declaration of Windows-1252 or
// ISO-8859-1 (whose letter pairs may happen to form UTF-8), stray bytes in a file without
// a declaration, and character references to what is no character. sqlite3 finds every
// name and narration as the file means it, and the issues name what was read otherwise.
#include "tests/tally/tally_program.h"

#include <algorithm>
#include <ostream>
#include <vector>

namespace {

using tally_program::sqlite;

std::string utf16be(const std::string& utf8, bool mark)
{
    std::string out = mark ? std::string("\xFE\xFF", 2) : std::string();
    for (char16_t u : utf8_to_u16(utf8)) {
        out += static_cast<char>(u >> 8);
        out += static_cast<char>(u & 0xFF);
    }
    return out;
}

// The line of text on which what first stands.
std::string line_of(const std::string& text, const std::string& what)
{
    const size_t at = text.find(what);
    return std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

std::string declared(const std::string& declaration, const std::string& text)
{
    return "<?xml version=\"1.0\" " + declaration + "?>\r\n" + text;
}

// The masters with the party, as the file writes its name.
std::string masters(const std::string& party)
{
    return tx::envelope({left_open::kMasters + tx::ledger(party, "Sundry Debtors")});
}

// A journal of 10.00 from the party, with a narration, as the file writes them.
std::string day_book(const std::string& party, const std::string& narration, const std::string& number = "1")
{
    return tx::voucher("Journal", "20260410", number,
                       "<NARRATION>" + narration + "</NARRATION>" + tx::entry(party, "-10.00") +
                           tx::entry("Sales GST", "10.00"));
}

struct Case {
    const char* name = "";
    std::string masters{};  // the bytes of each file
    std::string day_book{};
    std::vector<std::string> masters_issues{};
    std::vector<std::string> issues{};
    std::string journals{}; // "number|party|narration" of each journal saved, in UTF-8
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<Case> cases()
{
    const std::string rupee = "Rupee \xE2\x82\xB9 House";
    std::vector<Case> all;
    {
        Case c;
        c.name = "UTF-16 big-endian with the mark";
        c.masters = utf16be(masters(rupee), true);
        c.day_book = utf16be(tx::envelope({day_book(rupee, "Caf\xC3\xA9")}), true);
        c.journals = "1|" + rupee + "|Caf\xC3\xA9\n";
        all.push_back(c);
    }
    {
        Case c;
        c.name = "UTF-16 big-endian without the mark, declared UTF-16";
        c.masters = utf16be(declared("encoding=\"UTF-16\"", masters(rupee)), false);
        c.day_book = tx::envelope({day_book(rupee, "\xE2\x82\xB9 paid")});
        c.journals = "1|" + rupee + "|\xE2\x82\xB9 paid\n";
        all.push_back(c);
    }
    {
        Case c;
        // "CAFÉ’S CORNER": É and ’ in Windows-1252 are C9 92, which is also UTF-8 for "ɒ".
        c.name = "declared Windows-1252 whose letter pairs form UTF-8";
        c.masters = declared("encoding=\"windows-1252\"", masters("CAF\xC9\x92S CORNER"));
        c.day_book = declared("encoding=\"Windows-1252\" standalone=\"yes\"",
                              tx::envelope({day_book("CAF\xC9\x92S CORNER", "Fa\xE7" "ade \x96 \xC9\x99")}));
        c.journals = "1|CAF\xC3\x89\xE2\x80\x99S CORNER|Fa\xC3\xA7" "ade \xE2\x80\x93 \xC3\x89\xE2\x84\xA2\n";
        all.push_back(c);
    }
    {
        Case c;
        c.name = "declared ISO-8859-1 in single quotes";
        c.masters = declared("encoding='ISO-8859-1'", masters("H\xD4TEL \xC9\x99"));
        c.day_book = tx::envelope({day_book("H\xC3\x94TEL \xC3\x89\xE2\x84\xA2", "")});
        c.journals = "1|H\xC3\x94TEL \xC3\x89\xE2\x84\xA2|\n";
        all.push_back(c);
    }
    {
        Case c;
        c.name = "stray bytes in a file without a declaration";
        const std::string party = "Caf\xC3\xA9 \xE2\x82\xB9 Stores";
        c.masters = masters(party);
        c.day_book = tx::envelope({day_book(party, "Ram\x92s bill"), day_book(party, "\x93" "cash\x94", "2")});
        c.issues = {"3 byte(s) that are not valid UTF-8 were read as Windows-1252, at lines " +
                    line_of(c.day_book, "Ram\x92s") + ", " + line_of(c.day_book, "\x93" "cash")};
        c.journals = "1|" + party + "|Ram\xE2\x80\x99s bill\n2|" + party + "|\xE2\x80\x9C" "cash\xE2\x80\x9D\n";
        all.push_back(c);
    }
    {
        Case c;
        c.name = "character references to what is no character";
        c.masters = masters("Ram &#x26; Sons&#xFFFF;");
        c.day_book = tx::envelope({day_book("Ram &amp; Sons\xEF\xBF\xBD", "A&#xD800;B&#x110000;C&#xFFFE;D&#xE9;")});
        // The name stands twice in the master: its NAME attribute and its NAME.
        c.masters_issues = {"2 character(s) that are not valid text were replaced by U+FFFD"};
        c.issues = {"3 character(s) that are not valid text were replaced by U+FFFD"};
        const std::string fffd = "\xEF\xBF\xBD";
        c.journals = "1|Ram & Sons" + fffd + "|A" + fffd + "B" + fffd + "C" + fffd + "D\xC3\xA9\n";
        all.push_back(c);
    }
    return all;
}

class ProgramTallyDecoding : public testing::TestWithParam<Case> {};

TEST_P(ProgramTallyDecoding, EveryTextIsSavedAsTheFileMeansIt)
{
    const Case& c = GetParam();
    kit::ClassicProgram p([](const kit::ProgramFolder& f) { return kit::create_test_traders(f); });
    const tally_program::Imported got = tally_program::import_both(p, c.masters, c.day_book);
    if (HasFatalFailure()) return;
    const int journals = static_cast<int>(std::count(c.journals.begin(), c.journals.end(), '\n'));
    EXPECT_NE(got.status.find("Vouchers " + std::to_string(journals) + " (skipped 0, failed 0)"), std::string::npos)
        << got.status;
    EXPECT_EQ(got.masters, c.masters_issues);
    EXPECT_EQ(got.day_book, c.issues);
    EXPECT_EQ(sqlite(p.db, "SELECT v.number, l.name, COALESCE(v.narration,'') FROM vouchers v JOIN entries e"
                           " ON e.voucher=v.id JOIN ledgers l ON l.id=e.ledger WHERE e.amount>0 ORDER BY v.number"),
              c.journals);
}

INSTANTIATE_TEST_SUITE_P(Files, ProgramTallyDecoding, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             return tally_program::test_name(info.param.name);
                         });

}
