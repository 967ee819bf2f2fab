// The HSN/SAC list: loading a text, the code checks and chapter rates, search,
// and the list embedded in the program.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

#include "resources/resources_data.h"
#include "util/hsn.h"

namespace {

// Twelve lines, of which three are skipped: one with no tab, one with a single tab and one with an
// empty code. The nine left keep their order, and the tests below rely on that count, on row
// indexes such as rows[3] for 8471, and on the exact wording. A new line here changes those
// numbers.
const char* sample =
    "H\t01\tLIVE ANIMALS\n"
    "H\t0101\tLIVE HORSES, ASSES, MULES AND HINNIES.\r\n"
    "H\t01011010\tLIVE HORSES PURE-BRED\n"
    "no tab line\n"
    "H\tone tab only\n"
    "H\t\tempty code\n"
    "X\t8471\tAUTOMATIC DATA PROCESSING MACHINES\tWITH A TAB\n"
    "H\t230700\tWINE LEES\n"
    "H\t230700\tWINE LEES, SECOND ROW\n"
    "S\t99\tAll Services\n"
    "S\t9954\tConstruction services\n"
    "S\t998311\tManagement consulting";  // last line without its line feed

// Walks the resource table up to the entry with a null name, which ends it. A missing HSNSAC entry
// gives an empty vector, which the size check in EmbeddedListLoads turns into a failure.
const std::vector<unsigned char> embedded_hsn()
{
    for (const EmbeddedResource* r = tamso_resource_table; r->name; ++r)
        if (std::strcmp(r->name, "HSNSAC") == 0) return {r->data, r->data + r->size};
    return {};
}

// The resource format: 4-byte little-endian length, then raw DEFLATE.
std::vector<unsigned char> pack(const std::string& text)
{
    z_stream z{};
    // Negative window bits make zlib write raw DEFLATE, with no zlib header or checksum around it.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size for this stream's settings, so the single Z_FINISH
    // call below can complete without a loop. The 4 extra bytes hold the length prefix.
    std::vector<unsigned char> out(deflateBound(&z, text.size()) + 4);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = out.data() + 4;
    z.avail_out = static_cast<uInt>(out.size() - 4);
    deflate(&z, Z_FINISH);
    // total_out counts the compressed bytes alone, so the prefix is added back.
    out.resize(4 + z.total_out);
    deflateEnd(&z);
    uint32_t n = static_cast<uint32_t>(text.size());
    // Lowest byte first: a text of 300 bytes (0x012C) gives 2C 01 00 00.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(n >> (8 * i));
    return out;
}

}

TEST(Hsn, LoadSkipsBadLinesAndKeepsDuplicates)
{
    hsn_load(sample);
    const auto& rows = hsn_list();
    // An ASSERT, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0].code, "01");
    EXPECT_EQ(rows[0].description, "LIVE ANIMALS");
    EXPECT_EQ(rows[1].description, "LIVE HORSES, ASSES, MULES AND HINNIES.");  // CR dropped
    EXPECT_EQ(rows[3].kind, 'H');  // any first character but S is goods
    // Only the first two tabs separate fields; a later one stays in the description.
    EXPECT_EQ(rows[3].description, "AUTOMATIC DATA PROCESSING MACHINES\tWITH A TAB");
    EXPECT_EQ(rows[6].kind, 'S');
    EXPECT_EQ(rows[8].code, "998311");
    EXPECT_EQ(rows[8].description, "Management consulting");

    ASSERT_TRUE(hsn_find("230700"));
    EXPECT_EQ(hsn_find("230700")->description, "WINE LEES");  // the first of two rows
    // hsn_find compares whole codes, so the first four digits of 230700 find nothing, while
    // hsn_search below returns both rows of the duplicate.
    EXPECT_EQ(hsn_find("2307"), nullptr);
    EXPECT_EQ(hsn_search("230700", 10).size(), 2u);
    hsn_load("");
    EXPECT_FALSE(hsn_loaded());
}

TEST(Hsn, CheckCode)
{
    struct Case {
        const char* id;
        const char* code;
        bool service;
        bool loaded;
        const char* message;
    };
    // The number in an id is the rule that should answer, and the lowest broken rule wins: "84 71"
    // also has a wrong length and AB12 is also no service code, yet both get the message about
    // letters or spaces.
    const Case cases[] = {
        {"1 empty", "", false, true, "HSN/SAC not given"},
        {"2 blank", "84 71", false, true, "HSN/SAC has letters or spaces (84 71)"},
        {"2 dot", "8471.10", false, true, "HSN/SAC has letters or spaces (8471.10)"},
        {"2 letters", "AB12", true, true, "HSN/SAC has letters or spaces (AB12)"},
        {"3 three digits", "847", false, true, "HSN/SAC needs at least 4 digits (847)"},
        {"4 five digits", "84713", false, true, "HSN/SAC has 4, 6 or 8 digits (84713)"},
        {"5 goods code as service", "8471", true, true, "A service needs a SAC code (starting 99), not HSN 8471"},
        {"6 SAC as goods", "998311", false, true, "Goods need an HSN code, not SAC 998311"},
        {"7 not listed", "12345678", false, true, "12345678 is not in the GST portal's HSN/SAC list"},
        {"7 skipped without a list", "12345678", false, false, ""},
        {"listed goods", "8471", false, true, ""},
        {"listed service", "998311", true, true, ""},
        {"ten digits pass rule 4", "1234567890", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Reloaded for each case, since an empty list switches rule 7 off. That is how the
        // ten-digit code, which is in no list here, can show that rule 4 lets it through.
        hsn_load(c.loaded ? sample : "");
        EXPECT_EQ(check_hsn(c.code, c.service), c.message);
    }
    hsn_load("");
}

TEST(Hsn, ChapterRates)
{
    struct Case {
        const char* code;
        std::vector<double> rates;
    };
    // Vectors compare in order, so the sequence of rates matters: 1501 expects 5 before 18, 8471
    // the reverse. Codes that do not start with two digits expect no rates at all.
    const Case cases[] = {
        {"7113", {3, 0.25, 5, 18}},   {"9983", {18, 5, 0, 40}}, {"0101", {5, 0}},       {"00", {5, 0}},
        {"12", {5, 0}},               {"13", {18, 5}},          {"14", {5, 0}},         {"23", {5, 0}},
        {"1501", {5, 18}},            {"20", {5, 18}},          {"50", {5, 18}},        {"64", {5, 18}},
        {"2106", {5, 18, 40}},        {"2202", {18, 5, 40}},    {"27", {18, 5, 40}},    {"8703", {18, 5, 40}},
        {"88", {18, 5, 40}},          {"89", {18, 5, 40}},      {"2402", {40, 18, 5}},  {"3004", {5, 0, 18}},
        {"31", {5, 0, 18}},           {"4802", {18, 5, 0}},     {"96", {18, 5, 0}},     {"4901", {0, 5, 18}},
        {"9302", {18, 40}},           {"8471", {18, 5}},        {"65", {18, 5}},        {"98", {18, 5}},
        {"A1", {}},                   {"1", {}},                {"", {}},               {"1A", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(hsn_rates(c.code), c.rates);
    }
}

TEST(Hsn, Search)
{
    hsn_load(sample);
    auto codes = [](const std::vector<const HsnEntry*>& rows) {
        std::vector<std::string> out;
        for (const HsnEntry* r : rows) out.push_back(r->code);
        return out;
    };
    EXPECT_EQ(codes(hsn_search("horses", 10)), (std::vector<std::string>{"0101", "01011010"}));
    EXPECT_EQ(codes(hsn_search("0101", 10)), (std::vector<std::string>{"0101", "01011010"}));
    // Case is ignored, and the limit of 1 keeps the earlier of the two matching rows.
    EXPECT_EQ(codes(hsn_search("HoRsEs", 1)), (std::vector<std::string>{"0101"}));
    EXPECT_EQ(hsn_search("", 100).size(), hsn_list().size());
    EXPECT_EQ(hsn_search("", 3).size(), 3u);
    EXPECT_EQ(codes(hsn_search("services", 10)), (std::vector<std::string>{"99", "9954"}));
    // The trailing blank counts: 0101 has a comma after HORSES, so only the PURE-BRED row matches.
    EXPECT_EQ(codes(hsn_search("horses ", 10)), (std::vector<std::string>{"01011010"}));  // not trimmed
    EXPECT_EQ(codes(hsn_search("9", 10)), (std::vector<std::string>{"99", "9954", "998311"}));
    EXPECT_TRUE(hsn_search("no such words", 10).empty());
    hsn_load("");
}

TEST(Hsn, ResourceLoads)
{
    std::vector<unsigned char> good = pack(sample);
    EXPECT_TRUE(hsn_load_resource(good.data(), good.size()));
    EXPECT_EQ(hsn_list().size(), 9u);

    // Damaged, short and missing resources leave the list empty without a message.
    std::vector<unsigned char> bad = pack(sample);
    // The length prefix survives the cut, but the DEFLATE data now ends early.
    bad.resize(bad.size() / 2);
    EXPECT_FALSE(hsn_load_resource(bad.data(), bad.size()));
    EXPECT_FALSE(hsn_loaded());
    // Loads a good list again, so that the empty list after the next call proves a failed load
    // also clears what was there.
    hsn_load(sample);
    // The prefix promises one byte of text, but no compressed data follows it.
    unsigned char four[4] = {1, 0, 0, 0};
    EXPECT_FALSE(hsn_load_resource(four, 4));
    EXPECT_FALSE(hsn_loaded());
    EXPECT_FALSE(hsn_load_resource(nullptr, 0));
}

// Handed over at start, the resource is read when the list is first asked for; a list
// loaded in the meantime wins over it, and a damaged one still leaves the list empty.
TEST(Hsn, ResourceReadWhenFirstAskedFor)
{
    const std::vector<unsigned char> good = pack(sample);
    // Starts from an empty list, so the rows seen below can only come from the deferred resource.
    hsn_load({});
    hsn_defer_resource(good.data(), good.size());
    // Asking whether a list is loaded is enough to trigger the read.
    EXPECT_TRUE(hsn_loaded());
    EXPECT_EQ(hsn_list().size(), 9u);

    hsn_defer_resource(good.data(), good.size());
    // Replaces the nine rows and drops the pending resource; otherwise the next request would
    // bring nine rows back instead of one.
    hsn_load("H\t01\tLIVE ANIMALS\n");
    EXPECT_EQ(hsn_list().size(), 1u);

    std::vector<unsigned char> bad = pack(sample);
    bad.resize(bad.size() / 2);
    hsn_defer_resource(bad.data(), bad.size());
    EXPECT_FALSE(hsn_loaded());
    // Code 01 was in the one-row list loaded above, so a null here shows that the damaged resource
    // did not leave the old rows behind.
    EXPECT_EQ(hsn_find("01"), nullptr);
}

TEST(Hsn, EmbeddedListLoads)
{
    std::vector<unsigned char> res = embedded_hsn();
    // Four bytes would be the length prefix alone, with no data.
    ASSERT_GT(res.size(), 4u);
    ASSERT_TRUE(hsn_load_resource(res.data(), res.size()));
    EXPECT_TRUE(hsn_loaded());
    const auto& rows = hsn_list();
    EXPECT_GT(rows.size(), 20000u);
    EXPECT_EQ(rows[0].kind, 'H');
    EXPECT_EQ(rows[0].code, "01");
    EXPECT_EQ(rows[0].description, "LIVE ANIMALS");
    EXPECT_EQ(rows[1].description, "LIVE HORSES, ASSES, MULES AND HINNIES.");
    ASSERT_TRUE(hsn_find("99"));
    EXPECT_EQ(hsn_find("99")->kind, 'S');
    EXPECT_EQ(hsn_find("99")->description, "All Services");
    ASSERT_TRUE(hsn_find("9954"));
    EXPECT_EQ(hsn_find("9954")->description, "Construction services");
    EXPECT_EQ(check_hsn("8471", false), "");
    EXPECT_EQ(check_hsn("12345678", false), "12345678 is not in the GST portal's HSN/SAC list");
    EXPECT_EQ(hsn_search("horses", 1000).size(), hsn_search("HORSES", 1000).size());
    // Without this check, an empty result would let the loop below pass without testing a row.
    EXPECT_FALSE(hsn_search("0101", 5).empty());
    // A numeric search must match from the start of the code; a row with 0101 further in would
    // fail here.
    for (const HsnEntry* r : hsn_search("0101", 100)) EXPECT_TRUE(r->code.starts_with("0101"));
    // The list is shared by the whole program, so it is emptied again for whatever test runs next.
    hsn_load("");
}
