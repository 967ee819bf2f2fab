// The q-keys: each value written and read back in its stored form.
#include "quick/extras.h"
#include "tests/kit/company.h"

#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <utility>
#include <vector>

namespace {

// Writes small values through the typed setters, compares the exact text kept in the meta store,
// and reads them back through the getters. Each key is a prefix naming the kind of value, mostly
// followed by a record's id, and several values pack their fields with "|". Some tests put raw
// text under a key directly, to show how short or odd values are read. The stored text is the
// contract here: changing a format would break the reading of books already saved.
class QuickExtras : public ::testing::Test {
protected:
    kit::Company co;
    // Bound to `co`, so it must stay declared after it: members are initialised in order of
    // declaration.
    Books& b = co.books();
    // The default tells a key that was never written from one cleared to an empty string.
    std::string stored(const std::string& key) { return b.meta_get(key, "(none)"); }
};

TEST_F(QuickExtras, DocumentKeys)
{
    quick::set_doc_mark(b, 7, {true, 5000});
    EXPECT_EQ(stored("qdoc.7"), "1|5000");
    EXPECT_EQ(quick::doc_mark(b, 7)->discount, 5000);
    EXPECT_TRUE(quick::doc_mark(b, 7)->walkin);
    EXPECT_FALSE(quick::doc_mark(b, 8).has_value());

    quick::set_doc_pay_list(b, 7, {31, 32});
    EXPECT_EQ(stored("qpay.7"), "31,32");
    EXPECT_EQ(quick::doc_pay_list(b, 7), std::vector<int64_t>({31, 32}));
    // An empty list clears the value but keeps the key, so the result is "" and not "(none)".
    quick::set_doc_pay_list(b, 7, {});
    EXPECT_EQ(stored(quick::doc_pay_key(7)), "");

    // The reference is the last field and contains the separator itself. Reading must take the
    // rest of the text as one field, or "DO|44" would come back as "DO".
    quick::set_finance_terms(b, 7, quick::FinanceTerms{12, 500000, 6, 100000, 2500, "DO|44"});
    EXPECT_EQ(stored("qfs.7"), "12|500000|6|100000|2500|DO|44");
    EXPECT_EQ(quick::finance_terms(b, 7)->ref, "DO|44");
    EXPECT_EQ(quick::finance_terms(b, 7)->months, 6);
    quick::set_finance_terms(b, 7, std::nullopt);
    EXPECT_FALSE(quick::finance_terms(b, 7).has_value());

    b.meta_set("qpm.7", "UPI|TX9|1");
    EXPECT_TRUE(quick::doc_pay_mark(b, 7)->paid_at_once);
    EXPECT_EQ(quick::doc_pay_mark(b, 7)->mode, "UPI");
    EXPECT_EQ(quick::doc_pay_mark(b, 7)->ref, "TX9");

    quick::set_doc_salesman(b, 7, 0);
    EXPECT_EQ(stored("qsm.7"), "");
    quick::set_doc_salesman(b, 7, 41);
    EXPECT_EQ(quick::doc_salesman(b, 7), 41);
}

TEST_F(QuickExtras, SeriesAndReferrers)
{
    // Names are trimmed and compared with case, so " A " repeats "A" while "a" is new. Blank names
    // and "Default" in any case are not added.
    for (const char* s : {"A", "a", " A ", "Default", "DEFAULT", " "}) quick::add_doc_series(b, quick::Kind::Sale, s);
    EXPECT_EQ(stored("qseries.sale"), "A,a");
    EXPECT_EQ(quick::doc_series(b, quick::Kind::Sale), std::vector<std::string>({"A", "a"}));
    EXPECT_TRUE(quick::doc_series(b, quick::Kind::Purchase).empty());
    quick::add_referrer(b, "Mohan");
    quick::add_referrer(b, "Mohan");
    quick::add_referrer(b, "Sita");
    // Referrers are separated by line breaks, unlike the comma list of series, so a comma in a
    // name would not split it.
    EXPECT_EQ(stored("qreflist"), "Mohan\nSita");
}

TEST_F(QuickExtras, MoneyAndExpense)
{
    quick::set_money_mark(b, 9, {"in", "invoice", 250, "UPI / Merchant QR", " R1 "});
    EXPECT_EQ(stored("qmoney.9"), "in|invoice|250|UPI / Merchant QR|R1");
    std::string kind;
    EXPECT_TRUE(quick::money_kind(b, 9, &kind));
    EXPECT_EQ(kind, "in");
    // A value with just two fields is still readable; the missing ones come back blank.
    b.meta_set("qmoney.10", "out|advance");
    EXPECT_EQ(quick::money_mark(b, 10)->mode, "");

    quick::set_expense_mark(b, 11, quick::ExpenseMark{true, 12.5, false, 0, 10000, 3});
    // The rate is written in its shortest form, 12.5 or 18, without padding zeros, unlike the
    // prices further down.
    EXPECT_EQ(stored("qexp.11"), "1|12.5|0|0|10000|3");
    quick::set_expense_mark(b, 12, quick::ExpenseMark{false, 18, true, 44, 500, 0});
    EXPECT_EQ(stored("qexp.12"), "0|18|1|44|500|0");
    bool asset = false;
    EXPECT_TRUE(quick::is_expense(b, 11, &asset));
    EXPECT_TRUE(asset);
    EXPECT_EQ(quick::expense_mark(b, 11)->rate, 12.5);
    quick::set_expense_mark(b, 11, std::nullopt);
    // Set to true beforehand so that a function which wrote false on failure would be noticed.
    asset = true;
    EXPECT_FALSE(quick::is_expense(b, 11, &asset));
    EXPECT_TRUE(asset) << "left untouched";
}

// One read gives every set value of a prefix by id; other prefixes, cleared values and
// keys whose tail is not an id as written are left out.
TEST_F(QuickExtras, MarksOfAPrefixInOneRead)
{
    // "007" is left out because id 7 would be written "7"; accepting it could give one id two
    // values. Minus three does count, "qby.12" is cleared, and "qby" lacks the dot of the prefix.
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"qby.5", "7"}, {"qby.12", ""}, {"qby.x", "1"}, {"qby.007", "3"}, {"qbz.1", "9"},
             {"qby.-3", "4"}, {"qby", "2"}, {"qby.9", "out|x"}, {"qbx.2", "6"}})
        b.meta_set(key, value);
    const std::map<int64_t, std::string> want = {{-3, "4"}, {5, "7"}, {9, "out|x"}};
    EXPECT_EQ(quick::marks_by_id(b, "qby."), want);
    EXPECT_TRUE(quick::marks_by_id(b, "qnone.").empty());
    // An empty prefix matches nothing, where a plain text match would return the whole store.
    EXPECT_TRUE(quick::marks_by_id(b, "").empty());
}

TEST_F(QuickExtras, PricesWithoutTheLocale)
{
    // A locale with a decimal comma must not reach the stored text.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The text `setlocale` returns may be overwritten by the next call, so it is copied before the
    // locale changes.
    const std::string keep = old ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const int64_t item = co.item("Pen");
    quick::set_sale_price(b, item, 120.5);
    quick::set_purchase_price(b, item, 0);
    // The locale belongs to the whole process, so it is restored before the checks and does not
    // reach later tests.
    std::setlocale(LC_NUMERIC, keep.c_str());
    EXPECT_EQ(stored("qsp." + std::to_string(item)), "120.500000");
    EXPECT_EQ(stored("qpp." + std::to_string(item)), "0.000000");
    EXPECT_EQ(quick::sale_price(b, item), 120.5);
    // A stored price of 0 counts as not set, and the item's standard rate is used instead.
    EXPECT_EQ(quick::purchase_price(b, item), b.item_by_id(item)->std_rate);
}

TEST_F(QuickExtras, FlagsAndSections)
{
    quick::set_employee(b, 5, true);
    EXPECT_TRUE(quick::is_employee(b, 5));
    quick::set_employee(b, 5, false);
    EXPECT_EQ(stored("qemp.5"), "");
    quick::set_finance_party(b, 5, false);
    // Switching this flag off stores an explicit "0", while the employee flag above is cleared to
    // an empty string.
    EXPECT_EQ(stored("qfin.5"), "0");
    quick::set_upi_mark(b, 6, {true, " x@upi ", ""});
    // The address is trimmed, and the empty merchant keeps its separator so that the fields hold
    // their places.
    EXPECT_EQ(stored("qbank.6"), "1|x@upi|");
    b.meta_set("qbank.8", "1|y@upi");
    EXPECT_EQ(quick::upi_mark(b, 8).upi, "y@upi");
    EXPECT_EQ(quick::upi_mark(b, 8).merchant, "");
    EXPECT_FALSE(quick::tracks_serials(b, 0));
    EXPECT_TRUE(quick::section_on(b, "service"));
    // A section is on while nothing is stored, so the first toggle turns it off and the second
    // stores "Yes" outright.
    quick::toggle_section(b, "service");
    quick::toggle_section(b, "service");
    EXPECT_EQ(stored("qsec.service"), "Yes");
    // Empty text is one empty field, not none, and trailing separators count: "a||" gives three.
    EXPECT_EQ(quick::split_fields(""), std::vector<std::string>({""}));
    EXPECT_EQ(quick::split_fields("a||"), std::vector<std::string>({"a", "", ""}));
}

}
