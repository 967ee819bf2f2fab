// GSTR-1 as the JSON document the GST portal takes for upload (format "GST3.2.1"):
// compact, members in the portal's order, a table without records left out except
// "nil" and "hsn". Only formats: which records exist and their order is gstr1_compute's.
#pragma once
#include "gst/gstr1.h"

#include <string>
#include <vector>

class Books;

// Why the portal would refuse the return, "" when it would not: invoice or note numbers
// it does not take (all of them named), else supplies within the State with IGST posted
// (all of them named), else the first other refusal of a voucher in the corrections list's
// words (gstr1_refusals: "Voucher No. 7 of 5-Apr-26: the place of supply "X" has no GST
// state code (...)"). The JSON and the workbook are refused for it.
std::string gstr1_portal_refusal(const Gstr1Data& data);

// The whole document. Every string is escaped. Raises gstr1_portal_refusal's text when
// there is one.
std::string gstr1_json(const Books& books, const Gstr1Data& data);
// The "itms" array of one invoice or note; "[]" without items.
std::string gstr1_items_json(const Gstr1Invoice& invoice);
// One HSN array, numbered from 1; "[]" for an empty list.
std::string gstr1_hsn_json(const std::vector<Gstr1HsnRow>& rows);
