// GSTR-1 as a workbook in the GST offline tool's layout: "Help Instruction" first, then
// the tool's 21 sheets in its order, names and column heads. Each data sheet has its
// table name in row 1, the summary heads and values in rows 2 and 3, the column heads in
// row 4 (the four frozen) and one row per entry after them.
#pragma once
#include "gst/gstr1.h"
#include "util/xlsx_writer.h"

#include <string>
#include <utility>
#include <vector>

class Books;

// The bytes of the .xlsx file. Raises gstr1_portal_refusal's text when there is one, and
// "The file is too large for one workbook" when the sheets would not fit one ZIP archive.
std::string gstr1_workbook(const Books& books, const Gstr1Data& data);

// The label of a unit quantity code in the tool's UQC column ("KGS" gives
// "KGS-KILOGRAMS"); a code not known, compared exactly, is given back unchanged.
std::string uqc_label(const std::string& uqc);

// The parts the workbook is built with.
size_t gstr1_new_sheet(std::vector<XlSheet>& sheets, const std::string& name, const std::string& table,
                       const std::vector<std::string>& heads);
void gstr1_set_summary(std::vector<XlSheet>& sheets, size_t sheet,
                       const std::vector<std::pair<size_t, std::string>>& heads,
                       const std::vector<std::pair<size_t, XlCell>>& values);
void gstr1_hsn_sheet(std::vector<XlSheet>& sheets, const std::string& name, const std::vector<Gstr1HsnRow>& rows);
