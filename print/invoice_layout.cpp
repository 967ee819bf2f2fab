// The invoice layout and print_copies.
#include "print/invoice_layout.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/books.h"
#include "core/gst.h"
#include "core/voucher.h"
#include "core/voucher_io.h"
#include "print/blocks.h"
#include "print/company_block.h"
#include "print/invoice_foot.h"
#include "print/item_table.h"
#include "print/output.h"
#include "print/paper.h"
#include "print/print_settings.h"
#include "print/report_layout.h"
#include "print/tax_summary.h"
#include "print/voucher_print.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

namespace {

bool purchase_side(const std::string& base) { return base == "Purchase" || base == "Debit Note"; }

std::string invoice_title(Books& books, const std::string& base, bool composition)
{
    if (base == "Sales")
        return composition ? "Bill of Supply" : print_setting_or(books, "title", "Tax Invoice");
    if (base == "Purchase")
        return "Purchase Invoice";
    return base;
}

// One party block of the heading, from y, between the x of its part's left
// edge and that of its right edge.
void party_block(InvoiceState& st, double x0, double split, double& y, const std::string& heading,
                 const std::string& name, const std::string& address, const std::string& gstin,
                 const std::string& state)
{
    Page& p = st.page;
    const bool addr_on = print_flag(st.books, "party_addr"), gst_on = print_flag(st.books, "party_gst");
    p.text(x0 + 4, y + 9, heading, false, 7.4, false);
    // A long name wraps inside the block; a word too long for it ends in "..".
    const double width = split - x0 - 10;
    const std::vector<std::string> names = wrap_lines(p, name, width, true, 9);
    double ly = y + 20;
    for (const std::string& line : names) {
        invoice_text(st, TextKind::Words, x0 + 3, ly, width + 2, line, true, 9, 'l');
        ly += 11;
    }
    ly = y + 30.5 + 11 * double(std::max<size_t>(names.size(), 1) - 1);
    if (addr_on)
        for (const std::string& line : wrap_lines(p, address, width, false, 7.8)) {
            invoice_text(st, TextKind::Words, x0 + 3, ly, width + 2, line, false, 7.8, 'l');
            ly += 9.6;
        }
    // The values beside their captions, inside the block: a GSTIN whole, a state's name cut when need be.
    const double value_width = split - x0 - 74;
    if (gst_on && !gstin.empty()) {
        p.text(x0 + 4, ly, "GSTIN/UIN", false, 7.8, false);
        invoice_text(st, TextKind::Figure, x0 + 69, ly, value_width, ": " + gstin, false, 7.8, 'l');
        ly += 9.6;
    }
    if (gst_on && !state.empty()) {
        std::string s = ": " + state;
        std::string code = state_code(state);
        if (!code.empty())
            s += ", Code : " + code;
        p.text(x0 + 4, ly, "State Name", false, 7.8, false);
        invoice_text(st, TextKind::Words, x0 + 69, ly, value_width, s, false, 7.8, 'l');
        ly += 9.6;
    }
    y = ly + 2;
    p.line(x0, y, split, y, 0.4);
}

std::vector<std::string> split_finance(const std::string& fs)
{
    std::vector<std::string> parts;
    size_t i = 0;
    while (parts.size() < 5) {
        size_t j = fs.find('|', i);
        if (j == std::string::npos)
            break;
        parts.push_back(fs.substr(i, j - i));
        i = j + 1;
    }
    parts.push_back(i <= fs.size() ? fs.substr(i) : std::string());
    parts.resize(6);
    return parts;
}

struct Finance {
    std::string loan_no;  // trimmed
    std::vector<std::pair<std::string, std::string>> items;
};

// The finance particulars of a sale as its items ("Financed by" ...); none when not financed.
std::optional<Finance> finance_of(InvoiceState& st)
{
    Books& b = st.books;
    const std::string fs = b.meta_get("qfs." + std::to_string(st.v.id), "");
    if (fs.empty())
        return std::nullopt;
    std::vector<std::string> part = split_finance(fs);
    const int64_t financer = leading_number(part[0]), down = leading_number(part[1]),
                  count = leading_number(part[2]), charge = leading_number(part[4]);
    int64_t instalment = leading_number(part[3]);
    const int64_t financed = std::max<int64_t>(st.grand_total - down, 0);
    Finance f;
    f.loan_no = trim(part[5]);
    f.items = {
        {"Financed by", b.ledger_name(financer)},
        {"Invoice Value", fmt_amount(st.grand_total, true)},
        {"Down Payment", fmt_amount(down, true)},
        {"Finance Amount", fmt_amount(financed, true)},
    };
    if (count > 0) {
        if (instalment == 0)
            instalment = int64_t(std::ceil(double(financed) / 100.0 / double(count))) * 100;
        f.items.push_back({"EMI", std::to_string(count) + " x " + fmt_amount(instalment, true)});
    }
    if (charge != 0)
        f.items.push_back({"File / Processing Charge", fmt_amount(charge, true)});
    return f;
}

// Items per row: three, or fewer on narrow paper, so that every amount fits
// beside its label (the financer's name may still end in "..").
size_t finance_per_row(InvoiceState& st, const Finance& f)
{
    for (size_t n = 3; n > 1; --n) {
        const double width = st.CW / double(n) - 98;
        bool fits = true;
        for (size_t k = 1; k < f.items.size(); ++k)
            fits = fits && st.page.text_width(f.items[k].second, true, 8) <= width - 2;
        if (fits)
            return n;
    }
    return 1;
}

double finance_rows_height(InvoiceState& st, const Finance& f)
{
    const size_t n = finance_per_row(st, f);
    return 26 + 12 * double((f.items.size() + n - 1) / n);
}

std::string referrer_of(InvoiceState& st) { return trim(st.books.meta_get("qref." + std::to_string(st.v.id), "")); }

bool finance_printed(const InvoiceState& st) { return st.v.id != 0 && st.base == "Sales"; }

double finance_height(InvoiceState& st)
{
    if (!finance_printed(st))
        return 0;
    double h = 0;
    if (std::optional<Finance> f = finance_of(st))
        h += finance_rows_height(st, *f);
    if (!referrer_of(st).empty())
        h += 16;
    return h;
}

void finance_block(InvoiceState& st, double& y)
{
    Page& p = st.page;
    const double CW = st.CW;
    if (std::optional<Finance> f = finance_of(st)) {
        p.text(34, y + 11, "Finance Details", true, 8.2, false);
        if (!f->loan_no.empty())
            invoice_text(st, TextKind::Words, CW * 0.5 + 30, y + 11, CW * 0.5 - 4, "Loan / DO No. : " + f->loan_no,
                         true, 7.8, 'r');
        const auto& items = f->items;
        const size_t n = finance_per_row(st, *f);
        const double step = CW / double(n);
        for (size_t k = 0; k < items.size(); ++k) {
            double ix = double(k % n) * step + 34, iy = y + 24 + 12 * double(k / n);
            p.text(ix, iy, items[k].first + " :", false, 7.6, false);
            invoice_text(st, k == 0 ? TextKind::Words : TextKind::Figure, ix + 92, iy, step - 98, items[k].second,
                         true, 8, 'l', true);
        }
        y += finance_rows_height(st, *f);
        p.line(st.x0, y, st.xR, y, 0.5);
    }
    const std::string ref = referrer_of(st);
    if (!ref.empty()) {
        p.text(34, y + 11, "Referred by :", false, 7.4, false);
        invoice_text(st, TextKind::Words, 92, y + 11, CW - 66, ref, true, 8, 'l', true);
        y += 16;
        p.line(st.x0, y, st.xR, y, 0.5);
    }
}

constexpr double kAmountWordsStep = 11;

// The amount chargeable in words, wrapped to the page's width when long; none when
// the words are not printed.
std::vector<std::string> amount_words_lines(InvoiceState& st)
{
    if (!print_flag(st.books, "words"))
        return {};
    return wrap_lines(st.page, inr_words(st.grand_total), st.xR - 4 - 34, true, 8.8);
}

// The height of the blocks between the totals row and the foot, as they will be drawn.
double blocks_height(InvoiceState& st)
{
    Books& b = st.books;
    double h = 0;
    if (print_flag(b, "words") || print_flag(b, "eoe"))
        h += 26 + kAmountWordsStep * double(std::max<size_t>(amount_words_lines(st).size(), 1) - 1);
    if (st.v.rcm)
        h += 16;
    if (print_flag(b, "narr") && !trim(st.v.narration).empty())
        h += 16;
    h += finance_height(st);
    h += tax_summary_height(st);
    if (st.composition && st.base == "Sales")
        h += 18;
    return h;
}

constexpr double kFieldStep = 10;  // the lines of a wrapped number

// One row of the invoice-fields grid: two cells, each its caption over its
// value. A value too wide for its cell steps down a little, or wraps; the
// row grows by the lines it takes. Returns the row's height.
double field_row(InvoiceState& st, double top, double split, double halfW, const std::string& caption1,
                 const std::string& value1, const std::string& caption2, const std::string& value2)
{
    Page& p = st.page;
    size_t lines = 1;
    const std::pair<const std::string&, const std::string&> cells[] = {{caption1, value1}, {caption2, value2}};
    for (size_t c = 0; c < 2; ++c) {
        const double x = split + halfW * double(c);
        invoice_text(st, TextKind::Words, x + 2, top + 9, halfW - 4, cells[c].first, false, 7.4, 'l');
        const FitLines fit = fit_lines(p, cells[c].second, halfW - 4, true, 8.6, 7.4, 3);
        for (size_t i = 0; i < fit.lines.size(); ++i)
            invoice_text(st, TextKind::Figure, x + 2, top + 20 + kFieldStep * double(i), halfW - 4, fit.lines[i], true,
                         fit.size, 'l');
        lines = std::max(lines, fit.lines.size());
    }
    return 26 + kFieldStep * double(lines - 1);
}

int64_t grand_total_of(const Voucher& v)
{
    int64_t party_amount = 0;
    bool found = false;
    for (const Entry& e : v.entries)
        if (v.party != 0 && e.ledger == v.party) {
            party_amount = e.amount;
            found = true;
        }
    if (found && party_amount != 0)
        return party_amount < 0 ? -party_amount : party_amount;
    int64_t sum = 0;
    for (const InvLine& l : v.inv)
        sum += l.amount;
    return sum;
}

}

int64_t leading_number(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        neg = text[i++] == '-';
    int64_t n = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && n < 922337203685477580LL)
        n = n * 10 + (text[i++] - '0');
    return neg ? -n : n;
}

namespace {

// How a copy is laid out: the row that begins a new page (-1 for none) and
// whether the parties may stand beside the company block.
struct CopyPlan {
    int break_before = -1;
    bool parties_beside = false;
};

// Where the rows of a copy fell, as a drawing found them, and its pages.
struct RowsPlan {
    std::vector<int> row_pages;
    int item_rows = 0;
    bool totals_alone = false;
    int pages = 1;
};

// A page that draws nothing and measures as the real one: a copy is laid out
// on it first to learn where its rows fall.
class MeasurePage : public Page {
public:
    explicit MeasurePage(Page& real) : m_real(real)
    {
        width = real.width;
        height = real.height;
        fixed_size = real.fixed_size;
    }
    void begin_page() override {}
    void end_page() override {}
    void text(double, double, const std::string&, bool, double, bool) override {}
    void line(double, double, double, double, double) override {}
    void fill_rect(double, double, double, double, int) override {}
    double text_width(const std::string& text, bool bold, double size) override
    {
        return m_real.text_width(text, bold, size);
    }
    void image(double, double, double, double, const std::string&) override {}

private:
    Page& m_real;
};

RowsPlan draw_copy(Page& page, Books& books, const Voucher& v, const VoucherType* type, const std::string& copy_label,
                   std::vector<FittedText>* fitted, const CopyPlan& plan)
{
    InvoiceState st(page, books, v);
    st.fitted = fitted;
    st.break_before = plan.break_before;
    st.parties_beside = plan.parties_beside;
    const double W = page.width, H = page.height;
    st.xR = W - 30;
    st.CW = W - 60;
    const double x0 = st.x0, xR = st.xR, CW = st.CW;
    const double split = CW * 0.52 + 30, halfW = (xR - split) * 0.5;

    st.base = type ? type->base : std::string();
    st.composition = company_reg_type(books, v.date) == "Composition";
    const Ledger* party = books.ledger_by_id(v.party);
    st.title = invoice_title(books, st.base, st.composition);
    if (v.cancelled)
        st.title += " (Cancelled)";
    st.sign = st.base == "Sales" || st.base == "Debit Note" ? -1 : 1;
    for (const Entry& e : v.entries)
        for (const InvLine& l : e.inv) {
            st.has_items = true;
            st.any_discount = st.any_discount || l.disc != 0;
            st.item_total += l.amount;
        }
    for (const InvLine& l : v.inv) {
        st.has_items = true;
        st.any_discount = st.any_discount || l.disc != 0;
        st.item_total += l.amount;
    }

    // Title and copy name.
    invoice_text(st, TextKind::Words, x0, 34, CW, st.title, true, 12, 'c');
    if (!copy_label.empty())
        invoice_text(st, TextKind::Words, x0, 34, CW, "(" + copy_label + ")", false, 7.4, 'r', true);

    // Logo and company block.
    const std::string logo = print_logo(books);
    double cx = 34;
    if (!logo.empty()) {
        page.image(34, 46, 70, 50, logo);
        cx = 110;
    }
    double y = 54;
    for (const CompanyLine& l : company_block(books)) {
        double size = l.bold ? 8.6 : 7.8;
        for (const std::string& line : wrap_lines(page, l.text, split - cx - 4, l.bold, size)) {
            page.text(cx, y, line, l.bold, size, false);
            y += l.bold ? 11 : 9.6;
        }
    }
    double yL = y;
    if (!logo.empty() && yL < 102)
        yL = 102;

    // Invoice fields.
    double yR = 42;
    const bool purchase = purchase_side(st.base);
    yR += field_row(st, yR, split, halfW, purchase ? "Voucher No." : "Invoice No.", v.number.empty() ? "-" : v.number,
                    "Dated", fmt_date(v.date));
    page.line(split, yR, xR, yR, 0.4);
    if (!v.ref_no.empty() && print_flag(books, "ref")) {
        yR += field_row(st, yR, split, halfW, purchase ? "Supplier's Invoice No." : "Reference No.", v.ref_no,
                        "Reference Date", fmt_date(v.ref_date));
        page.line(split, yR, xR, yR, 0.4);
    }
    page.line(split + halfW, 42, split + halfW, yR, 0.4);

    // Parties, down the left part under the company block; when the copy is
    // laid closer, each in the part whose foot is the higher, so that a party
    // may stand under the invoice fields.
    struct Party {
        std::string heading, name, address, gstin, state;
    };
    std::vector<Party> parties;
    if (!v.ship_name.empty() && print_flag(books, "consignee"))
        parties.push_back({"Consignee (Ship to)", v.ship_name, v.ship_addr, v.ship_gstin, v.ship_state});
    if (party) {
        std::string addr = party->address;
        if (!party->phone.empty())
            addr += (addr.empty() ? "" : ", ") + std::string("Ph ") + party->phone;
        parties.push_back({purchase ? "Supplier (Bill from)" : "Buyer (Bill to)", party->name, addr,
                           ledger_gstin(*party, v.date), party->state});
    }
    double yP = yL + 2;
    bool left_open = false;
    auto open_left = [&] {
        if (!left_open)
            page.line(x0, yP, split, yP, 0.4);
        left_open = true;
    };
    if (!st.parties_beside)
        open_left();
    for (const Party& pt : parties) {
        if (st.parties_beside && yR < yP) {
            party_block(st, split, xR, yR, pt.heading, pt.name, pt.address, pt.gstin, pt.state);
        } else {
            open_left();
            party_block(st, x0, split, yP, pt.heading, pt.name, pt.address, pt.gstin, pt.state);
        }
    }
    const std::string number_line = std::string(purchase ? "Voucher No. " : "Invoice No. ") +
                                    (v.number.empty() ? "-" : v.number) + "   Dated " + fmt_date(v.date);
    const std::string party_line = party ? std::string(purchase ? "Supplier: " : "Buyer: ") + party->name : "";
    st.continued = number_line + (party ? "   " + party_line : "");
    // A party's name too long for one line with the number goes under it, wrapped whole.
    st.continued_lines = {st.continued};
    if (party && page.text_width(st.continued, false, 7.8) > st.CW) {
        st.continued_lines = {number_line};
        for (std::string& l : wrap_whole(page, party_line, st.CW, false, 7.8)) st.continued_lines.push_back(std::move(l));
    }
    const double yT = std::max(yR, yP);
    page.line(split, 42, split, yT, 0.4);

    // The item table; its amount column is sized for the grand total too.
    st.grand_total = grand_total_of(v);
    invoice_columns(st);
    st.table_top = yT;
    table_header(st);
    st.y = yT + 34;
    for (const Entry& e : v.entries)
        for (const InvLine& l : e.inv)
            invoice_lines(st, l);
    for (const InvLine& l : v.inv)
        invoice_lines(st, l);
    other_ledger_rows(st);
    // The Part's reserve, or more when the blocks and the foot, measured, need it.
    const BankBlock bank = bank_block(st);
    double foot = foot_height(st, bank);
    double reserve = std::max(invoice_reserve(st), 16 + blocks_height(st) + foot);
    // A tax summary that cannot stand on one page with the blocks and the foot
    // continues on the next: the table then keeps room for the blocks above the
    // summary and its first rows only.
    if (tax_summary_shown(st) && reserve > page.height - 129) {
        reserve = 16 + blocks_height(st) - tax_summary_height(st) + tax_summary_start_height(st);
    } else if (st.y > (H - 40) - reserve) {
        // The rows end below the usual room: when the blocks, laid closer,
        // fit under them, the totals row follows the rows on this page.
        st.close = true;
        const double close_foot = foot_height(st, bank);
        const double close_reserve = 16 + blocks_height(st) + close_foot;
        if (st.y + 4 <= (H - 40) - close_reserve) {
            foot = close_foot;
            reserve = close_reserve;
        } else {
            st.close = false;
        }
    }
    y = close_table(st, reserve);

    // Amount in words.
    const bool words = print_flag(books, "words"), eoe = print_flag(books, "eoe");
    if (words || eoe) {
        if (words)
            page.text(34, y + 9, "Amount Chargeable (in words)", false, 7.2, false);
        if (eoe)
            invoice_text(st, TextKind::Words, xR - 80, y + 9, 76, "E. & O.E", false, 7.2, 'r', true);
        const std::vector<std::string> lines = amount_words_lines(st);
        for (size_t i = 0; i < lines.size(); ++i)
            page.text(34, y + 21 + kAmountWordsStep * double(i), lines[i], true, 8.8, false);
        y += 26 + kAmountWordsStep * double(std::max<size_t>(lines.size(), 1) - 1);
        page.line(x0, y, xR, y, 0.5);
    }
    if (v.rcm) {
        VoucherGst g = reverse_charge_gst(books, v);
        auto mag = [](int64_t a) { return a < 0 ? -a : a; };
        std::string tax = g.igst != 0 ? "IGST " + fmt_amount(mag(g.igst), true)
                                      : "CGST " + fmt_amount(mag(g.cgst), true) + ",  SGST " +
                                            fmt_amount(mag(g.sgst), true);
        page.text(34, y + 11, "Whether tax is payable on reverse charge basis :  Yes", true, 7.8, false);
        invoice_text(st, TextKind::Figure, CW * 0.5 + 30, y + 11, CW * 0.5 - 4, "Tax on reverse charge:  " + tax, false,
                     7.6, 'r');
        y += 16;
        page.line(x0, y, xR, y, 0.5);
    }
    if (print_flag(books, "narr") && !trim(v.narration).empty()) {
        page.text(34, y + 11, "Remarks :", false, 7.4, false);
        invoice_text(st, TextKind::Words, 80, y + 11, CW - 56, v.narration, false, 8, 'l', true);
        y += 16;
        page.line(x0, y, xR, y, 0.5);
    }
    if (finance_printed(st))
        finance_block(st, y);
    if (tax_summary_shown(st))
        draw_tax_summary(st, y, foot + (st.composition && st.base == "Sales" ? 18 : 0));
    if (st.composition && st.base == "Sales") {
        page.text(34, y + 12, "Composition taxable person, not eligible to collect tax on supplies", false, 7.6,
                  false);
        y += 18;
    }

    draw_invoice_foot(st, bank, y);
    frame_box(page, st.frame_top, CW, (H - 40) - st.frame_top);
    if (print_flag(books, "footer_show"))
        invoice_text(st, TextKind::Words, x0, H - 28, CW, print_setting(books, "footer"), false, 7.4, 'c');
    return {st.row_pages, st.qty_lines, st.totals_alone, st.page_no};
}

// The row to begin the last page with, so that the totals row does not begin
// a page alone and the tax rows do not continue without an item: the last
// item row (the other ledgers' rows go with it), or else the last row; -1
// when nothing needs to move or the last page's rows begin with that row.
int row_to_carry(const RowsPlan& plan)
{
    if (plan.row_pages.empty())
        return -1;
    const int last = int(plan.row_pages.size()) - 1;
    int first = last;
    while (first > 0 && plan.row_pages[size_t(first - 1)] == plan.row_pages[size_t(last)])
        --first;
    const int last_item = plan.item_rows - 1;
    if (plan.totals_alone) {
        if (last_item > first)
            return last_item;
        return last > first ? last : -1;
    }
    // Tax and charge rows alone on a continuation page take the last item row with them.
    if (first > 0 && last_item >= 0 && last_item < first) {
        int item_first = last_item;
        while (item_first > 0 && plan.row_pages[size_t(item_first - 1)] == plan.row_pages[size_t(last_item)])
            --item_first;
        return last_item > item_first ? last_item : -1;
    }
    return -1;
}

}

void invoice_layout(Page& page, Books& books, const Voucher& v, const VoucherType* type, const std::string& copy_label,
                    std::vector<FittedText>* fitted)
{
    // Laid out first on a page that draws nothing: a copy that takes more than
    // a page is laid closer, with the parties beside the company block, when
    // that takes fewer pages; and its rows are planned so that the last page's
    // table does not begin without an item.
    MeasurePage probe(page);
    const RowsPlan usual = draw_copy(probe, books, v, type, copy_label, nullptr, {});
    if (usual.pages > 1) {
        const RowsPlan beside = draw_copy(probe, books, v, type, copy_label, nullptr, {-1, true});
        if (beside.pages < usual.pages) {
            draw_copy(page, books, v, type, copy_label, fitted, {row_to_carry(beside), true});
            return;
        }
    }
    draw_copy(page, books, v, type, copy_label, fitted, {row_to_carry(usual), false});
}

void print_copies(Page& page, Books& books, const Voucher& v, std::vector<FittedText>* fitted)
{
    const VoucherType* type = books.vtype_by_id(v.vtype);
    page_size(page, books, false);
    if (!type || !base_takes_items(type->base)) {
        page.begin_page();
        voucher_layout(page, books, v, type);
        page.end_page();
        return;
    }
    int64_t n = leading_number(print_setting(books, "copies"));
    int copies = n > 2 ? 3 : n == 2 ? 2 : 1;
    const bool label = print_flag(books, "copy_label");
    for (int k = 1; k <= copies; ++k) {
        page.begin_page();
        invoice_layout(page, books, v, type, label ? print_setting(books, "copy" + std::to_string(k)) : "", fitted);
        page.end_page();
    }
}

void print_saved_voucher(Page& page, Books& books, int64_t voucher_id, std::vector<FittedText>* fitted)
{
    Voucher v = load_voucher(books, voucher_id);
    print_copies(page, books, v, fitted);
}
