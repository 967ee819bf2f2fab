// The statement maker: rows drawn with the platform's PDF page canvas.
#include "tests/kit/statement_pdf.h"

#include <cstdio>
#include <algorithm>
#include <random>

#include "platform/page_canvas.h"
#include "util/dates.h"
#include "tests/kit/run_tool.h"

namespace kit {

// The amount must not be negative, as a minus sign would be counted as a digit. 12345678 paise
// gives 123456 rupees, grouped as "1,23,456", and the remainder makes it "1,23,456.78".
std::string indian_amount(long long paise)
{
    long long rupees = paise / 100;
    std::string digits = std::to_string(rupees);
    std::string grouped;
    // Indian grouping: the last three digits, then pairs.
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        grouped += digits[i];
        // Digits still to come. In "123456" a comma follows the digit with 5 left and the one with
        // 3 left.
        int left = n - 1 - i;
        if (left > 0 && (left == 3 || (left > 3 && (left - 3) % 2 == 0))) grouped += ',';
    }
    char tail[8];
    std::snprintf(tail, sizeof tail, ".%02lld", paise % 100);
    return grouped + tail;
}

// The generator is seeded only from `seed` and reduced with %, not through a library distribution,
// so the rows repeat exactly. The order of the rng() calls is part of that: moving or adding one
// changes the rows for a given seed.
std::vector<CsvRow> statement_rows(int n, unsigned seed)
{
    static const char* parties[] = {"RAVI KUMAR", "SHREE GANESH TRADERS", "AMAZON PAY", "ELECTRICITY BOARD",
                                    "SUNITA DEVI", "KAVERI STORES", "MOBILE RECHARGE", "HDFC CARD PAYMENT"};
    static const char* kinds[] = {"UPI", "NEFT", "IMPS", "ATM WDL", "CHQ DEP"};
    std::mt19937 rng(seed);
    std::vector<CsvRow> rows;
    rows.push_back({"Date", "Narration", "Ref No", "Withdrawal", "Deposit", "Balance"});
    // In paise: the statement opens at 50,000.00.
    long long balance = 5000000;
    for (int i = 0; i < n; ++i) {
        char date[16];
        // Forty rows a day and 28 days a month, so that each date exists in any month. Row 1120 is
        // the first of February, and after 13440 rows the dates start again in January.
        std::snprintf(date, sizeof date, "%02d/%02d/2026", 1 + (i / 40) % 28, 1 + (i / 1120) % 12);
        const char* party = parties[rng() % 8];
        const char* kind = kinds[rng() % 5];
        char ref[24];
        // The row number fills the second half, so two rows never share a reference even when the
        // random half repeats.
        std::snprintf(ref, sizeof ref, "%06u%06u", static_cast<unsigned>(rng() % 1000000), static_cast<unsigned>(i));
        std::string narration = std::string(kind) + "/" + ref + "/" + party;
        long long amount = 100 + static_cast<long long>(rng() % 2500000);
        bool out = rng() % 3 != 0;
        balance += out ? -amount : amount;
        // The balance can go below zero here and is printed without its sign, so a row's direction
        // cannot always be told from the balances; bank_rows keeps that property.
        rows.push_back({date, narration, std::to_string(100000 + i), out ? indian_amount(amount) : "",
                        out ? "" : indian_amount(amount), indian_amount(balance < 0 ? -balance : balance)});
    }
    return rows;
}

// Each cell is quoted because grouped amounts hold commas. Quotes inside a cell are not doubled,
// so cells must not contain any.
std::string to_csv(const std::vector<CsvRow>& rows)
{
    std::string out;
    for (const CsvRow& r : rows) {
        for (std::size_t i = 0; i < r.size(); ++i) {
            if (i) out += ',';
            out += '"' + r[i] + '"';
        }
        out += '\n';
    }
    return out;
}

bool write_statement_pdf(const std::string& path, const std::vector<CsvRow>& rows, const StatementLayout& l)
{
    auto canvas = plat::PageCanvas::document(path, l.page_w, l.page_h, 72);
    if (!canvas || !canvas->ok()) return false;
    plat::PageFont font;
    font.px = l.font_pt;
    plat::PageFont head = font;
    head.bold = true;
    head.px = l.font_pt + 4;
    // 60 is kept for the title lines and the heading. The default layout gives (842 - 72 - 60) /
    // 13, so 54 rows. It must come to at least 1, since the page loop advances only by the rows it
    // draws.
    const int per_page = static_cast<int>((l.page_h - 2 * l.margin - 60) / l.row_h);
    // Cells beyond the layout's columns are dropped. right_aligned is read for each column drawn,
    // and right_edges for each right-aligned one, so both must be as long as `columns` for full
    // rows.
    auto draw_row = [&](const CsvRow& r, double y, const plat::PageFont& f) {
        for (std::size_t c = 0; c < r.size() && c < l.columns.size(); ++c) {
            if (r[c].empty()) continue;
            int x = static_cast<int>(l.columns[c]);
            if (l.right_aligned[c]) x = static_cast<int>(l.right_edges[c]) - canvas->text_width(r[c], f);
            canvas->text(x, static_cast<int>(y), r[c], f);
        }
    };
    std::size_t i = 1;
    bool first = true;
    // `first` forces one page, so a statement without transactions still shows its titles. A new
    // page is begun only when rows remain, which avoids a blank one at the end.
    while (i < rows.size() || first) {
        if (!first) canvas->show_page();
        first = false;
        double y = l.margin + 14;
        canvas->text(static_cast<int>(l.margin), static_cast<int>(y), l.bank, head);
        y += 18;
        canvas->text(static_cast<int>(l.margin), static_cast<int>(y), l.account, font);
        y += 24;
        plat::PageFont bold = font;
        bold.bold = true;
        if (!rows.empty()) draw_row(rows[0], y, bold);
        y += l.row_h;
        for (int k = 0; k < per_page && i < rows.size(); ++k, ++i) {
            draw_row(rows[i], y, font);
            y += l.row_h;
        }
    }
    return canvas->finish();
}

// Like statement_rows it depends on the order of the rng() calls for its repeatability.
std::vector<CsvRow> bank_rows(int n, unsigned seed)
{
    static const char* parties[] = {"RAVI KUMAR", "SHREE GANESH TRADERS", "AMAZON PAY", "ELECTRICITY BOARD",
                                    "SUNITA DEVI", "KAVERI STORES", "MOBILE RECHARGE", "HDFC CARD PAYMENT"};
    static const char* kinds[] = {"UPI", "NEFT", "IMPS", "ATM WDL", "CHQ DEP"};
    std::mt19937 rng(seed);
    std::vector<CsvRow> rows;
    rows.push_back({"Date", "Narration", "Ref No", "Withdrawal", "Deposit", "Balance"});
    long long balance = 5000000;
    for (int i = 0; i < n; ++i) {
        char date[16];
        // The date is a yyyymmdd number, counted in days so that month ends come out right: row
        // 310 is 31 days on, 20260201, printed "01/02/2026".
        const int d = date_from_days(days_from_date(20260101) + i / 10);
        std::snprintf(date, sizeof date, "%02d/%02d/%04d", d % 100, d / 100 % 100, d / 10000);
        const char* party = parties[rng() % 8];
        const char* kind = kinds[rng() % 5];
        char ref[24];
        std::snprintf(ref, sizeof ref, "%06u%06u", static_cast<unsigned>(rng() % 1000000), static_cast<unsigned>(i));
        long long amount = 100 + static_cast<long long>(rng() % 2500000);
        // A withdrawal larger than the balance becomes a deposit, so the balance cannot go
        // negative. rng() stands first in the condition, so each row draws the same count of
        // numbers whichever way it goes.
        const bool out = rng() % 3 != 0 && amount <= balance;
        balance += out ? -amount : amount;
        rows.push_back({date, std::string(kind) + "/" + ref + "/" + party, std::to_string(100000 + i),
                        out ? indian_amount(amount) : "", out ? "" : indian_amount(amount), indian_amount(balance)});
    }
    return rows;
}

namespace {

struct Drawn {
    double x;
    std::string text;
    bool right = false;    // x is the right edge
};

// The printed lines of one transaction: line offsets (in line steps from the
// date line) and their cells.
using Printed = std::vector<std::pair<int, std::vector<Drawn>>>;

const char* month_names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Takes a row of six cells in the order of bank_rows. Empty amounts stay in the list as cells,
// because the heading is matched to cells by position; the drawing loop skips them.
Printed printed_row(const CsvRow& r, BankLayout layout, int serial)
{
    const std::string &date = r[0], &narration = r[1], &ref = r[2], &out = r[3], &in = r[4], &balance = r[5];
    switch (layout) {
    case BankLayout::columns:
        return {{0, {{36, date}, {96, narration}, {335, ref}, {440, out, true}, {505, in, true}, {570, balance, true}}}};
    // The one date serves both date columns. The mark starts at 554, just right of the balance's
    // right edge at 550.
    case BankLayout::value_date_marks:
        return {{0, {{36, date}, {86, date}, {140, narration}, {410, out, true}, {480, in, true}, {550, balance, true},
                     {554, "Cr"}}}};
    case BankLayout::amount_marks:
        // Exactly one of withdrawal and deposit is expected to be filled; an empty withdrawal
        // makes the row a "Cr".
        return {{0, {{36, date}, {96, narration}, {335, ref}, {470, out.empty() ? in : out, true},
                     {474, out.empty() ? "Cr" : "Dr"}}}};
    case BankLayout::newest_first:
        return {{0, {{30, std::to_string(serial)}, {52, date}, {104, narration}, {345, ref}, {450, out, true},
                     {510, in, true}, {570, balance, true}}}};
    case BankLayout::wrapped: {
        // The narration must be three parts joined by slashes. "UPI/123456000007/RAVI KUMAR" is
        // split into "UPI/", "123456000007/" and "RAVI KUMAR", the slashes staying with the part
        // before them, and "05/01/2026" into "05 Jan" and "2026".
        const std::size_t a = narration.find('/'), b = narration.find('/', a + 1);
        const std::string day = date.substr(0, 2);
        const std::string month = month_names[std::stoi(date.substr(3, 2)) - 1];
        return {{-1, {{96, narration.substr(0, a + 1)}}},
                {0, {{36, day + " " + month}, {96, narration.substr(a + 1, b - a)}, {305, ref}, {430, out, true},
                     {500, in, true}, {570, balance, true}}},
                {1, {{36, date.substr(6)}, {96, narration.substr(b + 1)}}}};
    }
    }
    return {};
}

// The names must follow the order of printed_row's cells, for the wrapped layout those of its date
// line. The Cr or Dr mark comes last there and gets no heading.
CsvRow heading_of(BankLayout layout)
{
    switch (layout) {
    case BankLayout::value_date_marks:
        return {"Date", "Value Date", "Description", "Debit", "Credit", "Balance"};
    case BankLayout::amount_marks:
        return {"Date", "Narration", "Chq/Ref", "Amount"};
    case BankLayout::newest_first:
        return {"Sr", "Date", "Narration", "Ref", "Withdrawal", "Deposit", "Balance"};
    default:
        return {"Date", "Narration", "Chq/Ref", "Withdrawal", "Deposit", "Balance"};
    }
}

}

// The first row only marks where the transactions begin: the heading drawn comes from heading_of,
// as its columns differ by layout.
bool write_bank_statement_pdf(const std::string& path, const std::vector<CsvRow>& rows, BankLayout layout)
{
    const double page_w = 595, page_h = 842, margin = 36;
    auto canvas = plat::PageCanvas::document(path, page_w, page_h, 72);
    if (!canvas || !canvas->ok()) return false;
    plat::PageFont font;
    font.px = 8;
    plat::PageFont bold = font;
    bold.bold = true;
    plat::PageFont head = bold;
    head.px = 12;
    const bool wrapped = layout == BankLayout::wrapped;
    const double step = wrapped ? 10 : 13;       // between the lines of one transaction
    const double between = wrapped ? 16 : 13;    // from one transaction to the next
    const double lines_each = wrapped ? 3 : 1;
    // The height of one transaction: 13 for a single line, 2 * 10 + 16 = 36 when wrapped. With 690
    // left on the page that makes 53 or 19 transactions, and one is never split over two pages.
    const double per_txn = (lines_each - 1) * step + between;
    const int per_page = static_cast<int>((page_h - 2 * margin - 80) / per_txn);
    std::vector<const CsvRow*> order;
    for (std::size_t i = 1; i < rows.size(); ++i) order.push_back(&rows[i]);
    // Rows come oldest first. Serials are numbered after this reversal, so 1 is the newest.
    if (layout == BankLayout::newest_first) std::reverse(order.begin(), order.end());
    const CsvRow heading = heading_of(layout);
    const std::vector<double> heading_x = [&] {
        // Only the x positions are used, not the texts. When wrapped, entry 0 is the line above
        // the date, so the date line is entry 1.
        std::vector<Drawn> cells = printed_row(rows.size() > 1 ? rows[1] : CsvRow(6, "0"), layout, 1)[wrapped ? 1 : 0].second;
        std::vector<double> xs;
        // A right-aligned column knows only its right edge, so its heading starts 40 to the left:
        // 530 for a balance ending at 570.
        for (const Drawn& d : cells) xs.push_back(d.right ? d.x - 40 : d.x);
        return xs;
    }();
    std::size_t i = 0;
    bool first = true;
    while (i < order.size() || first) {
        if (!first) canvas->show_page();
        first = false;
        double y = margin + 14;
        canvas->text(static_cast<int>(margin), static_cast<int>(y), "STATE BANK OF TESTING", head);
        y += 18;
        canvas->text(static_cast<int>(margin), static_cast<int>(y), "A/C No.: XXXXXX7890   IFSC: SBIN0004321", font);
        y += 24;
        for (std::size_t c = 0; c < heading.size() && c < heading_x.size(); ++c)
            canvas->text(static_cast<int>(heading_x[c]), static_cast<int>(y), heading[c], bold);
        // y is the date line. A wrapped transaction begins one step above it, so the extra step
        // keeps that line clear of the heading.
        y += between + (wrapped ? step : 0);
        for (int k = 0; k < per_page && i < order.size(); ++k, ++i) {
            const int serial = static_cast<int>(i) + 1;
            for (const auto& [offset, cells] : printed_row(*order[i], layout, serial)) {
                const int ly = static_cast<int>(y + offset * step);
                for (const Drawn& d : cells) {
                    if (d.text.empty()) continue;
                    int x = static_cast<int>(d.x);
                    if (d.right) x = static_cast<int>(d.x) - canvas->text_width(d.text, font);
                    canvas->text(x, ly, d.text, font);
                }
            }
            y += per_txn;
        }
    }
    return canvas->finish();
}

// A directory in the path should be absolute, because the command changes into it and then names
// it again for its output. It must hold no spaces or quotes, as it stands unquoted in the profile
// option.
std::string libreoffice_pdf(const std::string& csv_path, bool all_text)
{
    std::size_t slash = csv_path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : csv_path.substr(0, slash);
    // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
    std::string name = csv_path.substr(slash + 1);
    std::string pdf = dir + "/" + name.substr(0, name.rfind('.')) + ".pdf";
    // A profile of its own beside the file keeps the conversion apart from the user's settings and
    // from a LibreOffice already running.
    std::string cmd = "cd '" + dir + "' && HOME='" + dir + "' soffice -env:UserInstallation=file://" + dir +
                      "/lo-profile --headless" +
                      (all_text ? std::string(" --infilter=CSV:44,34,76,1,1/2/2/2/3/2/4/2/5/2/6/2,1033,true,false")
                                : std::string()) +
                      (all_text ? std::string(" --convert-to 'pdf:calc_pdf_Export:{\"SinglePageSheets\":{\"type\":\"boolean\","
                                              "\"value\":\"true\"}}'")
                                : std::string(" --convert-to pdf")) +
                      " --outdir '" + dir + "' '" + name + "'";
    std::string out;
    if (run_tool(cmd, &out) != 0) return {};
    // An exit status of 0 does not prove that a PDF was written, so the file is opened before its
    // path is returned.
    FILE* f = std::fopen(pdf.c_str(), "rb");
    if (!f) return {};
    std::fclose(f);
    return pdf;
}

}
