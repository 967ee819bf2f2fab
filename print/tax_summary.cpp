// The invoice's HSN/SAC tax summary.
#include "print/tax_summary.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/books.h"
#include "print/company_block.h"
#include "print/item_table.h"
#include "print/print_settings.h"
#include "print/report_layout.h"
#include "util/money.h"

namespace {

bool is_gst_head(const std::string& head)
{
    return head == "CGST" || head == "SGST" || head == "SGST/UTGST" || head == "IGST";
}

int64_t duty(const InvoiceState& st, const char* head)
{
    auto it = st.duty_totals.find(head);
    return it == st.duty_totals.end() ? 0 : it->second;
}

// Duty heads other than the GST heads (cess), each printed on a line of its own.
std::vector<std::pair<std::string, int64_t>> other_duties(const InvoiceState& st)
{
    std::vector<std::pair<std::string, int64_t>> out;
    for (const auto& [head, amount] : st.duty_totals)
        if (!is_gst_head(head))
            out.emplace_back(head, amount);
    return out;
}

constexpr double kRow = 10.5;       // a row of the summary
constexpr double kWordsStep = 10;   // a line of the tax in words below its caption
constexpr const char* kWordsCaption = "Tax Amount (in words) :  ";

int64_t total_of(const InvoiceState& st)
{
    int64_t total = 0;
    for (const auto& [head, amount] : st.duty_totals)
        total += amount;
    return total;
}

// The tax in words: beside its caption when it fits there, else on lines of its own
// under the caption, wrapped to the width of the page.
struct WordsLines {
    bool beside = true;
    std::vector<std::string> lines;
};

WordsLines tax_words(InvoiceState& st)
{
    Page& p = st.page;
    WordsLines w;
    const std::string words = inr_words(total_of(st));
    const double room = st.xR - 4 - 34;
    if (p.text_width(words, true, 8.4) <= room - p.text_width(kWordsCaption, false, 7.6)) {
        w.lines.push_back(words);
        return w;
    }
    w.beside = false;
    w.lines = wrap_lines(p, words, room, true, 8.4);
    return w;
}

double words_height(const WordsLines& w) { return w.beside ? 18 : 18 + kWordsStep * double(w.lines.size()); }

int row_count(const InvoiceState& st)
{
    int n = 0;
    for (const auto& [code, t] : st.hsn_totals)
        if (t.taxable != 0)
            ++n;
    return n;
}

// The height below the rows: other duties, the totals row and the tax in words.
double tail_height(InvoiceState& st)
{
    double h = kRow * double(other_duties(st).size()) + 4 + 10 + 4;
    if (print_flag(st.books, "tax_words"))
        h += words_height(tax_words(st));
    return h;
}

}

bool tax_summary_shown(InvoiceState& st)
{
    return print_flag(st.books, "hsn_summary") && !st.duty_totals.empty() && !st.composition;
}

double invoice_reserve(InvoiceState& st)
{
    double reserve = 130;
    if (tax_summary_shown(st)) {
        const int n = row_count(st);
        reserve = (n + 1) * 11.5 + 180 + 10.0 * double(other_duties(st).size());
    }
    if (st.v.id != 0) {
        const std::string id = std::to_string(st.v.id);
        if (!st.books.meta_get("qfs." + id, "").empty())
            reserve += 46;
        if (!st.books.meta_get("qref." + id, "").empty())
            reserve += 16;
    }
    return reserve;
}

double tax_summary_height(InvoiceState& st)
{
    if (!tax_summary_shown(st))
        return 0;
    return 23 + kRow * double(row_count(st)) + tail_height(st);
}

double tax_summary_start_height(InvoiceState& st)
{
    if (!tax_summary_shown(st))
        return 0;
    return 23 + kRow * double(std::min(row_count(st), 3)) + 4;
}

void draw_tax_summary(InvoiceState& st, double& y, double after)
{
    Page& p = st.page;
    const double x0 = st.x0, xR = st.xR, CW = st.CW, H = p.height;
    const bool igst = st.duty_totals.count("IGST") != 0;
    std::vector<double> f = igst ? std::vector<double>{0, 0.40, 0.56, 0.66, 0.82}
                                 : std::vector<double>{0, 0.30, 0.45, 0.52, 0.65, 0.72, 0.85};
    std::vector<double> x;
    for (double v : f)
        x.push_back(x0 + v * CW);
    x.push_back(xR);
    const size_t last = x.size() - 2;  // the total tax column

    auto cell = [&](size_t i, double cy, const std::string& text, bool bold, char align) {
        draw_fitted_text(p, x[i] + 2, cy, x[i + 1] - x[i] - 4, text, bold, 7.6, align);
    };
    auto span = [&](size_t a, size_t b, double cy, const std::string& text) {
        draw_fitted_text(p, x[a], cy, x[b] - x[a], text, false, 7.6, 'c');
    };
    auto head = [&](double y0) {
        span(0, 1, y0 + 13, "HSN/SAC");
        span(1, 2, y0 + 9, "Taxable");
        span(1, 2, y0 + 18, "Value");
        if (igst) {
            span(2, 4, y0 + 9, "IGST");
            cell(2, y0 + 20, "Rate", false, 'c');
            cell(3, y0 + 20, "Amount", false, 'c');
        } else {
            span(2, 4, y0 + 9, "CGST");
            span(4, 6, y0 + 9, "SGST/UTGST");
            for (size_t i : {2, 4}) {
                cell(i, y0 + 20, "Rate", false, 'c');
                cell(i + 1, y0 + 20, "Amount", false, 'c');
            }
        }
        span(last, last + 1, y0 + 9, "Total");
        span(last, last + 1, y0 + 18, "Tax Amount");
        p.line(x[2], y0 + 12, x[last], y0 + 12, 0.4);
        p.line(x0, y0 + 23, xR, y0 + 23, 0.4);
    };
    auto rules = [&](double top, double bottom) {
        for (size_t i = 1; i + 1 < x.size(); ++i) {
            bool under_head = igst ? i == 3 : (i == 3 || i == 5);
            p.line(x[i], under_head ? top + 12 : top, x[i], bottom, 0.4);
        }
    };

    // Each row takes its share of the tax posted under every head, in
    // proportion to the tax its rate gives, so the rows add up to the totals.
    std::vector<const std::pair<const std::string, HsnTotal>*> rows;
    std::vector<int64_t> weights, taxables;
    for (const auto& entry : st.hsn_totals) {
        if (entry.second.taxable == 0)
            continue;
        rows.push_back(&entry);
        weights.push_back(to_paise(double(entry.second.taxable) / 100 * entry.second.rate / 100));
        taxables.push_back(entry.second.taxable);
    }
    bool any_weight = false;
    for (int64_t w : weights)
        any_weight = any_weight || w != 0;
    const std::vector<int64_t>& by = any_weight ? weights : taxables;
    const std::vector<int64_t> igst_rows = apportion(duty(st, "IGST"), by);
    const std::vector<int64_t> cgst_rows = apportion(duty(st, "CGST"), by);
    const std::vector<int64_t> sgst_rows = apportion(duty(st, "SGST") + duty(st, "SGST/UTGST"), by);

    // Rows that do not fit above the blocks below continue on the next page, with the
    // heading repeated; the last page keeps at least one row with the totals.
    const double last_bottom = (H - 40) - after;
    const double page_bottom = H - 54;
    const double tail = tail_height(st);
    double top = y;
    head(top);
    double r = top + 23;
    int64_t taxable_total = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const double rest = double(rows.size() - i) * kRow + tail;
        if (r + rest > last_bottom && (r + kRow > page_bottom || i + 1 == rows.size()) && r > top + 23) {
            rules(top, r + 3);
            p.line(x0, r + 3, xR, r + 3, 0.5);
            // The page's sides and foot, as a page the item table continues from.
            p.line(x0, st.table_top, x0, H - 50, 0.6);
            p.line(xR, st.table_top, xR, H - 50, 0.6);
            p.line(x0, H - 50, xR, H - 50, 0.6);
            top = next_invoice_page(st);
            st.table_top = top;
            head(top);
            p.line(x0, top, xR, top, 0.5);
            r = top + 23;
        }
        const std::string& code = rows[i]->first;
        const HsnTotal& t = rows[i]->second;
        const int64_t tax = igst_rows[i] + cgst_rows[i] + sgst_rows[i];
        r += kRow;
        cell(0, r, code.empty() ? "-" : code, false, 'l');
        cell(1, r, fmt_amount(t.taxable, true), false, 'r');
        if (igst) {
            cell(2, r, fmt_qty(t.rate) + "%", false, 'r');
            cell(3, r, fmt_amount(igst_rows[i], true), false, 'r');
            cell(4, r, fmt_amount(tax, true), false, 'r');
        } else {
            cell(2, r, fmt_qty(t.rate * 0.5) + "%", false, 'r');
            cell(3, r, fmt_amount(cgst_rows[i], true), false, 'r');
            cell(4, r, fmt_qty(t.rate * 0.5) + "%", false, 'r');
            cell(5, r, fmt_amount(sgst_rows[i], true), false, 'r');
            cell(6, r, fmt_amount(tax, true), false, 'r');
        }
        taxable_total += t.taxable;
    }
    // Other duties (cess): a line each, their amount under the total tax.
    for (const auto& [head_name, amount] : other_duties(st)) {
        r += kRow;
        cell(0, r, head_name, false, 'l');
        cell(last, r, fmt_amount(amount, true), false, 'r');
    }
    r += 4;
    p.line(x0, r, xR, r, 0.4);

    const int64_t total_tax = total_of(st);
    r += 10;
    cell(0, r, "Total", true, 'r');
    cell(1, r, fmt_amount(taxable_total, true), true, 'r');
    if (igst) {
        cell(3, r, fmt_amount(duty(st, "IGST"), true), true, 'r');
    } else {
        cell(3, r, fmt_amount(duty(st, "CGST"), true), true, 'r');
        cell(5, r, fmt_amount(duty(st, "SGST") + duty(st, "SGST/UTGST"), true), true, 'r');
    }
    cell(last, r, fmt_amount(total_tax, true), true, 'r');

    rules(top, r + 3);
    r += 4;
    p.line(x0, r, xR, r, 0.5);

    if (print_flag(st.books, "tax_words")) {
        const WordsLines w = tax_words(st);
        p.text(34, r + 12, kWordsCaption, false, 7.6, false);
        if (w.beside)
            p.text(34 + p.text_width(kWordsCaption, false, 7.6), r + 12, w.lines.front(), true, 8.4, false);
        else
            for (size_t i = 0; i < w.lines.size(); ++i)
                p.text(34, r + 12 + kWordsStep * double(i + 1), w.lines[i], true, 8.4, false);
        r += words_height(w);
    }
    y = r;
}
