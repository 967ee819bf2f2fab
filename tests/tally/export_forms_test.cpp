// The text forms of the Tally export files: money, decimals, quantities, escaping (with
// what XML 1.0 cannot hold left out or replaced), the record and the envelope, and the
// file that appears under its name only once whole.
#include "tally/export_forms.h"
#include "tests/kit/company.h"
#include "tests/kit/tempdir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <stdexcept>

namespace {

// The sign is turned round: positive paise come out negative, so 12345 becomes "-123.45" and -1
// becomes "0.01". Zero carries no minus.
TEST(TallyForms, Amounts)
{
    // INT64_MIN has no positive counterpart in int64_t, so a plain negation would overflow; the
    // last two rows hold both ends of the range to the exact paisa.
    const struct {
        int64_t paise;
        const char* text;
    } cases[] = {
        {12345, "-123.45"},     {-12345, "123.45"},  {-1, "0.01"},      {1, "-0.01"},
        {5, "-0.05"},           {0, "0.00"},         {100, "-1.00"},    {-10000000000, "100000000.00"},
        {INT64_MIN, "92233720368547758.08"},         {INT64_MAX, "-92233720368547758.07"},
    };
    for (const auto& c : cases) EXPECT_EQ(tally_amount(c.paise), c.text) << c.paise;
}

// Noise in the far decimals is rounded away and trailing zeros are dropped, yet 0.125 keeps all
// three places. A tiny negative such as -0.00001 must give "0", not "-0", and 1e6 must be written
// out without an exponent.
TEST(TallyForms, Decimals)
{
    const struct {
        double v;
        const char* text;
    } cases[] = {
        {2.00004, "2"}, {0.00004, "0"},   {-3.25, "-3.25"}, {18, "18"},       {12.5, "12.5"}, {0.125, "0.125"},
        {0, "0"},       {567.5, "567.5"}, {-2.5, "-2.5"},   {-0.00001, "0"}, {1e6, "1000000"}, {9, "9"},
    };
    for (const auto& c : cases) EXPECT_EQ(tally_decimal(c.v), c.text) << c.v;
}

// A quantity starts with a space and has another before the unit; a rate has neither, only a
// slash.
TEST(TallyForms, QuantitiesAndRatesCarryTheItemsUnit)
{
    kit::Company co;
    const int64_t pen = co.item("Pen", "Nos");
    const int64_t bare = co.item("Bare", "");
    Books& b = co.books();
    EXPECT_EQ(tally_qty_unit(b, pen, 10), " 10 Nos");
    EXPECT_EQ(tally_qty_unit(b, pen, -2.5), " -2.5 Nos");
    EXPECT_EQ(tally_qty_unit(b, bare, 3), " 3 ");
    // An id that no item has gives the same text as an item without a unit: the separator stays
    // and nothing throws.
    EXPECT_EQ(tally_qty_unit(b, 999999, 3), " 3 ");
    EXPECT_EQ(tally_rate_unit(b, pen, 250), "250/Nos");
    EXPECT_EQ(tally_rate_unit(b, bare, 250), "250/");
}

// Control bytes XML cannot hold vanish, while tab, line feed, carriage return and 0x7f stay.
// Malformed UTF-8 becomes U+FFFD: one for a whole cut, overlong or surrogate sequence, but one for
// each stray continuation byte, so \x80\x80 gives two.
TEST(TallyForms, Escaping)
{
    // Inputs are std::string because some hold a NUL, which needs an explicit length. The literals
    // split after \x01 and \x1f stop the following b and c being read as further hex digits.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"A & B", "A &amp; B"},
        {"<a href=\"x\">'y'</a>", "&lt;a href=&quot;x&quot;&gt;&apos;y&apos;&lt;/a&gt;"},
        {"&amp;", "&amp;amp;"},
        {"tab\tline\ncr\r", "tab\tline\ncr\r"},
        {std::string("a\x01" "b\x1f" "c\x7f", 7), "abc\x7f"},
        {std::string("nul\0end", 7), "nulend"},
        {"Hindi \xe0\xa4\xb9\xe0\xa4\xbf", "Hindi \xe0\xa4\xb9\xe0\xa4\xbf"},
        {"Rs \xe2\x82\xb9 \xf0\x9f\x98\x80", "Rs \xe2\x82\xb9 \xf0\x9f\x98\x80"},
        {"latin1 caf\xe9!", "latin1 caf\xef\xbf\xbd!"},
        {"cut \xe0\xa4", "cut \xef\xbf\xbd"},
        {"overlong \xc0\xaf", "overlong \xef\xbf\xbd"},
        {"surrogate \xed\xa0\x80.", "surrogate \xef\xbf\xbd."},
        {"not a char \xef\xbf\xbf.", "not a char \xef\xbf\xbd."},
        {"stray \x80\x80 x", "stray \xef\xbf\xbd\xef\xbf\xbd x"},
    };
    for (const auto& c : cases) EXPECT_EQ(tally_xml_escape(c.in), c.out) << c.in;
}

TEST(TallyForms, ElementRecordAndEnvelope)
{
    EXPECT_EQ(xml_element("NAME", "A &amp; B"), "<NAME>A &amp; B</NAME>");
    EXPECT_EQ(tally_message("<X/>"), "<TALLYMESSAGE xmlns:UDF=\"TallyUDF\">\n<X/>\n</TALLYMESSAGE>\n");
    // The company name is passed raw and escaped by the envelope, unlike the text given to
    // xml_element.
    EXPECT_EQ(tally_envelope("All Masters", "A & B", ""),
              "<ENVELOPE>\n<HEADER><TALLYREQUEST>Import Data</TALLYREQUEST></HEADER>\n<BODY><IMPORTDATA>\n"
              "<REQUESTDESC><REPORTNAME>All Masters</REPORTNAME><STATICVARIABLES><SVCURRENTCOMPANY>A &amp; B"
              "</SVCURRENTCOMPANY></STATICVARIABLES></REQUESTDESC>\n<REQUESTDATA>\n</REQUESTDATA>\n"
              "</IMPORTDATA></BODY>\n</ENVELOPE>\n");
    // The report name goes in unescaped, so a caller must pass one that is already valid XML.
    EXPECT_EQ(tally_envelope("R & D", "c", "body\n").find("<REPORTNAME>R & D</REPORTNAME>") != std::string::npos, true);
}

TEST(TallyFile, AppearsOnlyWhenCommitted)
{
    kit::TempDir dir;
    const std::string path = dir.file("Co-Masters.xml");
    // Written under a name of this process's own, which start-up removes once it has ended.
    auto temporaries = [&dir] {
        std::vector<std::string> out;
        // The dash after the process id keeps id 12 from also matching files of process 123.
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().starts_with("Co-Masters.xml.part" + std::to_string(::getpid()) + "-"))
                out.push_back(e.path().string());
        return out;
    };
    {
        TallyFile f(path);
        for (int i = 0; i < 20000; ++i) f.put("0123456789");
        EXPECT_EQ(temporaries().size(), 1u);
        EXPECT_FALSE(std::filesystem::exists(path));
        f.commit();
    }
    EXPECT_EQ(kit::read_file(path).size(), 200000u);
    EXPECT_TRUE(temporaries().empty());

    // Left without a commit (a failure while building): the old file stays as it was.
    {
        // The destructor runs at the closing brace with no commit before it, and must remove the
        // temporary.
        TallyFile f(path);
        f.put("half");
    }
    EXPECT_EQ(kit::read_file(path).size(), 200000u);
    EXPECT_TRUE(temporaries().empty());
    // Counts every entry in the folder, so a leftover under some other name would show too.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(TallyFile, CannotWrite)
{
    kit::TempDir dir;
    ASSERT_TRUE(kit::write_file(dir.file("plain"), "x"));
    // The parent here is a plain file, so opening fails whatever rights the user running the tests
    // has.
    const std::string path = dir.file("plain") + "/Co-Masters.xml";
    try {
        TallyFile f(path);
        FAIL() << "opened";
    } catch (const std::exception& e) {
        // The message names the final path, not the temporary one.
        EXPECT_EQ(std::string(e.what()), "Cannot write " + path);
    }
}

}
