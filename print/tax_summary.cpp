// The invoice's HSN/SAC tax summary.
#include "print/tax_summary.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/books.h"
#include "print/company_block.h"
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

int row_count(const InvoiceState& st)
{
    int n = 0;
    for (const auto& [code, t] : st.hsn_totals)
        if (t.taxable != 0)
            ++n;
    return n;
}

}

std::vector<int64_t> apportion(int64_t total, const std::vector<int64_t>& weights)
{
    std::vector<int64_t> out(weights.size(), 0);
    if (weights.empty())
        return out;
    __int128 sum = 0;
    for (int64_t w : weights)
        sum += w;
    std::vector<int64_t> use = weights;
    if (sum == 0) {  // no weight to go by: equal shares
        use.assign(weights.size(), 1);
        sum = __int128(weights.size());
    }
    const bool flip = sum < 0;
    if (flip)
        sum = -sum;
    // Floor of each exact share, then the paise left over to the largest remainders.
    std::vector<__int128> rem(use.size());
    int64_t given = 0;
    for (size_t i = 0; i < use.size(); ++i) {
        __int128 num = __int128(total) * (flip ? -use[i] : use[i]);
        __int128 q = num / sum, r = num % sum;
        if (r < 0) {
            q -= 1;
            r += sum;
        }
        out[i] = int64_t(q);
        rem[i] = r;
        given += out[i];
    }
    int64_t left = total - given;  // 0 <= left < the number of rows
    std::vector<size_t> order(use.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&rem](size_t a, size_t b) { return rem[a] > rem[b]; });
    for (size_t k = 0; left > 0 && k < order.size(); ++k, --left)
        out[order[k]] += 1;
    return out;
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
    double h = 23 + 10.5 * double(row_count(st) + int(other_duties(st).size())) + 4 + 10 + 4;
    if (print_flag(st.books, "tax_words"))
        h += 18;
    return h;
}

void draw_tax_summary(InvoiceState& st, double& y)
{
    Page& p = st.page;
    const double x0 = st.x0, xR = st.xR, CW = st.CW;
    const bool igst = st.duty_totals.count("IGST") != 0;
    std::vector<double> f = igst ? std::vector<double>{0, 0.40, 0.56, 0.66, 0.82}
                                 : std::vector<double>{0, 0.34, 0.48, 0.55, 0.66, 0.73, 0.85};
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

    const double y0 = y;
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

    double r = y0 + 23;
    int64_t taxable_total = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string& code = rows[i]->first;
        const HsnTotal& t = rows[i]->second;
        const int64_t tax = igst_rows[i] + cgst_rows[i] + sgst_rows[i];
        r += 10.5;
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
    for (const auto& [head, amount] : other_duties(st)) {
        r += 10.5;
        cell(0, r, head, false, 'l');
        cell(last, r, fmt_amount(amount, true), false, 'r');
    }
    r += 4;
    p.line(x0, r, xR, r, 0.4);

    int64_t total_tax = 0;
    for (const auto& [head, amount] : st.duty_totals)
        total_tax += amount;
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

    for (size_t i = 1; i + 1 < x.size(); ++i) {
        bool under_head = igst ? i == 3 : (i == 3 || i == 5);
        p.line(x[i], under_head ? y0 + 12 : y0, x[i], r + 3, 0.4);
    }
    r += 4;
    p.line(x0, r, xR, r, 0.5);

    if (print_flag(st.books, "tax_words")) {
        const std::string caption = "Tax Amount (in words) :  ";
        p.text(34, r + 12, caption, false, 7.6, false);
        p.text(34 + p.text_width(caption, false, 7.6), r + 12, inr_words(total_tax), true, 8.4, false);
        r += 18;
    }
    y = r;
}
