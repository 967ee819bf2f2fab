// Amounts in words, state codes and the company block.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "print/company_block.h"
#include "tests/kit/company.h"

namespace {

TEST(Words, NumbersAndAmountsInIndianWords)
{
    struct Case {
        int64_t n;
        const char* words;
    };
    // The cases sit where the wording changes. 1234567 is grouped as 12,34,567: twelve lakh,
    // thirty-four thousand, five hundred sixty-seven, with empty groups left out. Above a crore
    // the number of crores is worded by the same rules, so 1000000000001 is one lakh crore and
    // one.
    const Case numbers[] = {
        {0, "Zero"},
        {15, "Fifteen"},
        {20, "Twenty"},
        {21, "Twenty One"},
        {100, "One Hundred"},
        {101, "One Hundred One"},
        {110, "One Hundred Ten"},
        {1001, "One Thousand One"},
        {100000, "One Lakh"},
        {1234567, "Twelve Lakh Thirty Four Thousand Five Hundred Sixty Seven"},
        {10000000, "One Crore"},
        {1000000000, "One Hundred Crore"},
        {9999999999LL, "Nine Hundred Ninety Nine Crore Ninety Nine Lakh Ninety Nine Thousand Nine Hundred Ninety Nine"},
        {10000000000LL, "One Thousand Crore"},
        {1000000000001LL, "One Lakh Crore One"},
    };
    for (const Case& c : numbers)
        EXPECT_EQ(number_in_words(c.n), c.words) << c.n;

    // The input is in paise: 150 is 1 rupee and 50 paise. The paise part is left out when it is
    // zero, while zero rupees are still named. The sign is dropped, so -12345 reads as 123 rupees
    // and 45 paise.
    const Case amounts[] = {
        {0, "Indian Rupees Zero Only"},
        {1, "Indian Rupees Zero and One paise Only"},
        {150, "Indian Rupees One and Fifty paise Only"},
        {10000, "Indian Rupees One Hundred Only"},
        {100000000, "Indian Rupees Ten Lakh Only"},
        {-12345, "Indian Rupees One Hundred Twenty Three and Forty Five paise Only"},
    };
    for (const Case& c : amounts)
        EXPECT_EQ(amount_in_words(c.n), c.words) << c.n;
    EXPECT_EQ(inr_words(100000), "INR One Thousand Only");
    // The magnitude of this value does not fit in int64_t, so it cannot simply be negated. It is
    // 9223372036854775808, whose last two digits give the eight paise.
    std::string most_negative = amount_in_words(std::numeric_limits<int64_t>::min());
    EXPECT_EQ(most_negative.rfind("Indian Rupees Nine", 0), 0u) << most_negative;
    EXPECT_NE(most_negative.find("and Eight paise Only"), std::string::npos) << most_negative;
}

TEST(Words, StateCodesIgnoreCaseButNotBlanks)
{
    // Codes are strings because the leading zero is part of them.
    EXPECT_EQ(state_code("rajasthan"), "08");
    EXPECT_EQ(state_code("MAHARASHTRA"), "27");
    EXPECT_EQ(state_code("Dadra & Nagar Haveli and Daman & Diu"), "26");
    EXPECT_EQ(state_code("Ladakh"), "38");
    // The name is compared without trimming, so one trailing blank makes it unknown. An unknown
    // state gives an empty string, not an error.
    EXPECT_EQ(state_code("Rajasthan "), "");
    EXPECT_EQ(state_code("Atlantis"), "");
}

TEST(Words, CompanyBlockFollowsTheSettings)
{
    kit::Company co;
    Books& b = co.books();
    // A copy: the edits below reach the books only through alter_company.
    CompanyInfo info = b.info;
    info.mailing = "   ";
    info.address = "12 MI Road";
    // The empty city must leave no gap: the address and pin are joined directly as "12 MI Road,
    // 302001".
    info.city = "";
    info.pin = "302001";
    info.gstin = "08AABCT1234F1Z5";
    info.state = "rajasthan";
    info.phone = "0141-2222";
    info.email = "a@b.in";
    b.alter_company(info);

    // Builds the block anew on each call, so every check sees the settings as they are at that
    // moment.
    auto texts = [&] {
        std::vector<std::string> out;
        for (const CompanyLine& l : company_block(b))
            out.push_back(l.text);
        return out;
    };
    std::vector<CompanyLine> lines = company_block(b);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines[0].bold);
    EXPECT_EQ(lines[0].text, "   ");  // a mailing name of blanks is kept as stored
    EXPECT_EQ(texts(), (std::vector<std::string>{"   ", "12 MI Road, 302001", "GSTIN/UIN: 08AABCT1234F1Z5",
                                                 "State Name : rajasthan, Code : 08", "Contact : 0141-2222",
                                                 "E-Mail : a@b.in"}));
    b.meta_set("prt.co_addr", "No");
    // A lower-case "yes" does not switch the contact lines on: both the phone and the e-mail
    // disappear, just as "No" removes the address.
    b.meta_set("prt.co_contact", "yes");
    EXPECT_EQ(texts(), (std::vector<std::string>{"   ", "GSTIN/UIN: 08AABCT1234F1Z5",
                                                 "State Name : rajasthan, Code : 08"}));
    info.state = "Atlantis";
    info.address = "";
    b.alter_company(info);
    b.meta_set("prt.co_addr", "");
    // The state comes third, after the name and GSTIN, so no address line is printed although the
    // pin is still set. A state without a known code loses the whole Code part.
    EXPECT_EQ(texts()[2], "State Name : Atlantis");
}

}
