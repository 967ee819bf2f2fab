// The fixed choice lists of the Modern forms. Their row texts are stored as
// field values and compared word for word when they are read back, so a row's
// text is part of its field's data: change none of them. Every row has record
// id 0 and no search words; each call builds the rows afresh.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "ui/modern/framework/field.h"

namespace mui {

ChoiceList period_choices();
ChoiceList job_kind_choices();
ChoiceList itc_choices();
ChoiceList expense_rate_choices();
ChoiceList voucher_kind_choices();
ChoiceList yes_no_choices();
ChoiceList no_yes_choices();
// "Fixed Assets" alone for an asset head, else the two expense groups.
ChoiceList head_group_choices(bool asset);
ChoiceList tracking_choices();
// The GST rates of the law, lowest first, each "<rate> %" written as the
// invoice writes it (0.125 %, 7.5 %).
ChoiceList item_gst_choices();
// Whether `per_cent` is one of those rates (to four decimals).
bool gst_rate_of_law(double per_cent);
// A GST rate typed without picking it ("0.125", "12%") into a field whose rate is
// `kept` (as "18 %"): the rate when `allowed` has it; else nothing, and `refusal`
// holds the words to show ("No GST rate of 7 % - the rate stays 18 %").
std::optional<double> typed_gst_rate(const std::string& typed, const std::string& kept,
                                     const std::function<bool(double)>& allowed, std::string& refusal);
ChoiceList item_type_choices();
ChoiceList pay_account_flag_choices();
ChoiceList party_kind_choices();
ChoiceList opening_side_choices();
ChoiceList settlement_choices();

}
