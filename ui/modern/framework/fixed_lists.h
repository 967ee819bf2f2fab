// The fixed choice lists of the Modern forms. Their row texts are stored as
// field values and compared word for word when they are read back, so a row's
// text is part of its field's data: change none of them. Every row has record
// id 0 and no search words; each call builds the rows afresh.
#pragma once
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
ChoiceList item_type_choices();
ChoiceList pay_account_flag_choices();
ChoiceList party_kind_choices();
ChoiceList opening_side_choices();
ChoiceList settlement_choices();

}
