// The offline tool's workbook. Sheet index (in order): Help Instruction; b2b,sez,de; b2ba;
// b2cl; b2cla; b2cs; b2csa; cdnr; cdnra; cdnur; cdnura; exp; expa; at; ata; atadj; atadja;
// exemp; hsn(b2b); hsn(b2c); docs; eco. The amendment, export and advance sheets carry
// their heads only: the books hold none of those supplies.
#include "gst/gstr1_workbook.h"

#include "core/books.h"
#include "gst/gstr1_json.h"
#include "util/dates.h"
#include "util/file_text.h"

#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>

namespace {

// Codes, names and dates go through here: the digits stay as given and the numeric flag is left at
// its default, so an HSN code or a document number is not written as an amount.
XlCell text(std::string s) { return {.text = std::move(s)}; }
// Rates and quantities pass through here as well as rupee amounts, so they all get the format of
// format_2dp. The decimal point in the text matters later: gstr1_set_summary tells an amount from
// a count by it.
XlCell number(double v) { return {.text = format_2dp(v), .numeric = true}; }
// The text has no decimal point, which is what gstr1_set_summary looks for when it picks the
// whole-number style. Use this for counts and number() for amounts, even when the figure is zero.
XlCell count(long long n) { return {.text = std::to_string(n), .numeric = true}; }

// Takes a date packed as yyyymmdd and splits it by division: 20240405 gives day 20240405 % 100 =
// 5, month 202404 % 100 = 4 and year 2024, written as "05-", the month's abbreviation and "-2024".
// The abbreviation is put into a std::string because %s needs terminated text; that temporary
// lives until snprintf has returned.
std::string sheet_date(int32_t d)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d-%s-%04d", d % 100, std::string(month_abbr(d / 100 % 100)).c_str(), d / 10000);
    return buf;
}

const char* yes_no(bool b) { return b ? "Y" : "N"; }

// Built by hand and not with gstr1_new_sheet, since it has one wide column and no table name,
// summary or column heads.
XlSheet help_sheet(const Books& books, const Gstr1Data& d)
{
    XlSheet sh;
    sh.name = "Help Instruction";
    sh.col_widths = {110};
    // One style for each row below, in the same order, seven for seven. A row added or moved in
    // the list needs the same change here, or the styles after it land on the wrong rows.
    sh.row_styles = {7, 8, 8, 2, 8, 8, 8};
    // Keyed by row index from 0: 0 is the title, and 4 to 6 are the three long paragraphs, which
    // need more height. These keys also shift when a row is inserted; the empty third row counts
    // as index 2.
    sh.row_heights = {{0, 28}, {4, 32}, {5, 32}, {6, 32}};
    sh.rows = {
        {text("GSTR-1  -  " + books.info.name)},
        {text("GSTIN " + books.info.gstin + "    Period " + fmt_date(d.from) + " to " + fmt_date(d.to))},
        {},
        {text("Help Instructions")},
        {text("Made by Tamso ERP. The sheets are in the order, names and columns of the GST offline tool: import "
              "this file in the tool to make the JSON, or upload the JSON made by Tamso ERP.")},
        {text("Row 1 of every sheet names its table, rows 2-3 give its summary (counts and totals), row 4 the column "
              "heads; the entries start from row 5.")},
        {text("Sales through an e-commerce operator (its GSTIN on the sales ledger) show the operator's GSTIN in "
              "B2B / B2CS and are summed in table 14 (sheet 'eco').")},
    };
    return sh;
}

// Totals for the summary rows of an invoice or note sheet. The GSTINs are kept as a set so that a
// recipient with several invoices counts once.
struct Sums {
    double value = 0, taxable = 0, cess = 0;
    std::set<std::string> gstins;
    size_t count = 0;
};

// The invoice value is added once per invoice, the taxable value and cess once per item. An
// invoice of 118 with items of 60 and 40 adds 118 to value and 100 to taxable. One without items
// still counts and adds its value, though it yields no row in the sheet. An empty list gives
// zeros. A blank GSTIN would count as one recipient, so only the sheets of registered parties read
// the set.
Sums sums_of(const std::vector<Gstr1Invoice>& list)
{
    Sums s;
    for (const Gstr1Invoice& inv : list) {
        s.value += inv.value;
        s.gstins.insert(inv.gstin);
        for (const Gstr1Item& it : inv.items) {
            s.taxable += it.taxable;
            s.cess += it.cess;
        }
    }
    s.count = list.size();
    return s;
}

// Appends below whatever the sheet holds, so entries come out in the order of the caller's loop,
// after the four head rows. The index must come from gstr1_new_sheet, as it is not checked, and
// the cells must follow the order of that sheet's column heads.
void add_row(std::vector<XlSheet>& sheets, size_t at, std::vector<XlCell> cells)
{
    sheets[at].rows.push_back(std::move(cells));
}

// Drops the index that gstr1_new_sheet returns, because nothing more is written to the sheet: its
// summary rows 2 and 3 stay empty.
void heads_only(std::vector<XlSheet>& sheets, const std::string& name, const std::string& table,
                const std::vector<std::string>& heads)
{
    gstr1_new_sheet(sheets, name, table, heads);
}

}

// The table is built once, on the first call, and shared by later ones. The lookup is
// case-sensitive: "KGS" finds its label while "kgs" comes back as "kgs", so an unlisted unit still
// appears in the sheet instead of failing.
std::string uqc_label(const std::string& uqc)
{
    static const std::map<std::string, std::string> labels = {
        {"BAG", "BAG-BAGS"},         {"BAL", "BAL-BALE"},          {"BDL", "BDL-BUNDLES"},
        {"BKL", "BKL-BUCKLES"},      {"BOU", "BOU-BILLION OF UNITS"}, {"BOX", "BOX-BOX"},
        {"BTL", "BTL-BOTTLES"},      {"BUN", "BUN-BUNCHES"},       {"CAN", "CAN-CANS"},
        {"CBM", "CBM-CUBIC METERS"}, {"CCM", "CCM-CUBIC CENTIMETERS"}, {"CMS", "CMS-CENTIMETERS"},
        {"CTN", "CTN-CARTONS"},      {"DOZ", "DOZ-DOZENS"},        {"DRM", "DRM-DRUMS"},
        {"GGK", "GGK-GREAT GROSS"},  {"GMS", "GMS-GRAMMES"},       {"GRS", "GRS-GROSS"},
        {"GYD", "GYD-GROSS YARDS"},  {"KGS", "KGS-KILOGRAMS"},     {"KLR", "KLR-KILOLITRE"},
        {"KME", "KME-KILOMETRE"},    {"LTR", "LTR-LITRES"},        {"MLT", "MLT-MILILITRE"},
        {"MTR", "MTR-METERS"},       {"MTS", "MTS-METRIC TON"},    {"NOS", "NOS-NUMBERS"},
        {"OTH", "OTH-OTHERS"},       {"PAC", "PAC-PACKS"},         {"PCS", "PCS-PIECES"},
        {"PRS", "PRS-PAIRS"},        {"QTL", "QTL-QUINTAL"},       {"ROL", "ROL-ROLLS"},
        {"SET", "SET-SETS"},         {"SQF", "SQF-SQUARE FEET"},   {"SQM", "SQM-SQUARE METERS"},
        {"SQY", "SQY-SQUARE YARDS"}, {"TBS", "TBS-TABLETS"},       {"TGM", "TGM-TEN GROSS"},
        {"THD", "THD-THOUSANDS"},    {"TON", "TON-TONNES"},        {"TUB", "TUB-TUBES"},
        {"UGS", "UGS-US GALLONS"},   {"UNT", "UNT-UNITS"},         {"YDS", "YDS-YARDS"},
        {"NA", "NA"},
    };
    auto it = labels.find(uqc);
    return it == labels.end() ? uqc : it->second;
}

// Returns an index and not a reference, because adding the next sheet may move the vector's
// elements. The index stays good as long as sheets are only appended.
size_t gstr1_new_sheet(std::vector<XlSheet>& sheets, const std::string& name, const std::string& table,
                       const std::vector<std::string>& heads)
{
    XlSheet sh;
    sh.name = name;
    std::vector<XlCell> head_row;
    for (const std::string& h : heads) head_row.push_back(text(h));
    // The two empty rows hold the places of the summary heads and values, so that the column heads
    // sit at index 3 and the first entry lands at index 4. gstr1_set_summary relies on these
    // positions.
    sh.rows = {{text(table)}, {}, {}, std::move(head_row)};
    sh.row_styles = {1, 2, 3, 4};
    sh.frozen_rows = 4;
    // Index 3 is row 4, the column heads, made taller than the rest.
    sh.row_heights[3] = 32;
    sheets.push_back(std::move(sh));
    return sheets.size() - 1;
}

// Works only on a sheet laid out by gstr1_new_sheet, as it takes the width from the heads at index
// 3. It touches rows 2 and 3 alone, so it may be called before or after the entries are added.
// Columns count from 0, and a head and its value meet only if both lists give the same column.
void gstr1_set_summary(std::vector<XlSheet>& sheets, size_t sheet,
                       const std::vector<std::pair<size_t, std::string>>& heads,
                       const std::vector<std::pair<size_t, XlCell>>& values)
{
    XlSheet& sh = sheets[sheet];
    const size_t n = sh.rows[3].size();
    // Both rows are widened to the number of column heads first, so that the cells can be set by
    // index; the columns not named stay blank.
    sh.rows[1].resize(n);
    sh.rows[2].resize(n);
    for (const auto& [col, head] : heads)
        if (col < n) sh.rows[1][col] = text(head);
    // A column beyond the heads is skipped without an error: on a sheet of 4 columns, 3 is the
    // last that shows, and a value given for 4 would be lost.
    for (const auto& [col, cell] : values) {
        if (col >= n) continue;
        XlCell& c = sh.rows[2][col];
        // The cell is copied so that its style can be changed here while the caller's list stays
        // as it was. A count such as "12" gets style 10; an amount with a decimal point keeps the
        // style it came with.
        c = cell;
        // Whole numbers show without decimals.
        if (c.numeric && c.text.find('.') == std::string::npos) c.style = 10;
    }
}

// Serves both HSN sheets, which differ only in name and rows. The description column is left
// blank, and the unit goes through uqc_label, so an unlisted code shows as it is.
void gstr1_hsn_sheet(std::vector<XlSheet>& sheets, const std::string& name, const std::vector<Gstr1HsnRow>& rows)
{
    const size_t at = gstr1_new_sheet(sheets, name, "Summary For HSN(12)",
                                      {"HSN", "Description", "UQC", "Total Quantity", "Total Value", "Rate",
                                       "Taxable Value", "Integrated Tax Amount", "Central Tax Amount",
                                       "State/UT Tax Amount", "Cess Amount"});
    for (const Gstr1HsnRow& h : rows) {
        add_row(sheets, at,
                {text(h.hsn), text(""), text(uqc_label(h.uqc)), number(h.qty), number(h.value), number(h.rate),
                 number(h.taxable), number(h.igst), number(h.cgst), number(h.sgst), number(h.cess)});
    }
    // Of the total row only the value, the taxable value and the taxes are shown; no total is
    // given for the quantity or the rate. The "No. of HSN" figure is the number of rows, so a code
    // that takes two rows counts twice.
    const Gstr1HsnRow t = gstr1_hsn_total(rows);
    gstr1_set_summary(sheets, at,
                      {{0, "No. of HSN"}, {4, "Total Value"}, {6, "Total Taxable Value"}, {7, "Total Integrated Tax"},
                       {8, "Total Central Tax"}, {9, "Total State/UT Tax"}, {10, "Total Cess"}},
                      {{0, count(static_cast<long long>(rows.size()))}, {4, number(t.value)}, {6, number(t.taxable)},
                       {7, number(t.igst)}, {8, number(t.cgst)}, {9, number(t.sgst)}, {10, number(t.cess)}});
}

// Sheets appear in the workbook in the order they are pushed, so the order of the blocks and
// heads_only calls below is the order of the tool's sheets, and moving one moves its sheet. The
// refusal is checked before anything is built, so a refused return throws and yields no bytes.
// Each block keeps its own sheet index in scope, so one table's rows cannot go to another's sheet
// by a leftover index.
std::string gstr1_workbook(const Books& books, const Gstr1Data& d)
{
    // The offline tool refuses what the portal refuses.
    if (const std::string why = gstr1_portal_refusal(d); !why.empty()) throw std::runtime_error(why);
    std::vector<XlSheet> sheets;
    // Must be the first push, as the help sheet comes before the tables.
    sheets.push_back(help_sheet(books, d));

    {
        const size_t at = gstr1_new_sheet(sheets, "b2b,sez,de", "Summary For B2B(4)",
                                          {"GSTIN/UIN of Recipient", "Receiver Name", "Invoice Number", "Invoice date",
                                           "Invoice Value", "Place Of Supply", "Reverse Charge", "Applicable % of Tax Rate",
                                           "Invoice Type", "E-Commerce GSTIN", "Rate", "Taxable Value", "Cess Amount"});
        // Taken from the invoices and not from the sheet's rows, since the rows repeat the invoice
        // value.
        const Sums s = sums_of(d.b2b);
        // The numbers are columns of the head list above, from 0: 4 is "Invoice Value", 11
        // "Taxable Value" and 12 "Cess Amount". Inserting a column means renumbering both lists
        // here and the cells of each entry.
        gstr1_set_summary(sheets, at,
                          {{0, "No. of Recipients"}, {2, "No. of Invoices"}, {4, "Total Invoice Value"},
                           {11, "Total Taxable Value"}, {12, "Total Cess"}},
                          {{0, count(static_cast<long long>(s.gstins.size()))}, {2, count(static_cast<long long>(s.count))},
                           {4, number(s.value)}, {11, number(s.taxable)}, {12, number(s.cess)}});
        // One row per item, with the invoice's own fields repeated. An invoice with items at 5%
        // and 18% gives two rows with the same number, date and full invoice value, so adding up
        // that column would count the value twice.
        for (const Gstr1Invoice& inv : d.b2b)
            for (const Gstr1Item& it : inv.items)
                add_row(sheets, at,
                        {text(inv.gstin), text(inv.party), text(inv.number), text(sheet_date(inv.date)), number(inv.value),
                         text(inv.pos), text(yes_no(inv.reverse_charge)), text(""), text("Regular B2B"), text(inv.etin),
                         number(it.rate), number(it.taxable), number(it.cess)});
    }
    heads_only(sheets, "b2ba", "Summary For B2BA",
               {"GSTIN/UIN of Recipient", "Receiver Name", "Original Invoice Number", "Original Invoice date",
                "Revised Invoice Number", "Revised Invoice date", "Invoice Value", "Place Of Supply", "Reverse Charge",
                "Applicable % of Tax Rate", "Invoice Type", "E-Commerce GSTIN", "Rate", "Taxable Value", "Cess Amount"});
    {
        const size_t at = gstr1_new_sheet(sheets, "b2cl", "Summary For B2CL(5)",
                                          {"Invoice Number", "Invoice date", "Invoice Value", "Place Of Supply",
                                           "Applicable % of Tax Rate", "Rate", "Taxable Value", "Cess Amount",
                                           "E-Commerce GSTIN"});
        const Sums s = sums_of(d.b2cl);
        // There is no recipient count here, as the sheet has no GSTIN column; the count of
        // invoices stands in column 0 instead.
        gstr1_set_summary(sheets, at,
                          {{0, "No. of Invoices"}, {2, "Total Inv Value"}, {6, "Total Taxable Value"}, {7, "Total Cess"}},
                          {{0, count(static_cast<long long>(s.count))}, {2, number(s.value)}, {6, number(s.taxable)},
                           {7, number(s.cess)}});
        // The same one row per item as in B2B, but the operator's GSTIN comes last here and not
        // before the rate.
        for (const Gstr1Invoice& inv : d.b2cl)
            for (const Gstr1Item& it : inv.items)
                add_row(sheets, at,
                        {text(inv.number), text(sheet_date(inv.date)), number(inv.value), text(inv.pos), text(""),
                         number(it.rate), number(it.taxable), number(it.cess), text(inv.etin)});
    }
    heads_only(sheets, "b2cla", "Summary For B2CLA",
               {"Original Invoice Number", "Original Invoice date", "Original Place Of Supply", "Revised Invoice Number",
                "Revised Invoice date", "Invoice Value", "Applicable % of Tax Rate", "Rate", "Taxable Value",
                "Cess Amount", "E-Commerce GSTIN"});
    {
        const size_t at = gstr1_new_sheet(sheets, "b2cs", "Summary For B2CS(7)",
                                          {"Type", "Place Of Supply", "Applicable % of Tax Rate", "Rate", "Taxable Value",
                                           "Cess Amount", "E-Commerce GSTIN"});
        // These rows are not invoices and have no items, so sums_of does not fit; the totals are
        // gathered while the rows are written.
        double taxable = 0, cess = 0;
        for (const Gstr1B2csRow& r : d.b2cs) {
            taxable += r.taxable;
            cess += r.cess;
            add_row(sheets, at,
                    {text(r.type), text(r.pos), text(""), number(r.rate), number(r.taxable), number(r.cess), text(r.etin)});
        }
        // Has to come after the loop, because number() turns the totals into text at once. It
        // still fills rows 2 and 3, above the entries already added.
        gstr1_set_summary(sheets, at, {{4, "Total Taxable  Value"}, {5, "Total Cess"}},
                          {{4, number(taxable)}, {5, number(cess)}});
    }
    heads_only(sheets, "b2csa", "Summary For B2CSA",
               {"Financial Year", "Original Month", "Place Of Supply", "Type", "Applicable % of Tax Rate", "Rate",
                "Taxable Value", "Cess Amount", "E-Commerce GSTIN"});
    {
        const size_t at = gstr1_new_sheet(sheets, "cdnr", "Summary For CDNR(9B)",
                                          {"GSTIN/UIN of Recipient", "Receiver Name", "Note Number", "Note Date",
                                           "Note Type", "Place Of Supply", "Reverse Charge", "Note Supply Type",
                                           "Note Value", "Applicable % of Tax Rate", "Rate", "Taxable Value",
                                           "Cess Amount"});
        // Credit and debit notes are counted and summed together: sums_of adds the values as they
        // come and does not look at the note type, which the rows show in their own column.
        const Sums s = sums_of(d.cdnr);
        gstr1_set_summary(sheets, at,
                          {{0, "No. of Recipients"}, {2, "No. of Notes"}, {8, "Total Note Value"},
                           {11, "Total Taxable Value"}, {12, "Total Cess"}},
                          {{0, count(static_cast<long long>(s.gstins.size()))}, {2, count(static_cast<long long>(s.count))},
                           {8, number(s.value)}, {11, number(s.taxable)}, {12, number(s.cess)}});
        // The note value stands at column 8, after the supply type, unlike the invoice value at 4
        // in B2B. It is repeated on each item's row in the same way.
        for (const Gstr1Invoice& n : d.cdnr)
            for (const Gstr1Item& it : n.items)
                add_row(sheets, at,
                        {text(n.gstin), text(n.party), text(n.number), text(sheet_date(n.date)), text(n.note_type),
                         text(n.pos), text(yes_no(n.reverse_charge)), text("Regular B2B"), number(n.value), text(""),
                         number(it.rate), number(it.taxable), number(it.cess)});
    }
    heads_only(sheets, "cdnra", "Summary For CDNRA",
               {"GSTIN/UIN of Recipient", "Receiver Name", "Original Note Number", "Original Note Date",
                "Revised Note Number", "Revised Note Date", "Note Type", "Place Of Supply", "Reverse Charge",
                "Note Supply Type", "Note Value", "Applicable % of Tax Rate", "Rate", "Taxable Value", "Cess Amount"});
    {
        const size_t at = gstr1_new_sheet(sheets, "cdnur", "Summary For CDNUR(9B)",
                                          {"UR Type", "Note Number", "Note Date", "Note Type", "Place Of Supply",
                                           "Note Value", "Applicable % of Tax Rate", "Rate", "Taxable Value",
                                           "Cess Amount"});
        const Sums s = sums_of(d.cdnur);
        // The count goes to column 1, over the note numbers, because column 0 holds the UR type
        // here.
        gstr1_set_summary(sheets, at,
                          {{1, "No. of Notes/Vouchers"}, {5, "Total Note Value"}, {8, "Total Taxable Value"},
                           {9, "Total Cess"}},
                          {{1, count(static_cast<long long>(s.count))}, {5, number(s.value)}, {8, number(s.taxable)},
                           {9, number(s.cess)}});
        // Each row gets "B2CL" as its UR type, whatever the note: the value is fixed here and not
        // read from the data.
        for (const Gstr1Invoice& n : d.cdnur)
            for (const Gstr1Item& it : n.items)
                add_row(sheets, at,
                        {text("B2CL"), text(n.number), text(sheet_date(n.date)), text(n.note_type), text(n.pos),
                         number(n.value), text(""), number(it.rate), number(it.taxable), number(it.cess)});
    }
    heads_only(sheets, "cdnura", "Summary For CDNURA",
               {"UR Type", "Original Note Number", "Original Note Date", "Revised Note Number", "Revised Note Date",
                "Note Type", "Place Of Supply", "Note Value", "Applicable % of Tax Rate", "Rate", "Taxable Value",
                "Cess Amount"});
    {
        const size_t at = gstr1_new_sheet(sheets, "exp", "Summary For EXP(6)",
                                          {"Export Type", "Invoice Number", "Invoice date", "Invoice Value", "Port Code",
                                           "Shipping Bill Number", "Shipping Bill Date", "Rate", "Taxable Value",
                                           "Cess Amount"});
        // Unlike the sheets made by heads_only, this one has its summary filled, with zeros and no
        // entries. The two counts use count(0) and the amounts number(0), so that they get the
        // same look as in the other sheets.
        gstr1_set_summary(sheets, at,
                          {{1, "No. of Invoices"}, {3, "Total Invoice Value"}, {5, "No. of Shipping Bill"},
                           {8, "Total Taxable Value"}, {9, "Total Cess"}},
                          {{1, count(0)}, {3, number(0)}, {5, count(0)}, {8, number(0)}, {9, number(0)}});
    }
    heads_only(sheets, "expa", "Summary For EXPA",
               {"Export Type", "Original Invoice Number", "Original Invoice date", "Revised Invoice Number",
                "Revised Invoice date", "Invoice Value", "Port Code", "Shipping Bill Number", "Shipping Bill Date",
                "Rate", "Taxable Value", "Cess Amount"});
    heads_only(sheets, "at", "Summary For Advance Received (11B) ",
               {"Place Of Supply", "Applicable % of Tax Rate", "Rate", "Gross Advance Received", "Cess Amount"});
    heads_only(sheets, "ata", "Summary For Amended Tax Liability(Advance Received) ",
               {"Financial Year", "Original Month", "Original Place Of Supply", "Applicable % of Tax Rate", "Rate",
                "Gross Advance Received", "Cess Amount"});
    heads_only(sheets, "atadj", "Summary For Advance Adjusted (11B) ",
               {"Place Of Supply", "Applicable % of Tax Rate", "Rate", "Gross Advance Adjusted", "Cess Amount"});
    heads_only(sheets, "atadja", "Summary For Amendement Of Adjustment Advances",
               {"Financial Year", "Original Month", "Original Place Of Supply", "Applicable % of Tax Rate", "Rate",
                "Gross Advance Adjusted", "Cess Amount"});
    {
        const size_t at = gstr1_new_sheet(sheets, "exemp", "Summary For Nil rated, exempted and non GST outward supplies (8)",
                                          {"Description", "Nil Rated Supplies",
                                           "Exempted (other than nil rated/non GST supply )", "Non-GST supplies"});
        // The order is a contract with the data: index 0 is inter-State registered, 1 intra-State
        // registered, 2 inter-State unregistered and 3 intra-State unregistered. d.nil and
        // d.exempt must be filled in that order, or amounts appear under the wrong label.
        static const char* const kLabels[] = {
            "Inter-State supplies to registered persons", "Intra-State supplies to registered persons",
            "Inter-State supplies to unregistered persons", "Intra-State supplies to unregistered persons"};
        double nil = 0, exempt = 0;
        // All four rows are written, even those whose amounts are zero. The non-GST column is a
        // fixed 0 in each row and in the summary.
        for (size_t i = 0; i < 4; ++i) {
            nil += d.nil[i];
            exempt += d.exempt[i];
            add_row(sheets, at, {text(kLabels[i]), number(d.nil[i]), number(d.exempt[i]), number(0)});
        }
        gstr1_set_summary(sheets, at,
                          {{1, "Total Nil Rated Supplies"}, {2, "Total Exempted Supplies"}, {3, "Total Non-GST Supplies"}},
                          {{1, number(nil)}, {2, number(exempt)}, {3, number(0)}});
    }
    // Supplies to registered and to unregistered buyers go to separate sheets, each with its own
    // totals; no figure joins the two.
    gstr1_hsn_sheet(sheets, "hsn(b2b)", d.hsn_b2b);
    gstr1_hsn_sheet(sheets, "hsn(b2c)", d.hsn_b2c);
    {
        const size_t at = gstr1_new_sheet(sheets, "docs", "Summary of documents issued during the tax period (13)",
                                          {"Nature of Document", "Sr. No. From", "Sr. No. To", "Total Number", "Cancelled"});
        // Whole numbers, so that count() can print them without decimals.
        long long total = 0, cancelled = 0;
        // The cancelled documents are summed beside the total and not taken off it: a series of 50
        // with 3 cancelled adds 50 to one and 3 to the other.
        for (const Gstr1DocRow& r : d.docs) {
            total += r.total;
            cancelled += r.cancelled;
            add_row(sheets, at, {text(r.nature), text(r.from_no), text(r.to_no), count(r.total), count(r.cancelled)});
        }
        gstr1_set_summary(sheets, at, {{3, "Total Number"}, {4, "Total Cancelled"}},
                          {{3, count(total)}, {4, count(cancelled)}});
    }
    {
        const size_t at = gstr1_new_sheet(sheets, "eco", "Summary For Supplies through ECO-14",
                                          {"Nature of Supply", "GSTIN of E-Commerce Operator", "E-Commerce Operator Name",
                                           "Net value of supplies", "Integrated tax", "Central tax", "State/UT tax", "Cess"});
        // Each figure is summed on its own from the operators' rows, and the summary shows the net
        // value apart from the four taxes.
        double net = 0, igst = 0, cgst = 0, sgst = 0, cess = 0;
        // One row per entry of d.eco, and the number of entries is what the summary gives as the
        // number of operators. The nature of supply is the same fixed text in each row.
        for (const Gstr1EcoRow& e : d.eco) {
            net += e.net_value;
            igst += e.igst;
            cgst += e.cgst;
            sgst += e.sgst;
            cess += e.cess;
            add_row(sheets, at,
                    {text("Liable to collect tax u/s 52(TCS)"), text(e.etin), text(e.name), number(e.net_value),
                     number(e.igst), number(e.cgst), number(e.sgst), number(e.cess)});
        }
        gstr1_set_summary(sheets, at,
                          {{1, "No. of E-Commerce Operators"}, {3, "Total Net Value"}, {4, "Total Integrated Tax"},
                           {5, "Total Central Tax"}, {6, "Total State/UT Tax"}, {7, "Total Cess"}},
                          {{1, count(static_cast<long long>(d.eco.size()))}, {3, number(net)}, {4, number(igst)},
                           {5, number(cgst)}, {6, number(sgst)}, {7, number(cess)}});
    }
    // The sheets are all held in memory up to this point and packed in one go, so the caller gets
    // either the whole file or an exception, never a part of it.
    return xlsx_package(sheets);
}
