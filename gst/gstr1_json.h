// GSTR-1 as the JSON document the GST portal takes for upload (format "GST3.2.1"):
// compact, members in the portal's order, a table without records left out except
// "nil" and "hsn". Only formats: which records exist and their order is gstr1_compute's.
#pragma once
#include "gst/gstr1.h"

#include <string>
#include <vector>

class Books;

// The whole document. Every string is escaped. A place of supply without a GST state
// code would be refused by the portal, so it refuses the export instead, naming the
// voucher: raises "Voucher No. 7 of 5-Apr-26: the place of supply "X" has no GST state
// code (...)".
std::string gstr1_json(const Books& books, const Gstr1Data& data);
// The "itms" array of one invoice or note; "[]" without items.
std::string gstr1_items_json(const Gstr1Invoice& invoice);
// One HSN array, numbered from 1; "[]" for an empty list.
std::string gstr1_hsn_json(const std::vector<Gstr1HsnRow>& rows);
