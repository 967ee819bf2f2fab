// Regular expressions over PCRE2: groups, case, the end anchor, replacing, and
// the limits that turn a runaway search into an error instead of a hang or a
// stack overflow.
#include <gtest/gtest.h>

#include <string>

#include "platform/regex.h"

TEST(Regex, MatchesWithGroups)
{
    plat::Regex ifsc("\\b([A-Z]{4}0[A-Z0-9]{6})\\b");
    plat::Regex::Match m;
    ASSERT_TRUE(ifsc.search("IFSC: SBIN0001234 Branch", m));
    EXPECT_EQ(m.groups[1], "SBIN0001234");
    EXPECT_EQ(m.begin, 6u);
    EXPECT_FALSE(ifsc.search("ifsc: sbin0001234"));

    plat::Regex account("(?:A/?C|Account)\\.?\\s*(?:No|Number)\\.?\\s*[:.]?\\s*([0-9X*]{6,20})", true);
    ASSERT_TRUE(account.search("a/c no.: XXXXXX1234", m));
    EXPECT_EQ(m.groups[1], "XXXXXX1234");

    plat::Regex optional("(a)?(b)");
    ASSERT_TRUE(optional.search("b", m));
    EXPECT_EQ(m.groups[1], "");
    EXPECT_EQ(m.groups[2], "b");
}

TEST(Regex, EndAnchorAndReplace)
{
    // "$" is the end of the text only, as in ECMAScript: not before a last line feed.
    plat::Regex tail("\\s*\\d{10,}\\s+AT\\s+\\d{3,6}(\\s+[A-Za-z .]+)?\\s*$");
    EXPECT_EQ(tail.replace_all("NEFT RAVI 1234567890 AT 00123 MAIN BRANCH", ""), "NEFT RAVI");
    EXPECT_EQ(tail.replace_all("NEFT 1234567890 AT 00123 X9", ""), "NEFT 1234567890 AT 00123 X9");
    EXPECT_FALSE(plat::Regex("a$").search("a\n"));
    EXPECT_EQ(plat::Regex("o").replace_all("foo boo", "0"), "f00 b00");
    EXPECT_EQ(plat::Regex("x*").replace_all("ab", "-"), "-a-b-");
}

TEST(Regex, BadPatternsAndRunawaySearches)
{
    EXPECT_THROW(plat::Regex("(unclosed"), plat::RegexError);
    // Catastrophic backtracking stops at the match limit.
    plat::Regex nested("^(a+)+$");
    EXPECT_THROW(nested.search(std::string(40, 'a') + "b"), plat::RegexError);
    // A long text through a pattern that keeps a backtracking point per
    // character: a result or an error, never a crash.
    plat::Regex alternation("(?:a|b)*c");
    const std::string long_text(1 << 20, 'a');
    try {
        EXPECT_FALSE(alternation.search(long_text));
    } catch (const plat::RegexError&) {
    }
    plat::Regex digits("\\d{10,}\\s+AT");
    EXPECT_FALSE(digits.search(std::string(1 << 20, '7')));
}
