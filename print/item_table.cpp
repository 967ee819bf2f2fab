// The invoice item table.
#include "print/item_table.h"

#include <algorithm>
#include <cmath>

#include "core/books.h"
#include "core/gst.h"
#include "core/voucher.h"
#include "print/blocks.h"
#include "print/print_settings.h"
#include "print/report_layout.h"
#include "util/money.h"
#include "util/text.h"

namespace {

constexpr double kRowHeight = 10.4;

int64_t round_div(int64_t a, int64_t b, int64_t c)
{
    // a * b / c rounded half away from zero, without overflow for money amounts.
    long double q = static_cast<long double>(a) * b / c;
    return static_cast<int64_t>(q < 0 ? std::ceil(q - 0.5L) : std::floor(q + 0.5L));
}

std::string unit_symbol(Books& books, const Item* item)
{
    const Unit* u = item ? books.unit_by_id(item->unit) : nullptr;
    return u ? u->symbol : std::string();
}

// The texts of one item row, as drawn and as measured for the column widths.
struct LineCells {
    const Item* item = nullptr;
    std::string unit, hsn, qty, incl, rate, disc, amount;
    double gst = 0;
};

LineCells line_cells(InvoiceState& st, const InvLine& line)
{
    Books& b = st.books;
    LineCells c;
    c.item = b.item_by_id(line.item);
    c.unit = unit_symbol(b, c.item);
    c.gst = c.item ? item_gst_rate(*c.item, st.v.date) : 0;
    c.hsn = c.item ? item_hsn(*c.item, st.v.date) : std::string();
    c.qty = fmt_qty(line.qty, c.unit);
    if (line.rate != 0) {
        double r = (c.gst / 100 + 1) * line.rate;
        c.incl = r == 0 ? std::string() : fmt_amount(to_paise(r), true);
        c.rate = fmt_amount(to_paise(line.rate), true);
    }
    if (line.disc != 0)
        c.disc = fmt_qty(line.disc) + " %";
    c.amount = fmt_amount(line.amount, true);
    return c;
}

// The ledger of an entry that prints as an other-ledger row, or null.
const Ledger* row_ledger(const InvoiceState& st, const Entry& e)
{
    if (e.ledger == st.v.party || !e.inv.empty() || e.amount == 0)
        return nullptr;
    return st.books.ledger_by_id(e.ledger);
}

constexpr double kFigureSize = 8.2;
constexpr double kExtraIndent = 10;   // batch and description lines stand this far in from the name
constexpr double kExtraStep = kRowHeight - 0.8;
constexpr double kLedgerLineStep = 10;  // the further lines of a long ledger name
constexpr double kFigureDescShare = 0.2;  // the description's least share of the width when figures need room
constexpr double kTotalSize = 10;

void set_roles(InvoiceState& st)
{
    const std::vector<InvoiceColumn>& cols = st.columns;
    st.c_hsn = st.c_qty = st.c_incl = st.c_rate = st.c_per = st.c_disc = -1;
    for (size_t i = 2; i < cols.size(); ++i) {
        const InvoiceColumn& c = cols[i];
        int n = int(i);
        if (c.head == "HSN/SAC")
            st.c_hsn = n;
        else if (c.head == "Quantity")
            st.c_qty = n;
        else if (c.head == "Rate")
            (c.subhead.empty() ? st.c_rate : st.c_incl) = n;
        else if (c.head == "per")
            st.c_per = n;
        else if (c.head == "Disc. %")
            st.c_disc = n;
    }
    st.c_amount = int(cols.size()) - 1;
}

// The width each column needs for the widest figure it will print, up to what
// a figure at the amount limit needs; 0 for columns of words.
std::vector<double> figure_widths(InvoiceState& st)
{
    Page& p = st.page;
    const Voucher& v = st.v;
    std::vector<double> need(st.columns.size(), 0);
    const double cap = p.text_width("\xE2\x82\xB9 " + fmt_amount(-amount_limit), true, kTotalSize) + kCellRoom;
    auto want = [&](int i, const std::string& text, bool bold, double size) {
        if (i >= 0 && !text.empty())
            need[size_t(i)] = std::min(cap, std::max(need[size_t(i)], p.text_width(text, bold, size) + kCellRoom));
    };
    int rows = 0;
    double qty = 0;
    std::string unit;
    auto item_row = [&](const InvLine& l) {
        const LineCells c = line_cells(st, l);
        ++rows;
        qty += l.qty;
        unit = c.unit;
        want(st.c_hsn, c.hsn, false, kFigureSize);
        want(st.c_qty, c.qty, true, kFigureSize);
        want(st.c_incl, c.incl, false, kFigureSize);
        want(st.c_rate, c.rate, false, kFigureSize);
        want(st.c_disc, c.disc, false, kFigureSize);
        want(st.c_amount, c.amount, true, kFigureSize);
    };
    for (const Entry& e : v.entries)
        for (const InvLine& l : e.inv)
            item_row(l);
    for (const InvLine& l : v.inv)
        item_row(l);
    for (const Entry& e : v.entries)
        if (const Ledger* l = row_ledger(st, e)) {
            ++rows;
            want(st.c_hsn, ledger_hsn(*l, v.date), false, kFigureSize);
            want(st.c_amount, fmt_amount(st.sign * e.amount, true), true, kFigureSize);
        }
    want(st.c_serial, std::to_string(rows), false, kFigureSize);
    want(st.c_qty, fmt_qty(qty, unit), true, kFigureSize);
    want(st.c_amount, grand_total_text(st), true, kTotalSize);
    return need;
}

// The lines of a text in the description column, `indent` points in from a
// name: wrapped at its size to the cell's room, a word too long for a line
// broken; a description of goods is never cut.
std::vector<std::string> desc_lines(InvoiceState& st, const std::string& text, bool bold, double size, double indent)
{
    const double room = st.x[size_t(st.c_desc) + 1] - st.x[size_t(st.c_desc)] - 6 - indent;
    if (st.page.text_width(text, bold, size) <= room)
        return {text};
    return wrap_whole(st.page, text, room, bold, size);
}

// Where the frame of a continuation page starts: under its heading and the
// lines of the number, date and party.
double continuation_top(const InvoiceState& st)
{
    if (st.continued.empty()) return 46;
    return 51 + 9.5 * double(std::max<size_t>(st.continued_lines.size(), 1) - 1);
}

// The height a continuation page holds for rows: from its first row under the
// header down to the last baseline a row may reach.
double rows_room(const InvoiceState& st)
{
    const double top = continuation_top(st);
    return (st.page.height - 60) - (top + 34);
}

// Moves to the next line of a row, `step` below; a row taller than a page
// goes on on the next one.
void next_row_line(InvoiceState& st, double step)
{
    st.y += step;
    carry_over(st, kExtraStep + 2);
}

}

void invoice_text(InvoiceState& st, TextKind kind, double x, double y, double width, const std::string& text,
                  bool bold, double size, char align, bool italic)
{
    const bool figure = kind == TextKind::Figure;
    FitResult fit = figure ? draw_figure_text(st.page, x, y, width, text, bold, size, align, italic)
                           : draw_fitted_text(st.page, x, y, width, text, bold, size, align, italic);
    if (st.fitted)
        st.fitted->push_back({text, std::move(fit.shown), size, fit.size, figure, fit.cut, st.page_no});
}

std::string grand_total_text(const InvoiceState& st) { return "\xE2\x82\xB9 " + fmt_amount(st.grand_total, true); }

void invoice_columns(InvoiceState& st)
{
    Books& b = st.books;
    const bool incl = print_flag(b, "incl_rate") && !st.composition;
    std::vector<InvoiceColumn> cols;
    cols.push_back({"Sl", "No.", 20, 'c', true});
    cols.push_back({"Description of", st.has_items ? "Goods / Services" : "Services", 0, 'l', false});
    if (print_flag(b, "col_hsn"))
        cols.push_back({"HSN/SAC", "", 52, 'l', true});
    cols.push_back({"Quantity", "", 56, 'c', true});
    if (incl)
        cols.push_back({"Rate", "(Incl. of Tax)", 54, 'r', true});
    if (print_flag(b, "col_rate"))
        cols.push_back({"Rate", "", 52, 'r', true});
    if (print_flag(b, "col_per"))
        cols.push_back({"per", "", 30, 'c', false});
    if (print_flag(b, "col_disc") && st.any_discount)
        cols.push_back({"Disc. %", "", 34, 'r', true});
    cols.push_back({"Amount", "", 72, 'r', true});

    // The description keeps at least 30% of the width.
    const double min_desc = st.CW * 0.3;
    auto others = [&cols] {
        double sum = 0;
        for (size_t i = 0; i < cols.size(); ++i)
            if (i != 1)
                sum += cols[i].width;
        return sum;
    };
    auto drop = [&cols](const std::string& head, bool with_subhead) {
        for (size_t i = 2; i < cols.size(); ++i)
            if (cols[i].head == head && cols[i].subhead.empty() != with_subhead) {
                cols.erase(cols.begin() + long(i));
                return;
            }
    };
    if (st.CW - others() < min_desc)
        drop("Rate", true);
    if (st.CW - others() < min_desc)
        drop("HSN/SAC", false);
    double sum = others();
    if (st.CW - sum < min_desc && sum > 0) {
        double k = (st.CW - min_desc) / sum;
        for (size_t i = 0; i < cols.size(); ++i)
            if (i != 1)
                cols[i].width *= k;
    }
    st.columns = cols;
    set_roles(st);

    // Columns of figures widen to their widest figure, from the description's
    // room down to a fifth of the width: a name wraps onto more lines, a
    // figure cannot. When that room is short, each gets its share and its widest
    // figures print smaller.
    const std::vector<double> need = figure_widths(st);
    std::vector<double> extra(cols.size(), 0);
    double wanted = 0;
    for (size_t i = 0; i < cols.size(); ++i)
        if (i != 1) {
            extra[i] = std::max(0.0, need[i] - cols[i].width);
            wanted += extra[i];
        }
    const double room = std::max(0.0, st.CW - others() - kFigureDescShare * st.CW);
    const double k = wanted > room ? room / wanted : 1;
    for (size_t i = 0; i < cols.size(); ++i)
        cols[i].width += k * extra[i];
    cols[1].width = st.CW - others();

    st.columns = cols;
    st.x.assign(1, st.x0);
    for (size_t i = 0; i < cols.size(); ++i)
        st.x.push_back(i + 1 == cols.size() ? st.xR : st.x.back() + cols[i].width);
}

void table_cell(InvoiceState& st, int i, double y, const std::string& text, bool bold, double size, bool italic,
                char align)
{
    if (i < 0 || size_t(i) >= st.columns.size())
        return;
    const InvoiceColumn& c = st.columns[size_t(i)];
    invoice_text(st, c.figures ? TextKind::Figure : TextKind::Words, st.x[size_t(i)] + 2, y,
                 st.x[size_t(i) + 1] - st.x[size_t(i)] - 4, text, bold, size, align != 0 ? align : c.align, italic);
}

void table_header(InvoiceState& st)
{
    Page& p = st.page;
    const double top = st.table_top;
    p.line(st.x0, top, st.xR, top, 0.5);
    for (size_t i = 0; i < st.columns.size(); ++i) {
        const InvoiceColumn& c = st.columns[i];
        double w = st.x[i + 1] - st.x[i];
        invoice_text(st, TextKind::Words, st.x[i] + 1, top + 9, w - 2, c.head, false, 7.6, 'c');
        if (!c.subhead.empty())
            invoice_text(st, TextKind::Words, st.x[i] + 1, top + 18, w - 2, c.subhead, false, 6.6, 'c');
    }
    p.line(st.x0, top + 22, st.xR, top + 22, 0.5);
}

void carry_over(InvoiceState& st, double needed)
{
    Page& p = st.page;
    const double H = p.height;
    if (st.y + needed <= H - 60)
        return;
    for (size_t i = 1; i + 1 < st.x.size(); ++i)
        p.line(st.x[i], st.table_top, st.x[i], H - 50, 0.4);
    close_page_frame(st);
    st.table_top = next_invoice_page(st);
    table_header(st);
    st.y = st.table_top + 34;
}

void begin_row(InvoiceState& st, double needed)
{
    carry_over(st, st.rows == st.break_before ? st.page.height : needed);
    st.row_pages.push_back(st.page_no);
    ++st.rows;
}

void close_page_frame(InvoiceState& st)
{
    Page& p = st.page;
    const double H = p.height;
    if (st.frame_top < st.table_top)
        p.line(st.x0, st.frame_top, st.xR, st.frame_top, 0.7);
    p.line(st.x0, st.frame_top, st.x0, H - 50, 0.6);
    p.line(st.xR, st.frame_top, st.xR, H - 50, 0.6);
    p.line(st.x0, H - 50, st.xR, H - 50, 0.6);
}

double next_invoice_page(InvoiceState& st)
{
    Page& p = st.page;
    invoice_text(st, TextKind::Words, st.x0, p.height - 40, st.CW, "continued to page " + std::to_string(st.page_no + 1),
                 false, 7.5, 'r', true);
    p.end_page();
    p.begin_page();
    ++st.page_no;
    invoice_text(st, TextKind::Words, st.x0, 34, st.CW, st.title + " (page " + std::to_string(st.page_no) + ")", true,
                 11, 'c');
    // The frame of a continuation page starts under its heading.
    st.frame_top = continuation_top(st);
    const std::vector<std::string> lines =
        st.continued_lines.empty() && !st.continued.empty() ? std::vector<std::string>{st.continued} : st.continued_lines;
    for (size_t i = 0; i < lines.size(); ++i)
        invoice_text(st, TextKind::Words, st.x0, 45.5 + 9.5 * double(i), st.CW, lines[i], false, 7.8, 'c');
    return st.frame_top;
}

void invoice_lines(InvoiceState& st, const InvLine& line)
{
    Books& b = st.books;
    const LineCells c = line_cells(st, line);
    std::vector<std::string> extra;
    if (!line.batch.empty())
        extra.push_back("Batch : " + line.batch);
    if (print_flag(b, "descr")) {
        size_t i = 0;
        while (i <= line.descr.size()) {
            size_t j = line.descr.find(';', i);
            if (j == std::string::npos)
                j = line.descr.size();
            std::string part = trim(std::string_view(line.descr).substr(i, j - i));
            if (!part.empty())
                extra.push_back(part);
            i = j + 1;
        }
    }
    // The name and every extra line wrap inside the description column; the
    // row is kept on one page unless it is taller than a page, when it begins
    // where it is and goes on on the next.
    const std::vector<std::string> name = desc_lines(st, c.item ? c.item->name : std::string(), true, 9, 0);
    std::vector<std::string> extra_lines;
    for (const std::string& e : extra)
        for (std::string& l : desc_lines(st, e, false, 7.8, kExtraIndent))
            extra_lines.push_back(std::move(l));
    const double needed = double(name.size() + extra_lines.size()) * kRowHeight + 2;
    begin_row(st, needed > rows_room(st) ? kRowHeight + 2 : needed);

    ++st.serial;
    table_cell(st, st.c_serial, st.y, std::to_string(st.serial), false, kFigureSize, false);
    table_cell(st, st.c_desc, st.y, name.front(), true, 9, false);
    table_cell(st, st.c_hsn, st.y, c.hsn, false, kFigureSize, false);
    table_cell(st, st.c_qty, st.y, c.qty, true, kFigureSize, false);
    if (st.c_incl >= 0 && line.rate != 0)
        table_cell(st, st.c_incl, st.y, c.incl, false, kFigureSize, false);
    table_cell(st, st.c_rate, st.y, c.rate, false, kFigureSize, false);
    table_cell(st, st.c_per, st.y, c.unit, false, 6.8, false);
    if (st.c_disc >= 0 && line.disc != 0)
        table_cell(st, st.c_disc, st.y, c.disc, false, kFigureSize, false);
    table_cell(st, st.c_amount, st.y, c.amount, true, kFigureSize, false);
    for (size_t i = 1; i < name.size(); ++i) {
        next_row_line(st, kRowHeight);
        table_cell(st, st.c_desc, st.y, name[i], true, 9, false);
    }
    double step = kRowHeight;
    for (const std::string& e : extra_lines) {
        next_row_line(st, step);
        const double dx = st.x[size_t(st.c_desc)], dw = st.x[size_t(st.c_desc) + 1] - dx;
        invoice_text(st, TextKind::Words, dx + 2 + kExtraIndent, st.y, dw - 4 - kExtraIndent, e, false, 7.8, 'l',
                     true);
        step = kExtraStep;
    }
    st.y += step + 2;

    st.total_qty += line.qty;
    if (st.qty_lines > 0 && c.unit != st.qty_unit)
        st.mixed_units = true;
    ++st.qty_lines;
    st.qty_unit = c.unit;
    HsnTotal& t = st.hsn_totals[{c.hsn, c.gst}];
    t.taxable += line.amount;
    t.rate = c.gst;
    t.item_weight += tax_weight(line.amount, c.gst);
    t.amount += line.amount;
}

void other_ledger_rows(InvoiceState& st)
{
    const Voucher& v = st.v;
    // The codes as they stood after the item rows, for spreading rate-less charges.
    const std::map<HsnKey, HsnTotal> item_codes = st.hsn_totals;
    st.y += 6;
    for (const Entry& e : v.entries) {
        const Ledger* l = row_ledger(st, e);
        if (!l)
            continue;
        const int64_t amount = st.sign * e.amount;
        const std::string& duty = l->duty_head;
        // A charge or round-off row's caption, or a service's name, wraps in the description column.
        const bool caption = st.has_items || !duty.empty() || l->roundoff;
        const std::vector<std::string> name = desc_lines(st, l->name, true, caption ? 8.6 : 9, 0);
        begin_row(st, 12.4 + kLedgerLineStep * double(name.size() - 1));
        if (st.has_items || !duty.empty()) {
            if (duty.empty() && !l->roundoff && l->gst_applicable) {
                double rate = ledger_gst_rate(*l, v.date);
                if (rate > 0) {
                    HsnTotal& t = st.hsn_totals[{ledger_hsn(*l, v.date), rate}];
                    t.taxable += amount;
                    t.rate = rate;
                    t.charge_weight += tax_weight(amount, rate);
                    t.amount += amount;
                } else if (st.item_total != 0) {
                    for (const auto& [code, t] : item_codes)
                        st.hsn_totals[code].taxable += round_div(amount, t.taxable, st.item_total);
                    st.spread += amount;
                }
            }
        }
        if (caption) {
            for (size_t i = 0; i < name.size(); ++i)
                table_cell(st, st.c_desc, st.y + kLedgerLineStep * double(i), name[i], true, 8.6, true, 'r');
        } else {
            ++st.serial;
            const std::string hsn = ledger_hsn(*l, v.date);
            table_cell(st, st.c_serial, st.y, std::to_string(st.serial), false, kFigureSize, false);
            for (size_t i = 0; i < name.size(); ++i)
                table_cell(st, st.c_desc, st.y + kLedgerLineStep * double(i), name[i], true, 9, false);
            table_cell(st, st.c_hsn, st.y, hsn, false, kFigureSize, false);
            const double rate = ledger_gst_rate(*l, v.date);
            HsnTotal& t = st.hsn_totals[{hsn, rate}];
            t.taxable += amount;
            t.rate = rate;
            if (l->gst_applicable)
                t.charge_weight += tax_weight(amount, rate);
            t.amount += amount;
        }
        table_cell(st, st.c_amount, st.y, fmt_amount(amount, true), true, kFigureSize, false);
        if (!duty.empty())
            st.duty_totals[duty] += amount;
        st.y += 11.4 + kLedgerLineStep * double(name.size() - 1);
    }
}

double close_table(InvoiceState& st, double reserve)
{
    Page& p = st.page;
    const double H = p.height;
    double bottom = (H - 40) - reserve;
    if (st.y > bottom) {
        // No empty stretch on the new page: the totals follow the header.
        carry_over(st, H);
        st.totals_alone = true;
        bottom = st.table_top + 26;
    } else if (st.page_no > 1) {
        // A continued table ends under its last row; the blocks follow it.
        bottom = st.y + 4;
    } else {
        bottom = std::max(bottom, st.y + 4);
    }
    const double yB = bottom + 16;
    std::vector<double> inner(st.x.begin(), st.x.end() - 1);
    column_rules(p, inner, st.x0, st.xR, st.table_top, yB);
    p.line(st.x0, bottom, st.xR, bottom, 0.5);
    const double ty = bottom + 11;
    table_cell(st, st.c_desc, ty, "Total", false, 8.4, false, 'r');
    // Quantities add up only in one unit.
    if (st.total_qty != 0 && !st.mixed_units)
        table_cell(st, st.c_qty, ty, fmt_qty(st.total_qty, st.qty_unit), true, kFigureSize, false);
    table_cell(st, st.c_amount, ty, grand_total_text(st), true, kTotalSize, false);
    p.line(st.x0, yB, st.xR, yB, 0.5);
    return yB;
}
