// The flowed statement maker: cells laid out as paragraphs, drawn with the
// platform's PDF page canvas (Cairo and Pango) line by line.
#include "tests/kit/flowed_statement.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "platform/page_canvas.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/tempdir.h"
#include "util/dates.h"
#include "util/file_text.h"

namespace kit {

namespace {

// One made-up counterparty. flowed_rows joins its narrations from these fields and flowed_party
// cuts the name out again at the next slash or hyphen, so a name added here must contain neither.
// The first four letters of ifsc serve as the bank code in the slash layout.
struct Party {
    const char* name;
    const char* vpa;
    const char* ifsc;
};

// flowed_rows picks a party with rng() % 7 and a remark with rng() % 5, so those numbers and the
// sizes of these tables have to change together.
const Party parties[] = {
    {"NARESH PATIL", "naresh.patil@okaxis", "SBIN0000960"},
    {"SAROJA RAMAN", "sarojaraman@oksbi", "CNRB0002417"},
    {"LAKSHMI NARAYANAN", "lnarayanan@ybl", "IOBA0001182"},
    {"NEW INDIA HARDWARE", "newindiahw@okicici", "ICIC0006621"},
    {"MAHALAXMI ENTERPRISES", "mahalaxmi.ent@okhdfcbank", "HDFC0000240"},
    {"VENKATESWARA TEXTILES", "vtextiles@paytm", "UBIN0531448"},
    {"GURU KRUPA MEDICALS", "gurukrupa@ibl", "BARB0VJMAHA"},
};

const char* const remarks[] = {"Paid via PhonePe", "Collect Request", "Merchant", "NA", "Payment from Phone"};
const char* const month_names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Splits a yyyymmdd number by division: 20260410 gives day 10, month 4 and year 2026, shown as "10
// Apr 2026" or "10/04/2026". With words set the month must be 1 to 12, because it indexes
// month_names after one is taken off.
std::string date_text(int d, bool words)
{
    char t[24];
    if (words) std::snprintf(t, sizeof t, "%02d %s %04d", d % 100, month_names[d / 100 % 100 - 1], d / 10000);
    else std::snprintf(t, sizeof t, "%02d/%02d/%04d", d % 100, d / 100 % 100, d / 10000);
    return t;
}

// The lines of a paragraph flowed into width (device units).
std::vector<std::string> flow(plat::PageCanvas& canvas, const std::string& text, int width, const plat::PageFont& font,
                              FlowedLayout::Wrap wrap)
{
    std::vector<std::string> lines;
    // Each candidate line is measured whole in the real font, so breaks follow glyph widths and
    // not a character count.
    auto fits = [&](const std::string& s) { return canvas.text_width(s, font) <= width; };
    auto trimmed = [](std::string s) {
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    };
    std::string cur;
    // Adds characters to cur until one no longer fits, then closes the line and starts the next
    // with that character. If each character took one unit and width were 2, "AB CD" would give
    // "AB", drop the blank that overflowed and go on with "CD". Blanks are skipped while cur is
    // empty, so no line starts with one. The last line stays in cur, for the code after it to
    // extend or push.
    auto by_chars = [&](const std::string& s) {
        for (char c : s) {
            if (cur.empty() && c == ' ') continue;
            if (fits(cur + c)) {
                cur += c;
                continue;
            }
            lines.push_back(trimmed(cur));
            cur = c == ' ' ? std::string() : std::string(1, c);
        }
    };
    if (wrap == FlowedLayout::Wrap::chars) {
        by_chars(text);
    } else {
        std::size_t i = 0;
        while (i < text.size()) {
            std::size_t j = text.find(' ', i);
            if (j == std::string::npos) j = text.size();
            const std::string word = text.substr(i, j - i);
            i = j + 1;
            // Two blanks in a row give an empty word; skipping it leaves a single blank between
            // the words on a line.
            if (word.empty()) continue;
            if (!cur.empty() && fits(cur + " " + word)) {
                cur += " " + word;
                continue;
            }
            if (!cur.empty()) lines.push_back(cur);
            cur.clear();
            // A word that starts a line goes through by_chars, so one wider than the cell is
            // split. Its tail stays in cur, where the next word may join it: at one unit a
            // character and a width of 3, "AB CDEFG H" gives "AB", "CDE", "FG" and "H".
            by_chars(word);
        }
    }
    if (!cur.empty()) lines.push_back(trimmed(cur));
    // Empty text still gives one empty line, so a caller can rely on at least one line per cell.
    if (lines.empty()) lines.push_back({});
    return lines;
}

}

std::string random_digits(std::mt19937& rng, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + (i == 0 ? 1 + rng() % 9 : rng() % 10));
    return s;
}

// Only a blank starts a new word, so a letter after a hyphen or digit is made small: "GURU KRUPA"
// becomes "Guru Krupa", but "A-ONE" becomes "A-one". Bytes outside A to Z and a to z pass through
// unchanged.
std::string title_words(const std::string& s)
{
    std::string out = s;
    bool start = true;
    for (char& c : out) {
        if (start && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        else if (!start && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        start = c == ' ';
    }
    return out;
}

// The order has to follow the enum from f_date to f_balance, since the code that draws and
// converts rows takes cells by those indexes.
CsvRow statement_heading()
{
    return {"Txn Date", "Value Date", "Narration", "Ref No./Cheque No.", "Withdrawal", "Deposit", "Balance"};
}

// day is the caller's running day number and only moves forward, so rows come out in date order.
// Row 0 stays on the starting day and makes no draw for the move. A later value date is worked out
// without changing day, so it does not shift the next row.
std::pair<int, int> next_row_dates(std::mt19937& rng, int& day, int i)
{
    if (i > 0 && rng() % 5 < 2) ++day;
    const int d = date_from_days(day);
    return {d, date_from_days(day + (rng() % 4 == 0 ? 1 : 0))};
}

std::vector<CsvRow> flowed_rows(int n, unsigned seed, int first)
{
    // All choices come from this one generator, so adding, dropping or reordering a draw changes
    // the rows that follow for the same seed.
    std::mt19937 rng(seed);
    std::vector<CsvRow> rows{statement_heading()};
    long long balance = 25000000;
    int day = days_from_date(first);
    for (int i = 0; i < n; ++i) {
        const auto [d, vd] = next_row_dates(rng, day, i);
        const Party& p = parties[rng() % 7];
        const std::string rrn = random_digits(rng, 12);
        // Ten equally likely kinds: three give the slash UPI layout, two (the default) cash, and
        // one each the hyphen UPI layout, NEFT, IMPS, cheques, and charges or interest.
        const int kind = static_cast<int>(rng() % 10);
        long long amount = 100 + static_cast<long long>(rng() % 4000000);
        bool out = rng() % 2 == 0;
        std::string narration, reference;
        switch (kind) {
        case 0:
        case 1:
        case 2: {
            std::string bank = std::string(p.ifsc).substr(0, 4);
            narration = std::string(out ? "UPI/DR/" : "UPI/CR/") + rrn + "/" + p.name + "/" + bank + "/" + p.vpa + "/" +
                        remarks[rng() % 5];
            reference = rrn;
            break;
        }
        case 3: {
            std::string remark = remarks[rng() % 5];
            for (char& c : remark)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            narration = std::string("UPI-") + p.name + "-" + p.vpa + "-" + p.ifsc + "-" + rrn + "-" + remark;
            // The reference is the narration's 12-digit number padded to 16 with zeros, so here
            // the two cells do not hold identical text.
            reference = "0000" + rrn;
            break;
        }
        case 4: {
            narration = std::string(out ? "NEFT DR-" : "NEFT CR-") + p.ifsc + "-" + p.name + "-INVOICE " +
                        std::to_string(100 + rng() % 900);
            const char* utr_banks[] = {"ICICN", "HDFCN", "SBINN", "UTIBN"};
            reference = utr_banks[rng() % 4] + random_digits(rng, 13);
            break;
        }
        case 5:
            narration = std::string("IMPS/P2A/") + rrn + "/" + p.name + "/" + (out ? "SUPPLY BILL" : "ORDER ADVANCE");
            reference = rrn;
            break;
        case 6:
            narration = std::string(out ? "CHQ PAID TO " : "CHQ DEP FROM ") + p.name;
            reference = random_digits(rng, 6);
            break;
        case 7:
            // Both branches replace the amount drawn above, and the reference stays empty, as it
            // does for cash.
            if (out) {
                narration = "SMS ALERT CHARGES 01-01-2026 TO 31-03-2026";
                amount = 1770;
            } else {
                narration = "INT.PD:01-04-2026 TO 30-06-2026";
                amount = 100 + static_cast<long long>(rng() % 300000);
            }
            break;
        default:
            narration = out ? "ATM WDL SBI ATM ANDHERI EAST MUMBAI" : "CASH DEPOSIT BY SELF AT BRANCH";
            break;
        }
        // A withdrawal larger than the balance becomes a deposit of the same amount, which keeps
        // the balance at zero or more: with 1,000 left and an amount of 1,500, the row adds 1,500
        // and leaves 2,500.
        if (out && amount > balance) out = false;
        balance += out ? -amount : amount;
        rows.push_back({date_text(d, false), date_text(vd, false), narration, reference, out ? indian_amount(amount) : "",
                        out ? "" : indian_amount(amount), indian_amount(balance)});
    }
    return rows;
}

// Reads the name back by the layout the prefix announces. A narration with neither UPI prefix
// leaves name empty, and so the result.
std::string flowed_party(const std::string& narration)
{
    std::string name;
    if (narration.rfind("UPI/", 0) == 0) {
        // Position 7 is just past "UPI/DR/" or "UPI/CR/", so the first slash found, at 19, ends
        // the 12-digit number, and the name runs from 20 up to the slash after it.
        std::size_t a = narration.find('/', 7);
        name = narration.substr(a + 1, narration.find('/', a + 1) - a - 1);
    } else if (narration.rfind("UPI-", 0) == 0) {
        name = narration.substr(4, narration.find('-', 4) - 4);
    }
    return title_words(name);
}

// rows[0] must be the heading, as page_top reads it even when no data rows follow. Positions are
// kept in points, with y growing down the page, and are turned into device units only when drawn
// or measured.
bool write_flowed_statement(const std::string& path, const std::vector<CsvRow>& rows, const FlowedLayout& l)
{
    constexpr double unit = 10;   // device units a point
    const double page_w = 595, page_h = 842, margin = 28;
    // 72 * unit is 720 device units an inch, so a point is 10 units. Font sizes and the widths
    // given to flow use the same factor: 8-point text is 80 units.
    auto canvas = plat::PageCanvas::document(path, page_w, page_h, 72 * unit);
    if (!canvas || !canvas->ok()) return false;
    plat::PageFont font;
    font.px = static_cast<int>(l.font_pt * unit);
    plat::PageFont bold = font;
    bold.bold = true;
    plat::PageFont head = bold;
    head.px = static_cast<int>(12 * unit);
    const double step = l.font_pt * 1.2, pad = l.pad;

    // Left edges of the text columns, right edges of the amounts.
    const double x_date = margin;
    // The default layout puts the left edges at 28, 74, 124 and 248 and the right edges at 380,
    // 450 and 524, inside the right margin at 567. Without a value date the narration moves to 78.
    // Any width added to the narration or reference pushes the amounts right by as much.
    const double x_value = x_date + 46;
    const double x_narr = (l.value_date ? x_value + 46 : x_value) + 4;
    const double x_ref = x_narr + l.narration_width + 6;
    const double x_out = (l.reference_width > 0 ? x_ref + l.reference_width : x_ref) + 70;
    const double x_in = x_out + 70, x_bal = x_in + 74;

    auto draw = [&](double x, double y, const std::string& t, const plat::PageFont& f, bool right = false) {
        if (t.empty()) return;
        int px = static_cast<int>(x * unit);
        // For amounts x is the right edge, so the measured width is taken off to find where the
        // text starts.
        if (right) px -= canvas->text_width(t, f);
        canvas->text(px, static_cast<int>(y * unit), t, f);
    };
    std::vector<const CsvRow*> order;
    // Starting at 1 leaves the heading out, so the reversal below moves data rows only.
    for (std::size_t i = 1; i < rows.size(); ++i) order.push_back(&rows[i]);
    if (l.newest_first) std::reverse(order.begin(), order.end());

    // Repeats the bank lines and column names on each page and returns where the first row's top
    // lies: with the default font and pad, 84 + 4 + 4.8 = 92.8 points.
    auto page_top = [&] {
        double y = margin + 14;
        draw(margin, y, "STATE BANK OF TESTING", head);
        y += 18;
        draw(margin, y, "A/C No.: XXXXXX7890   IFSC: SBIN0004321", font);
        y += 24;
        const CsvRow& h = rows[0];
        draw(x_date, y, h[f_date], bold);
        if (l.value_date) draw(x_value, y, h[f_value_date], bold);
        draw(x_narr, y, h[f_narration], bold);
        if (l.reference_width > 0) draw(x_ref, y, "Ref No.", bold);
        draw(x_out, y, h[f_out], bold, true);
        draw(x_in, y, h[f_in], bold, true);
        draw(x_bal, y, h[f_balance], bold, true);
        return y + pad + step * 0.5;
    };
    double top = page_top();
    for (const CsvRow* rp : order) {
        const CsvRow& r = *rp;
        const std::vector<std::string> narr =
            flow(*canvas, r[f_narration], static_cast<int>(l.narration_width * unit), font, l.wrap);
        std::vector<std::string> ref;
        if (l.reference_width > 0)
            ref = flow(*canvas, r[f_reference], static_cast<int>(l.reference_width * unit), font,
                       FlowedLayout::Wrap::chars);
        // The cell with the most lines sets the row's height: three lines of 8-point text give 3 *
        // 9.6 + 4 = 32.8 points.
        const std::size_t lines = std::max<std::size_t>({narr.size(), ref.size(), 1});
        const double height = static_cast<double>(lines) * step + pad;
        // Checked before anything of the row is drawn, so a row that would pass 814 points moves
        // whole to the next page.
        if (top + height > page_h - margin) {
            canvas->show_page();
            top = page_top();
        }
        const double ascent = l.font_pt * 0.9;
        // A cell of k lines starts down by the room it leaves when centred.
        auto first_baseline = [&](std::size_t k) {
            // lines is at least as large as each k passed in, so the unsigned subtraction cannot
            // wrap. In a three-line row with middle set, a single line moves down (3 - 1) * 9.6 /
            // 2 = 9.6 points, level with the second line.
            const double slack = l.middle ? (static_cast<double>(lines - k) * step) / 2 : 0;
            return top + pad / 2 + slack + ascent;
        };
        const double y1 = first_baseline(1);
        const bool words = l.words_dates;
        auto shown_date = [&](const std::string& ddmmyyyy) {
            if (!words) return ddmmyyyy;
            return date_text(date_of(ddmmyyyy), true);
        };
        draw(x_date, y1, shown_date(r[f_date]), font);
        if (l.value_date) draw(x_value, y1, shown_date(r[f_value_date]), font);
        for (std::size_t k = 0; k < narr.size(); ++k) draw(x_narr, first_baseline(narr.size()) + k * step, narr[k], font);
        for (std::size_t k = 0; k < ref.size(); ++k) draw(x_ref, first_baseline(ref.size()) + k * step, ref[k], font);
        draw(x_out, y1, r[f_out], font, true);
        draw(x_in, y1, r[f_in], font, true);
        draw(x_bal, y1, r[f_balance], font, true);
        top += height;
    }
    return canvas->finish();
}

std::string calc_flowed_statement(const std::string& dir, const std::vector<CsvRow>& rows, CalcAnchor anchor,
                                  bool newest_first)
{
    std::string body;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        // The heading stays first and the others are counted from the end: four rows come out as
        // 0, 3, 2, 1.
        const std::size_t i = newest_first && k > 0 ? rows.size() - k : k;
        // A copy, because the dates are rewritten below and the caller's rows must keep theirs.
        // The heading is passed over, its cells being names and not dates.
        CsvRow r = rows[i];
        if (i > 0) {
            r[f_date] = date_text(date_of(r[f_date]), true);
            r[f_value_date] = date_text(date_of(r[f_value_date]), true);
        }
        body += "<table:table-row table:style-name=\"ro\">";
        // Cells from f_out on are amounts and take the right-aligned style; those before it take
        // the wrapping one.
        for (std::size_t c = 0; c < r.size(); ++c)
            body += std::string("<table:table-cell table:style-name=\"") + (c >= f_out ? "rt" : "wr") +
                    "\" office:value-type=\"string\"><text:p>" + xml_escape(r[c]) + "</text:p></table:table-cell>";
        body += "</table:table-row>\n";
    }
    // One width in inches for each CSV column, 6 inches in all. A further column needs an entry
    // here and a higher bound in the loop below.
    const double widths[] = {0.75, 0.75, 1.3, 0.7, 0.8, 0.8, 0.9};
    std::string styles, columns;
    for (int i = 0; i < 7; ++i) {
        styles += "<style:style style:name=\"co" + std::to_string(i) +
                  "\" style:family=\"table-column\"><style:table-column-properties style:column-width=\"" +
                  std::to_string(widths[i]) + "in\"/></style:style>";
        columns += "<table:table-column table:style-name=\"co" + std::to_string(i) + "\"/>";
    }
    const char* const vertical = anchor == CalcAnchor::middle ? "middle" : anchor == CalcAnchor::bottom ? "bottom" : "top";
    // A flat OpenDocument sheet, the whole document in one XML file. The rows and columns built
    // above refer to styles by name, so ro, wr, rt and co0 to co6 must be defined here under just
    // those names. The optimal row height lets a row grow with its wrapped text.
    const std::string doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.2\" "
        "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">\n<office:automatic-styles>" +
        styles +
        "<style:style style:name=\"ro\" style:family=\"table-row\"><style:table-row-properties "
        "style:use-optimal-row-height=\"true\"/></style:style>"
        "<style:style style:name=\"wr\" style:family=\"table-cell\"><style:table-cell-properties "
        "fo:wrap-option=\"wrap\" style:vertical-align=\"" + vertical + "\"/><style:text-properties fo:font-size=\"8pt\"/></style:style>"
        "<style:style style:name=\"rt\" style:family=\"table-cell\"><style:table-cell-properties "
        "style:vertical-align=\"" + vertical + "\"/><style:paragraph-properties fo:text-align=\"end\"/><style:text-properties "
        "fo:font-size=\"8pt\"/></style:style>\n</office:automatic-styles>\n"
        "<office:body><office:spreadsheet><table:table table:name=\"Statement\">" +
        columns + "\n" + body + "</table:table></office:spreadsheet></office:body></office:document>\n";
    const std::string name = "flowed_calc";
    if (!write_file(dir + "/" + name + ".fods", doc)) return {};
    // HOME and the user profile both lie in dir, so the conversion runs apart from the user's own
    // LibreOffice profile and any instance holding it. dir must be an absolute path without blanks
    // or quotes, since it also stands in the file URL.
    const std::string cmd = "cd '" + dir + "' && HOME='" + dir + "' soffice -env:UserInstallation=file://" + dir +
                            "/lo-profile --headless --convert-to pdf --outdir '" + dir + "' '" + name + ".fods'";
    std::string out;
    if (run_tool(cmd, &out) != 0) return {};
    const std::string pdf = dir + "/" + name + ".pdf";
    // An exit code of zero is not enough: a PDF that reads back empty counts as a failed
    // conversion too.
    return read_file(pdf).empty() ? std::string() : pdf;
}

}
