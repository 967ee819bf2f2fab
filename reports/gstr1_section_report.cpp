// The report "gstr1sec": one table of GSTR-1 in detail, chosen by the section word in the
// query's voucher-type field ("b2b", "cdnr", "hsnb2c" ...; anything else gives the
// documents issued). Invoice rows open their voucher.
#include "gst/gstr1.h"
#include "reports/builders.h"
#include "reports/drill.h"
#include "reports/gstr1_reports.h"

#include "util/dates.h"

namespace {

// Picks the columns of invoice_table. Registered serves "b2b" and Notes serves "cdnr", while
// Unregistered serves both "b2cl" and "cdnur", which have no GSTIN column.
enum class Layout { Registered, Notes, Unregistered };

// Writes one row per rate item, not per invoice. An invoice with items at 5% and 18% gives two
// rows with the same number, date and invoice value, each with its own taxable value and tax.
RSection invoice_table(const std::vector<Gstr1Invoice>& list, Layout layout)
{
    // Each case below sets headings, relative widths and one alignment letter per column. The
    // three lists must stay equally long (12, 13 and 8 columns), and the row cells and the total
    // further down must follow the same order.
    RSection s;
    switch (layout) {
    case Layout::Registered:
        s = RSection({"GSTIN/UIN", "Receiver Name", "Invoice No.", "Date", "Invoice Value", "Place Of Supply", "RCM",
                      "Rate", "Taxable Value", "IGST", "CGST", "SGST"},
                     {4, 4, 2, 2, 2, 3, 1, 1, 2, 2, 2, 2}, "llllrllrrrrr");
        break;
    case Layout::Notes:
        s = RSection({"GSTIN/UIN", "Receiver Name", "Note No.", "Date", "Type", "Place Of Supply", "RCM", "Note Value",
                      "Rate", "Taxable Value", "IGST", "CGST", "SGST"},
                     {4, 4, 2, 2, 1, 3, 1, 2, 1, 2, 2, 2, 2}, "lllllllrrrrrr");
        break;
    case Layout::Unregistered:
        // B2C (Large) covers inter-state sales, which bear IGST, so this layout has no CGST or
        // SGST column.
        s = RSection({"Invoice / Note No.", "Party", "Date", "Value", "Place Of Supply", "Rate", "Taxable Value", "IGST"},
                     {2, 4, 2, 2, 3, 1, 2, 2}, "lllrlrrr");
        break;
    }
    // Only amounts that belong to a single item are added up. The invoice value repeats on every
    // row of its invoice, so a sum over the rows would count it more than once.
    double taxable = 0, igst = 0, cgst = 0, sgst = 0;
    for (const Gstr1Invoice& inv : list)
        for (const Gstr1Item& it : inv.items) {
            taxable += it.taxable;
            igst += it.igst;
            cgst += it.cgst;
            sgst += it.sgst;
            const std::string rcm = inv.reverse_charge ? "Y" : "N";
            std::vector<std::string> cells;
            // The cells follow the headings chosen in the switch above. Notes puts the note type
            // after the date and moves the value behind the RCM flag, so the lists can't be shared
            // between layouts.
            if (layout == Layout::Registered)
                cells = {inv.gstin, inv.party, inv.number, fmt_date(inv.date), gst_amount_cell(inv.value), inv.pos, rcm,
                         gst_qty_cell(it.rate), gst_amount_cell(it.taxable), gst_amount_cell(it.igst),
                         gst_amount_cell(it.cgst), gst_amount_cell(it.sgst)};
            else if (layout == Layout::Notes)
                cells = {inv.gstin, inv.party, inv.number, fmt_date(inv.date), inv.note_type, inv.pos, rcm,
                         gst_amount_cell(inv.value), gst_qty_cell(it.rate), gst_amount_cell(it.taxable),
                         gst_amount_cell(it.igst), gst_amount_cell(it.cgst), gst_amount_cell(it.sgst)};
            else
                cells = {inv.number, inv.party, fmt_date(inv.date), gst_amount_cell(inv.value), inv.pos,
                         gst_qty_cell(it.rate), gst_amount_cell(it.taxable), gst_amount_cell(it.igst)};
            // Every row of an invoice carries the same voucher id, so Enter on any of its rate
            // rows opens the same voucher.
            s.rows.push_back(RRow(std::move(cells), 0, false, drill_key("voucher", inv.voucher_id)));
        }
    // Counts invoices, not rows: one invoice with two rates shows two rows but adds 1 here. An
    // invoice without items would be counted although it has no row.
    const std::string n = std::to_string(list.size());
    if (layout == Layout::Registered)
        s.set_total({"Total", n + " invoices", "", "", "", "", "", "", gst_amount_cell(taxable), gst_amount_cell(igst),
                     gst_amount_cell(cgst), gst_amount_cell(sgst)});
    else if (layout == Layout::Notes)
        s.set_total({"Total", n + " notes", "", "", "", "", "", "", "", gst_amount_cell(taxable), gst_amount_cell(igst),
                     gst_amount_cell(cgst), gst_amount_cell(sgst)});
    else
        s.set_total({"Total", n, "", "", "", "", gst_amount_cell(taxable), gst_amount_cell(igst)});
    return s;
}

// B2C (Others), with the cess owed on it.
RSection b2cs_table(const std::vector<Gstr1B2csRow>& list)
{
    // Unlike the invoice tables this one has a Cess column, which keeps it in step with the cess
    // shown on the summary's B2C (Others) line.
    RSection s({"Type", "Supply", "Place Of Supply", "Rate", "Taxable Value", "IGST", "CGST", "SGST", "Cess",
                "E-Commerce GSTIN"},
               {1, 1, 3, 1, 2, 2, 2, 2, 1, 3}, "lllrrrrrrl");
    double taxable = 0, igst = 0, cgst = 0, sgst = 0, cess = 0;
    for (const Gstr1B2csRow& r : list) {
        taxable += r.taxable;
        igst += r.igst;
        cgst += r.cgst;
        sgst += r.sgst;
        cess += r.cess;
        // These rows have no drill key, as a row stands for a type, place and rate and not for one
        // voucher.
        s.rows.push_back(RRow({r.type, r.supply_type, r.pos, gst_qty_cell(r.rate), gst_amount_cell(r.taxable),
                               gst_amount_cell(r.igst), gst_amount_cell(r.cgst), gst_amount_cell(r.sgst),
                               gst_amount_cell(r.cess), r.etin}));
    }
    // Blank cells stand under the text columns and the rate, since adding up rates would mean
    // nothing.
    s.set_total({"Total", "", "", "", gst_amount_cell(taxable), gst_amount_cell(igst), gst_amount_cell(cgst),
                 gst_amount_cell(sgst), gst_amount_cell(cess), ""});
    return s;
}

// Always yields four rows, even when all amounts are zero, so the "(nothing in this table)" line
// of gstr1_section_report does not arise for it.
RSection nil_table(const Gstr1Data& d)
{
    RSection s({"Description", "Nil Rated Supplies", "Exempted", "Non-GST supplies"}, {5, 2, 2, 2}, "lrrr");
    static const char* const kLabels[] = {
        "Inter-State supplies to registered persons", "Intra-State supplies to registered persons",
        "Inter-State supplies to unregistered persons", "Intra-State supplies to unregistered persons"};
    // The index ties label and amounts together: d.nil[1] and d.exempt[1] land on "Intra-State
    // supplies to registered persons". Reordering kLabels alone would put amounts under the wrong
    // description.
    for (size_t i = 0; i < 4; ++i)
        s.rows.push_back(RRow({kLabels[i], gst_amount_cell(d.nil[i]), gst_amount_cell(d.exempt[i]), ""}));
    return s;
}

// One row per entry of the list, all with the same nature of supply: operators that collect tax at
// source.
RSection eco_table(const std::vector<Gstr1EcoRow>& list)
{
    RSection s({"Nature of Supply", "GSTIN of E-Commerce Operator", "Operator", "Net Value of Supplies", "IGST", "CGST",
                "SGST", "Cess"},
               {4, 3, 3, 2, 2, 2, 2, 1}, "lllrrrrr");
    // No cess is summed; the Cess cell is blank in the rows and in the total alike.
    double net = 0, igst = 0, cgst = 0, sgst = 0;
    for (const Gstr1EcoRow& e : list) {
        net += e.net_value;
        igst += e.igst;
        cgst += e.cgst;
        sgst += e.sgst;
        s.rows.push_back(RRow({"Liable to collect tax u/s 52 (TCS)", e.etin, e.name, gst_amount_cell(e.net_value),
                               gst_amount_cell(e.igst), gst_amount_cell(e.cgst), gst_amount_cell(e.sgst), ""}));
    }
    s.set_total({"Total", "", "", gst_amount_cell(net), gst_amount_cell(igst), gst_amount_cell(cgst),
                 gst_amount_cell(sgst), ""});
    return s;
}

// Serves both the B2B and the B2C summary; the caller picks the list and the title.
RSection hsn_table(const std::vector<Gstr1HsnRow>& list)
{
    RSection s({"HSN", "Description", "UQC", "Total Quantity", "Total Value", "Rate", "Taxable Value", "IGST", "CGST",
                "SGST"},
               {2, 4, 2, 2, 2, 1, 2, 2, 2, 2}, "lllrrrrrrr");
    for (const Gstr1HsnRow& h : list) {
        // A missing code is spelt out so that the row stands out as one to correct.
        s.rows.push_back(RRow({h.hsn.empty() ? "(not given)" : h.hsn, h.description, h.uqc, gst_qty_cell(h.qty),
                               gst_amount_cell(h.value), gst_qty_cell(h.rate), gst_amount_cell(h.taxable),
                               gst_amount_cell(h.igst), gst_amount_cell(h.cgst), gst_amount_cell(h.sgst)}));
    }
    // The totals come from gstr1_hsn_total instead of a loop here. Quantity is left blank in the
    // total because the rows may be in different units, such as kilograms and pieces, which can't
    // be added.
    const Gstr1HsnRow t = gstr1_hsn_total(list);
    s.set_total({"Total", "", "", "", gst_amount_cell(t.value), "", gst_amount_cell(t.taxable),
                 gst_amount_cell(t.igst), gst_amount_cell(t.cgst), gst_amount_cell(t.sgst)});
    return s;
}

// Net issued is worked out here and not stored: a series of 50 numbers with 3 cancelled shows 47.
RSection docs_table(const std::vector<Gstr1DocRow>& list)
{
    RSection s({"Nature of Document", "Sr. No. From", "Sr. No. To", "Total Number", "Cancelled", "Net Issued"},
               {4, 2, 2, 1, 1, 1}, "lllrrr");
    for (const Gstr1DocRow& r : list)
        s.rows.push_back(RRow({r.nature, r.from_no, r.to_no, std::to_string(r.total), std::to_string(r.cancelled),
                               std::to_string(r.total - r.cancelled)}));
    return s;
}

}

RTable gstr1_section_report(Books& books, const RQuery& q)
{
    RTable out;
    // The whole return is worked out for the period, whichever table is asked for; the chain below
    // then shows one part of it.
    const Gstr1Data d = gstr1_compute(books, q.from, q.to);
    out.company = gstr1_company_line(books, q);
    // The word reaches this report in the voucher-type field. The words tested below must match
    // those gstr1_report puts after "gstr1sec~".
    const std::string& word = q.vtype;
    RSection s;
    if (word == "b2b") {
        out.title = "GSTR-1: B2B Invoices (4A, 4B, 6B, 6C)";
        s = invoice_table(d.b2b, Layout::Registered);
    } else if (word == "b2cl") {
        out.title = "GSTR-1: B2C (Large) Invoices (5)";
        s = invoice_table(d.b2cl, Layout::Unregistered);
    } else if (word == "cdnr") {
        out.title = "GSTR-1: Credit / Debit Notes - Registered (9B)";
        s = invoice_table(d.cdnr, Layout::Notes);
    } else if (word == "cdnur") {
        out.title = "GSTR-1: Credit / Debit Notes - Unregistered (9B)";
        s = invoice_table(d.cdnur, Layout::Unregistered);
    } else if (word == "b2cs") {
        out.title = "GSTR-1: B2C (Others) (7)";
        s = b2cs_table(d.b2cs);
    } else if (word == "exemp") {
        out.title = "GSTR-1: Nil rated, exempted and non-GST supplies (8)";
        s = nil_table(d);
    } else if (word == "eco") {
        out.title = "GSTR-1: Supplies through e-commerce operators (14)";
        s = eco_table(d.eco);
    } else if (word == "hsnb2b") {
        out.title = "GSTR-1: HSN-wise summary - B2B (12)";
        s = hsn_table(d.hsn_b2b);
    } else if (word == "hsnb2c") {
        out.title = "GSTR-1: HSN-wise summary - B2C (12)";
        s = hsn_table(d.hsn_b2c);
    } else {
        // The summary's word "docs" has no test of its own and arrives here, and so does an empty
        // or unknown word. A new table therefore needs its branch above this one.
        out.title = "GSTR-1: Documents issued (13)";
        s = docs_table(d.docs);
    }
    // An empty list still gets its headings, and a total where the table has one; this line tells
    // the reader that the table was worked out and held nothing.
    if (s.rows.empty()) s.rows.push_back(RRow({"(nothing in this table)"}));
    out.sections.push_back(std::move(s));
    return out;
}
