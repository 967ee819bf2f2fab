/*
 * Supplies the choice lists whose rows are fixed in code, and checks GST rates typed by hand. The
 * list functions build a fresh ChoiceList on each call and share no changing state. One table of
 * rates feeds both the item GST list and gst_rate_of_law(), so what is offered and what is
 * accepted agree. typed_gst_rate() turns text into a number and leaves the decision to the test
 * its caller passes in.
 */
#include "ui/modern/framework/fixed_lists.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "ui/modern/framework/shared.h"

namespace mui {

namespace {

using Row = std::pair<const char*, const char*>;

// The id stays 0 and there are no extra search words, so a picked row is known by its text alone.
// Rewording a row therefore changes the value the field holds.
ChoiceList rows(std::initializer_list<Row> list)
{
    ChoiceList out;
    out.reserve(list.size());
    for (const Row& r : list) out.push_back(Choice{r.first, r.second, 0, {}});
    return out;
}

}

ChoiceList period_choices()
{
    return rows({{"This Month", ""}, {"Last Month", ""}, {"This Quarter", ""}, {"This Financial Year", ""}, {"All", ""}});
}

ChoiceList job_kind_choices()
{
    return rows({{"Repair", ""},
                 {"Installation", ""},
                 {"Replacement", "a faulty item changed"},
                 {"Exchange", "old for new"},
                 {"Warranty", ""},
                 {"AMC visit", ""},
                 {"Demo", ""}});
}

ChoiceList itc_choices()
{
    return rows({{"Yes", "the GST comes back in GSTR-3B"}, {"No", "the GST is part of the cost"}});
}

ChoiceList expense_rate_choices()
{
    // Bare numbers without a percent sign, unlike the rows of item_gst_choices().
    return rows({{"0", ""}, {"5", ""}, {"12", ""}, {"18", ""}, {"28", ""}, {"3", ""}, {"0.25", ""}});
}

ChoiceList voucher_kind_choices()
{
    return rows({{"Sale Invoice", ""},
                 {"Purchase Bill", ""},
                 {"Sale Return", ""},
                 {"Purchase Return", ""},
                 {"Payment-In", ""},
                 {"Payment-Out", ""}});
}

ChoiceList yes_no_choices() { return rows({{"Yes", ""}, {"No", ""}}); }

// The same answers as yes_no_choices() with "No" as the first row.
ChoiceList no_yes_choices() { return rows({{"No", ""}, {"Yes", ""}}); }

ChoiceList head_group_choices(bool asset)
{
    if (asset) return rows({{"Fixed Assets", ""}});
    return rows({{"Indirect Expenses", "office, rent, salary ..."}, {"Direct Expenses", "freight, wages on goods ..."}});
}

ChoiceList tracking_choices()
{
    return rows({{"No", ""},
                 {"Batch", "one batch / lot no. a line"},
                 {"Serial no. (each piece)", "IMEI / serial: one for every piece"}});
}

namespace {

// Nil, the fine rates of precious stones and metals, the rates of a few services
// and the slabs.
constexpr double kGstRates[] = {0, 0.1, 0.125, 0.25, 1, 1.5, 3, 5, 6, 7.5, 12, 18, 28, 40};

}

ChoiceList item_gst_choices()
{
    ChoiceList out;
    // typed_gst_rate() drops the blank and the percent sign, so a row such as "18 %" reads back as
    // 18.
    for (const double r : kGstRates) out.push_back(Choice{rate_field_text(r) + " %", "", 0, {}});
    return out;
}

bool gst_rate_of_law(double per_cent)
{
    // Compared as whole ten-thousandths, so tiny rounding differences in a double do not matter:
    // 0.125 becomes 1250 on both sides, while 17 finds no match.
    for (const double r : kGstRates)
        if (std::llround(r * 10000) == std::llround(per_cent * 10000)) return true;
    return false;
}

// Returns the rate with refusal emptied, or nothing with the words to show. 0 is a valid rate, so
// callers must test the optional itself and not its value.
std::optional<double> typed_gst_rate(const std::string& typed, const std::string& kept,
                                     const std::function<bool(double)>& allowed, std::string& refusal)
{
    std::string digits;
    for (const char c : typed)
        if (c != '%' && c != ' ') digits += c;
    double rate = 0;
    // from_chars ignores the locale and stops at the first character that does not fit. Checking
    // that it reached the end refuses "18x" and "2,5", which would otherwise pass as 18 and 2.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), rate);
    const bool number = !digits.empty() && ec == std::errc() && end == digits.data() + digits.size();
    refusal.clear();
    if (number && allowed(rate)) return rate;
    // The sign is added only to a plain number: "17" is shown as "17 %", while "17 %" and "abc"
    // appear as typed.
    refusal = "No GST rate of " + typed + (number && digits == typed ? " %" : "") + " - the rate stays " + kept;
    return std::nullopt;
}

ChoiceList item_type_choices() { return rows({{"Product", ""}, {"Service", "repair, labour, installation ..."}}); }

ChoiceList pay_account_flag_choices()
{
    return rows({{"No", ""}, {"Yes", "money is paid / received through it (as a bank)"}});
}

ChoiceList party_kind_choices()
{
    return rows({{"Normal (customer / supplier)", ""},
                 {"Finance company", "pays part of a bill for the customer"},
                 {"Employee / Salesman", "staff: salesman on bills"}});
}

ChoiceList opening_side_choices() { return rows({{"To Receive (customer)", ""}, {"To Pay (supplier)", ""}}); }

ChoiceList settlement_choices()
{
    return rows({{"Against invoices", "pick the bills it pays"},
                 {"Advance", "kept apart until set against a bill"},
                 {"On account", "clears the oldest bills"}});
}

}
