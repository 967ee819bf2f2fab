// The state tables and their readers, and the GSTIN check of the GST checks.
#include "gst/checks.h"
#include "gst/states.h"
#include "tests/kit/gst_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

namespace {

// Checks the two state tables against each other, then the functions that look names and codes up
// in them. Hand-written cases cover the spellings each reader accepts or refuses, and a loop over
// the state table shows that name, code and GSTIN prefix lead back to one another. The GSTIN check
// is tested apart from the tables, by spoiling one valid number in several ways.
TEST(GstStates, Tables)
{
    const auto states = gst_state_table();
    const auto gstin_states = gstin_state_table();
    // These sizes must hold before going on, since the code below indexes the second table up to
    // 36.
    ASSERT_EQ(states.size(), 36u);
    ASSERT_EQ(gstin_states.size(), 37u);
    std::set<std::string_view> codes, names;
    for (const GstState& s : states) {
        codes.insert(s.code);
        names.insert(s.name);
    }
    // A set drops duplicates, so 36 entries from 36 rows means no code is repeated.
    EXPECT_EQ(codes.size(), 36u);
    EXPECT_EQ(names.size(), 36u); // each name has exactly one code
    // Code 25 is missing here but present in the GSTIN table; that is the one difference between
    // the two.
    for (const char* absent : {"25", "28", "96", "97", "99"}) EXPECT_FALSE(codes.count(absent)) << absent;
    // The GSTIN table is the same with 25 added between 24 and 26.
    EXPECT_EQ(gstin_states[24].code, "25");
    EXPECT_EQ(gstin_states[24].name, "Dadra & Nagar Haveli and Daman & Diu");
    // j skips the added row and then stays one ahead: 23 pairs with 23, 24 with 25, and the last
    // pair is 35 with 36.
    for (size_t i = 0, j = 0; i < states.size(); ++i, ++j) {
        if (j == 24) ++j;
        EXPECT_EQ(states[i].code, gstin_states[j].code);
        EXPECT_EQ(states[i].name, gstin_states[j].name);
    }
}

TEST(GstStates, Readers)
{
    struct Case {
        const char* id;
        const char* fn; // c state_code_of, n normalise_state_name, g gstin_state_name, k state_key
        std::string in;
        const char* out;
    };
    // The c reader takes only a table name, ignoring case and outer blanks, so "Orissa" gives
    // nothing. The n reader also takes codes, short forms, older names and an unfinished name:
    // "Keral" is enough but "Kera" is not, and "Uttar", which begins two names, gives Uttarakhand.
    // The g reader looks at the first two characters without trimming, so a leading blank gives
    // nothing while "08" alone works. Code 25 is known to g but not to n.
    const std::vector<Case> cases = {
        {"c1", "c", "  maharashtra \t", "27"},
        {"c2", "c", "Dadra & Nagar Haveli and Daman & Diu", "26"},
        {"c3", "c", "Jammu and Kashmir", ""},
        {"c4", "c", "Orissa", ""},
        {"c5", "c", "New Delhi", ""},
        {"c6", "c", "", ""},
        {"c7", "c", "LADAKH", "38"},
        {"n1", "n", "7", "Delhi"},
        {"n2", "n", "07", "Delhi"},
        {"n3", "n", "25", ""},
        {"n4", "n", "28", ""},
        {"n5", "n", "97", ""},
        {"n6", "n", "2a", ""},
        {"n7", "n", "123", ""},
        {"n8", "n", "UP", "Uttar Pradesh"},
        {"n9", "n", "J&K", "Jammu & Kashmir"},
        {"n10", "n", "Jammu and Kashmir", "Jammu & Kashmir"},
        {"n11", "n", "Daman and Diu", "Dadra & Nagar Haveli and Daman & Diu"},
        {"n12", "n", "New Delhi", "Delhi"},
        {"n13", "n", "NCT of Delhi", "Delhi"},
        {"n14", "n", "Orissa", "Odisha"},
        {"n15", "n", "Kera", ""},
        {"n16", "n", "Keral", "Kerala"},
        {"n17", "n", "Uttar", "Uttarakhand"},
        {"n18", "n", "   ", ""},
        {"n19", "n", "Andhra", "Andhra Pradesh"},
        {"n20", "n", "Dadra", "Dadra & Nagar Haveli and Daman & Diu"},
        {"n21", "n", " tamil nadu ", "Tamil Nadu"},
        {"n22", "n", "Andaman and Nicobar Islands", "Andaman & Nicobar Islands"},
        {"n23", "n", "Pondicherry", "Puducherry"},
        {"n24", "n", "Uttaranchal", "Uttarakhand"},
        {"n25", "n", "mp", "Madhya Pradesh"},
        {"n26", "n", "", ""},
        {"g1", "g", "27AAPFU0939F1ZV", "Maharashtra"},
        {"g2", "g", "25AAAAA0000A1Z5", "Dadra & Nagar Haveli and Daman & Diu"},
        {"g3", "g", "26AAAAA0000A1Z5", "Dadra & Nagar Haveli and Daman & Diu"},
        {"g4", "g", "28AAAAA0000A1Z5", ""},
        {"g5", "g", "97AAAAA0000A1Z5", ""},
        {"g6", "g", " 27AAPFU0939F1ZV", ""},
        {"g7", "g", "2", ""},
        {"g8", "g", "08", "Rajasthan"},
        {"k1", "k", "Jammu and Kashmir", "jammu&kashmir"},
        {"k2", "k", "Jammu & Kashmir", "jammu&kashmir"},
        {"k3", "k", "Dadra & Nagar Haveli and Daman & Diu", "dadra&nagarhaveli&daman&diu"},
        {"k4", "k", "J & K", "j&k"},
        {"k5", "k", "Tamil Nadu", "tamilnadu"},
        {"k6", "k", "West  Bengal!", "westbengal"},
        {"k7", "k", "Andaman and Nicobar", "andaman&nicobar"},
        {"k8", "k", "Band", "band"},                 // " and " needs its blanks
        {"k9", "k", "Ma\xc3\xa5harashtra", "maharashtra"}, // bytes of 0x80 and above dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string got;
        // Only the first letter of fn is looked at, and anything other than c, n or g goes to
        // state_key.
        switch (c.fn[0]) {
        case 'c': got = state_code_of(c.in); break;
        case 'n': got = normalise_state_name(c.in); break;
        case 'g': got = gstin_state_name(c.in); break;
        default: got = state_key(c.in);
        }
        EXPECT_EQ(got, c.out);
    }
}

TEST(GstStates, EveryNameRoundTrips)
{
    // Walks the table without code 25, because 25 shares its name with 26 and a name can lead back
    // to only one code.
    for (const GstState& s : gst_state_table()) {
        SCOPED_TRACE(std::string(s.name));
        EXPECT_EQ(state_code_of(s.name), s.code);
        EXPECT_EQ(normalise_state_name(s.name), s.name);
        EXPECT_EQ(normalise_state_name(s.code), s.name);
        // The same ending follows every code, so the state is read without the last character
        // having to fit the rest.
        EXPECT_EQ(gstin_state_name(std::string(s.code) + "AAAAA0000A1Z5"), s.name);
    }
}

TEST(GstStates, GstinCheck)
{
    const std::string good = kit::make_gstin("27", "AAPFU0939F");
    // Pins the helper's result, 2 + 10 + 3 characters, so the spoiled copies below start from a
    // known valid number.
    ASSERT_EQ(good, "27AAPFU0939F1ZV");
    std::string lower_case = good;
    // The cast matters because tolower is undefined for a negative char.
    for (char& c : lower_case) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string other_last = good;
    // Index 14 is the last of the 15 characters, here V, which must agree with the other 14.
    other_last[14] = 'W';
    std::string outside = good;
    outside[5] = '-';
    struct Case {
        const char* id;
        std::string gstin;
        bool valid;
    };
    // The leading blank case drops the last character and so keeps the length at 15, which means
    // length alone cannot refuse it; the trailing blank makes 16. Small letters are accepted.
    const std::vector<Case> cases = {
        {"valid", good, true},
        {"valid too", kit::make_gstin("08", "ABCDE1234F"), true},
        {"lower case of a valid one", lower_case, true},
        {"another last character", other_last, false},
        {"14 characters", good.substr(0, 14), false},
        {"trailing blank", good + " ", false},
        {"leading blank", " " + good.substr(0, 14), false},
        {"character outside the alphabet", outside, false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(gstin_valid(c.gstin), c.valid);
    }
}

}
