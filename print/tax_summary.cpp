// The invoice's HSN/SAC tax summary.
#include "print/tax_summary.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/books.h"
#include "core/tax_share.h"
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
constexpr double kSize = 7.6;       // its texts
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

    // Each row takes its share of the tax posted under every head as the books summed
    // it: its item lines at their rates, raised by the charges spread over them, and its
    // charges at their own rates. The shares are those of the document's rows on screen,
    // so a row is the sum of its item rows' tax, and the rows add up to the totals.
    std::vector<const std::pair<const HsnKey, HsnTotal>*> rows;
    std::vector<TaxPart> parts;
    bool charges = false, any_weight = false;
    for (const auto& entry : st.hsn_totals) {
        if (entry.second.taxable == 0)
            continue;
        rows.push_back(&entry);
        charges = charges || entry.second.charge_weight != 0;
    }
    // The charges spread over the items raise the items' tax by (items + spread) / items
    // (past 128 bits, far beyond any invoice, they are left out).
    const bool raise = charges && st.spread != 0 && st.item_total != 0;
    for (const auto* row : rows) {
        const HsnTotal& t = row->second;
        __int128 weight = t.item_weight + t.charge_weight, items = 0, own = 0, raised = 0;
        if (raise && !__builtin_mul_overflow(t.item_weight, __int128(st.item_total) + st.spread, &items) &&
            !__builtin_mul_overflow(t.charge_weight, __int128(st.item_total), &own) &&
            !__builtin_add_overflow(items, own, &raised))
            weight = raised;
        parts.push_back({row->first.first, row->first.second, weight});
        any_weight = any_weight || weight != 0;
    }
    if (!any_weight)
        for (size_t i = 0; i < rows.size(); ++i)
            parts[i].weight = rows[i]->second.amount != 0 ? rows[i]->second.amount : rows[i]->second.taxable;
    const std::vector<int64_t> igst_rows = share_tax(duty(st, "IGST"), parts);
    const std::vector<int64_t> cgst_rows = share_tax(duty(st, "CGST"), parts);
    const std::vector<int64_t> sgst_rows = share_tax(duty(st, "SGST") + duty(st, "SGST/UTGST"), parts);

    // The cells of every row and of the totals row, column by column: the first
    // column holds codes and names, the others figures.
    struct Cells {
        std::vector<std::string> text;
        bool bold = false;
    };
    std::vector<Cells> lines;
    int64_t taxable_total = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string& code = rows[i]->first.first;
        const HsnTotal& t = rows[i]->second;
        const int64_t tax = igst_rows[i] + cgst_rows[i] + sgst_rows[i];
        const std::string half_rate = fmt_rate(t.rate * 0.5) + "%";
        if (igst)
            lines.push_back({{code.empty() ? "-" : code, fmt_amount(t.taxable, true), fmt_rate(t.rate) + "%",
                              fmt_amount(igst_rows[i], true), fmt_amount(tax, true)}});
        else
            lines.push_back({{code.empty() ? "-" : code, fmt_amount(t.taxable, true), half_rate,
                              fmt_amount(cgst_rows[i], true), half_rate, fmt_amount(sgst_rows[i], true),
                              fmt_amount(tax, true)}});
        taxable_total += t.taxable;
    }
    const size_t last = igst ? 4 : 6;  // the total tax column
    for (const auto& [head_name, amount] : other_duties(st)) {
        Cells c{std::vector<std::string>(last + 1)};
        c.text[0] = head_name;
        c.text[last] = fmt_amount(amount, true);
        lines.push_back(c);
    }
    const size_t n_rows = rows.size();
    {
        Cells c{std::vector<std::string>(last + 1), true};
        c.text[0] = "Total";
        c.text[1] = fmt_amount(taxable_total, true);
        if (igst) {
            c.text[3] = fmt_amount(duty(st, "IGST"), true);
        } else {
            c.text[3] = fmt_amount(duty(st, "CGST"), true);
            c.text[5] = fmt_amount(duty(st, "SGST") + duty(st, "SGST/UTGST"), true);
        }
        c.text[last] = fmt_amount(total_of(st), true);
        lines.push_back(c);
    }

    // Column widths: the usual shares of the width, then each column of
    // figures widened to its widest figure, taking the room from the first
    // column down to what its own texts need; when that room is short, each
    // gets its share and its widest figures print smaller.
    const std::vector<double> f = igst ? std::vector<double>{0, 0.40, 0.56, 0.66, 0.82, 1}
                                       : std::vector<double>{0, 0.30, 0.45, 0.52, 0.65, 0.72, 0.85, 1};
    std::vector<double> width, need(last + 1, 0);
    for (size_t i = 0; i + 1 < f.size(); ++i)
        width.push_back((f[i + 1] - f[i]) * CW);
    need[0] = p.text_width("HSN/SAC", false, kSize) + 4;
    for (const Cells& c : lines)
        for (size_t i = 0; i <= last; ++i)
            if (!c.text[i].empty())
                need[i] = std::max(need[i], p.text_width(c.text[i], c.bold, kSize) + kCellRoom);
    double wanted = 0;
    for (size_t i = 1; i <= last; ++i)
        wanted += std::max(0.0, need[i] - width[i]);
    const double room = std::max(0.0, width[0] - need[0]);
    const double k = wanted > room ? room / wanted : 1;
    for (size_t i = 1; i <= last; ++i) {
        const double grow = k * std::max(0.0, need[i] - width[i]);
        width[i] += grow;
        width[0] -= grow;
    }
    std::vector<double> x{x0};
    for (size_t i = 0; i < last; ++i)
        x.push_back(x.back() + width[i]);
    x.push_back(xR);

    auto cell = [&](size_t i, double cy, const std::string& text, bool bold, char align, TextKind kind) {
        invoice_text(st, kind, x[i] + 2, cy, x[i + 1] - x[i] - 4, text, bold, kSize, align);
    };
    auto span = [&](size_t a, size_t b, double cy, const std::string& text) {
        invoice_text(st, TextKind::Words, x[a], cy, x[b] - x[a], text, false, kSize, 'c');
    };
    // A row's cells: the first column left-aligned, the figures right-aligned;
    // codes are figures too, names (cess, "Total") words.
    auto draw_line = [&](const Cells& c, double cy, bool code) {
        for (size_t i = 0; i <= last; ++i) {
            if (i > 0 && c.text[i].empty())
                continue;
            if (i == 0)
                cell(0, cy, c.text[0], c.bold, c.bold ? 'r' : 'l', code ? TextKind::Figure : TextKind::Words);
            else
                cell(i, cy, c.text[i], c.bold, 'r', TextKind::Figure);
        }
    };
    auto head = [&](double y0) {
        span(0, 1, y0 + 13, "HSN/SAC");
        span(1, 2, y0 + 9, "Taxable");
        span(1, 2, y0 + 18, "Value");
        if (igst) {
            span(2, 4, y0 + 9, "IGST");
            cell(2, y0 + 20, "Rate", false, 'c', TextKind::Words);
            cell(3, y0 + 20, "Amount", false, 'c', TextKind::Words);
        } else {
            span(2, 4, y0 + 9, "CGST");
            span(4, 6, y0 + 9, "SGST/UTGST");
            for (size_t i : {2, 4}) {
                cell(i, y0 + 20, "Rate", false, 'c', TextKind::Words);
                cell(i + 1, y0 + 20, "Amount", false, 'c', TextKind::Words);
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

    // Rows that do not fit above the blocks below continue on the next page, with the
    // heading repeated; the last page keeps at least one row with the totals.
    const double last_bottom = (H - 40) - after;
    const double page_bottom = H - 54;
    const double tail = tail_height(st);
    double top = y;
    head(top);
    double r = top + 23;
    for (size_t i = 0; i < n_rows; ++i) {
        const double rest = double(n_rows - i) * kRow + tail;
        if (r + rest > last_bottom && (r + kRow > page_bottom || i + 1 == n_rows) && r > top + 23) {
            rules(top, r + 3);
            p.line(x0, r + 3, xR, r + 3, 0.5);
            close_page_frame(st);
            top = next_invoice_page(st);
            st.table_top = top;
            head(top);
            p.line(x0, top, xR, top, 0.5);
            r = top + 23;
        }
        r += kRow;
        draw_line(lines[i], r, true);
    }
    // Other duties (cess): a line each, their amount under the total tax.
    for (size_t i = n_rows; i + 1 < lines.size(); ++i) {
        r += kRow;
        draw_line(lines[i], r, false);
    }
    r += 4;
    p.line(x0, r, xR, r, 0.4);

    r += 10;
    draw_line(lines.back(), r, false);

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
