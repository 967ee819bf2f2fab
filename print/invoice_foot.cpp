// Bank details, signature box and declaration of a printed invoice.
#include "print/invoice_foot.h"

#include <algorithm>
#include <utility>

#include "print/item_table.h"
#include "print/output.h"
#include "print/print_settings.h"
#include "print/report_layout.h"

namespace {

// Lays out the foot of an invoice upwards from the frame's bottom, 40 points above the paper's
// edge. bank_block wraps the bank rows once, foot_height turns them into the room to keep free,
// and draw_invoice_foot draws from the same BankBlock. The declaration is worked out afresh by
// both of the latter, so the settings must not change between the two calls. Room and drawing
// agree because both use bank_top and the declaration's heading_y.
constexpr double kBankSize = 7.6;
constexpr double kLineStep = 9.6;
constexpr double kCaptionWidth = 78;  // from the caption's x to its value's
constexpr double kSignHeight = 46;    // the signature box, down to the frame's bottom
// The last bank line's baseline stands this far above the signature rule;
// closer when the blocks are laid closer to keep the invoice on one page.
double above_rule(const InvoiceState& st) { return st.close ? 6 : 15.2; }
// Room kept between the blocks above and the first line of the foot.
double gap_above(const InvoiceState& st) { return st.close ? 7.5 : 10; }
constexpr double kSignStep = 9.4;  // the lines of a wrapped "for <company>"

double sign_top(const Page& p) { return (p.height - 40) - kSignHeight; }
// The left edge shared by the bank details and the signature box.
double right_half(const InvoiceState& st) { return st.CW * 0.5 + 30; }

// Only a base of "Sales" brings default wording, for the first two texts. Empty texts are left
// out, so they take no room.
std::vector<std::string> declaration_texts(InvoiceState& st)
{
    std::vector<std::string> decl;
    const bool sales = st.base == "Sales";
    const std::pair<const char*, const char*> keys[] = {
        {"decl1", sales ? "We declare that this invoice shows the actual price of the goods described" : ""},
        {"decl2", sales ? "and that all particulars are true and correct." : ""},
        {"decl3", ""},
        {"decl4", ""},
    };
    for (const auto& [key, fallback] : keys) {
        std::string t = print_setting_or(st.books, key, fallback);
        if (!t.empty())
            decl.push_back(t);
    }
    return decl;
}

struct Declaration {
    std::vector<std::string> lines;
    double heading_y = 0;
};

// The declaration grows upwards from the signature rule with its number of
// texts; its wrapped lines always end above the frame's bottom.
Declaration declaration(InvoiceState& st)
{
    Declaration d;
    if (!print_flag(st.books, "decl_show"))
        return d;
    Page& p = st.page;
    std::vector<std::string> texts = declaration_texts(st);
    if (texts.empty())
        return d;
    for (const std::string& t : texts)
        for (const std::string& line : wrap_lines(p, t, st.CW * 0.48, false, 7.6))
            d.lines.push_back(line);
    const double H = p.height;
    // The highest of three positions wins. On a page 841.89 high, two texts give 755.89 + 12 - 20
    // = 747.89, and that holds for three wrapped lines. Six lines give 741.29 by the third term,
    // which puts the last baseline at 799.89, 2 points above the frame's bottom.
    d.heading_y = std::min({sign_top(p) + 12 - 10.0 * double(texts.size()), H - 44,
                            (H - 42) - 1 - kLineStep * double(d.lines.size())});
    return d;
}

double bank_top(const InvoiceState& st, const BankBlock& bank)
{
    // The baseline of the bank heading, counted back from the last bank line. With four lines, not
    // laid close, on a page 841.89 high it is 755.89 - 15.2 - 10 - 28.8 = 701.89.
    return sign_top(st.page) - above_rule(st) - 10 - kLineStep * double(std::max(bank.line_count, 1) - 1);
}

}

BankBlock bank_block(InvoiceState& st)
{
    BankBlock b;
    Books& books = st.books;
    // Either a bank name or an account number is enough to show the block.
    if (!print_flag(books, "bank_show") ||
        (print_setting(books, "bank_name").empty() && print_setting(books, "bank_acno").empty()))
        return b;
    b.shown = true;
    Page& p = st.page;
    const double x = right_half(st);
    const double width = st.xR - x - kCaptionWidth - 4;
    // Wrapped lines hang under the value and not under the colon, so the width of ": " is taken
    // off for every line.
    const double indent = p.text_width(": ", true, kBankSize);
    const std::pair<const char*, std::string> rows[] = {
        {"A/c Holder's Name", print_setting_or(books, "bank_holder", company_print_name(books))},
        {"Bank Name", print_setting(books, "bank_name")},
        {"A/c No.", print_setting(books, "bank_acno")},
        {"Branch & IFS Code", print_setting(books, "bank_branch")},
    };
    for (const auto& [caption, value] : rows) {
        BankRow row{caption, {}};
        row.lines = wrap_whole(p, value, width - indent, true, kBankSize);
        // An empty value still gets one line, which keeps its caption and gives front() something
        // to work on.
        if (row.lines.empty())
            row.lines.push_back("");
        row.lines.front() = ": " + row.lines.front();
        // Lines are counted, not rows, because bank_top needs the wrapped height.
        b.line_count += int(row.lines.size());
        b.rows.push_back(std::move(row));
    }
    return b;
}

double foot_height(InvoiceState& st, const BankBlock& bank)
{
    const double bottom = st.page.height - 40;
    double need = 0;
    // The bank block stands above the signature box, so its height already includes the box; the
    // box counts alone only when no bank details are shown.
    if (bank.shown)
        need = bottom - bank_top(st, bank) + gap_above(st);
    else if (print_flag(st.books, "sign_show"))
        need = kSignHeight + 4;
    Declaration d = declaration(st);
    // The declaration stands beside the other blocks, so the taller side decides and the heights
    // are not added. With nothing to show the result is 0.
    if (!d.lines.empty())
        need = std::max(need, bottom - d.heading_y + gap_above(st));
    return need;
}

void draw_invoice_foot(InvoiceState& st, const BankBlock& bank, double y)
{
    Page& page = st.page;
    Books& books = st.books;
    const double H = page.height, CW = st.CW, xR = st.xR;
    const double xs = right_half(st), sy = sign_top(page);
    if (bank.shown) {
        // Normally hung from the signature rule, but never less than gap_above below y, where the
        // blocks above end.
        const double top = std::max(bank_top(st, bank), y + gap_above(st));
        page.text(xs, top, "Company's Bank Details", false, kBankSize, false);
        const double vx = xs + kCaptionWidth, width = xR - vx - 4;
        const double indent = page.text_width(": ", true, kBankSize);
        double ry = top + 10;
        for (const BankRow& row : bank.rows) {
            page.text(xs, ry, row.caption, false, kBankSize, false);
            for (size_t i = 0; i < row.lines.size(); ++i) {
                const double lx = i == 0 ? vx : vx + indent;
                // Taking lx off the width gives the first line and the indented ones the same
                // right limit.
                invoice_text(st, TextKind::Words, lx, ry, width + vx - lx + 2, row.lines[i], true, kBankSize, 'l');
                ry += kLineStep;
            }
        }
    }
    if (print_flag(books, "sign_show")) {
        page.line(xs, sy, xR, sy, 0.5);
        page.line(xs, sy, xs, H - 40, 0.5);
        // A long name steps down a little, or wraps onto up to three lines above the caption.
        const FitLines name = fit_lines(page, "for " + company_print_name(books), CW * 0.5 - 4, true, 8.2, 7.4, 3);
        // Three lines stand 10, 19.4 and 28.8 points below the rule, and the caption 42 below it,
        // so they stay clear of each other.
        for (size_t i = 0; i < name.lines.size(); ++i)
            invoice_text(st, TextKind::Words, xs, sy + 10 + kSignStep * double(i), CW * 0.5 - 4, name.lines[i], true,
                         name.size, 'r');
        invoice_text(st, TextKind::Words, xs, H - 44, CW * 0.5 - 4, print_setting(books, "sign"), false, 7.6, 'r');
    }
    Declaration d = declaration(st);
    if (!d.lines.empty()) {
        page.text(34, d.heading_y, "Declaration", false, 7.4, false);
        // The step is added before each line, so the first stands 10.6 points below the heading,
        // as heading_y allows for.
        double ly = d.heading_y + 1;
        for (const std::string& line : d.lines) {
            ly += kLineStep;
            page.text(34, ly, line, false, 7.6, false);
        }
    }
}
