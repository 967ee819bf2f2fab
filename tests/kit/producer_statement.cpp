// The producers' statement maker: the rows, and each producer's source
// document (an HTML page for Writer, troff with tbl for groff) written as a
// bank's software writes it; the producer flows the cells and breaks the pages.
#include "tests/kit/producer_statement.h"

#include <cstdio>
#include <random>
#include <sstream>

#include "platform/page_canvas.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/tempdir.h"
#include "util/dates.h"
#include "util/file_text.h"

namespace kit {

namespace {

// One counterparty that producer_rows puts into narrations. The name and bank stand between
// slashes in UPI narrations and producer_party reads the name up to the next slash, so no name
// here may contain one. The first four letters of ifsc are used alone in IMPS rows.
struct Party {
    const char* name;
    const char* vpa;
    const char* ifsc;
    const char* bank;
};

// Rows pick an entry by rng() % party_count, so adding, removing or reordering entries changes the
// rows that a given seed yields. The second name has 48 characters, more than the passbook's
// 32-character pieces, so it is always cut there.
const Party parties[] = {
    {"NARESH PATIL", "naresh.patil@okaxis", "SBIN0000960", "State Bank of India"},
    {"SRI VENKATESWARA AGRO INDUSTRIES PRIVATE LIMITED", "svagro@okhdfcbank", "HDFC0000240", "HDFC BANK LTD"},
    {"LAKSHMI NARAYANAN", "lnarayanan@ybl", "IOBA0001182", "Indian Overseas Bank"},
    {"NEW INDIA HARDWARE", "newindiahw@okicici", "ICIC0006621", "ICICI Bank"},
    {"MAHALAXMI ENTERPRISES", "mahalaxmi.ent@okhdfcbank", "HDFC0000240", "HDFC BANK LTD"},
    {"GURU KRUPA MEDICAL AND GENERAL STORES", "gurukrupa@ibl", "BARB0VJMAHA", "Bank of Baroda"},
    {"ANNAPURNA KIRANA", "9876543210@paytm", "PYTM0123456", "Paytm Payments Bank"},
    {"SHREE GANESH TRADING COMPANY", "sgtco@axl", "UTIB0000123", "Axis Bank"},
    {"THIRUMALAI MURUGAN", "tmurugan@oksbi", "IDIB000T045", "Indian Bank"},
};
constexpr unsigned party_count = sizeof parties / sizeof parties[0];

// producer_rows indexes this with a literal 7, which must stay equal to the number of entries.
// "NA" stands twice and so comes up in two of seven draws.
const char* const remarks[] = {"Payment from Phone", "NA", "Paid via PhonePe", "Collect Request", "rent for june",
                               "INV 2231", "NA"};
const char* const month_names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// dd-mm-yyyy (sep '-'), dd/mm/yy (sep '/', short), "15 Apr 26" (words).
std::string shown(const std::string& ddmmyyyy, char sep, bool short_year = false, bool words = false)
{
    // The date is a number in the form yyyymmdd: "15-04-2026" gives 20260415, so d % 100 is 15, d
    // / 100 % 100 is 4 and d / 10000 % 100 is 26. The words form looks up the month less one, so
    // the month must be 1 to 12.
    const int d = date_of(ddmmyyyy);
    char t[24];
    if (words)
        std::snprintf(t, sizeof t, "%02d %s %02d", d % 100, month_names[d / 100 % 100 - 1], d / 10000 % 100);
    else if (short_year)
        std::snprintf(t, sizeof t, "%02d%c%02d%c%02d", d % 100, sep, d / 100 % 100, sep, d / 10000 % 100);
    else
        std::snprintf(t, sizeof t, "%02d%c%02d%c%04d", d % 100, sep, d / 100 % 100, sep, d / 10000);
    return t;
}

// troff text: a backslash printed as itself, a break allowed after each slash.
std::string troff_text(const std::string& s)
{
    // The table blocks turn hyphenation off, so a long "UPI/.../..." narration without blanks can
    // wrap only at the break points added here after its slashes.
    std::string out;
    for (char c : s) {
        if (c == '\\') out += "\\e";
        else if (c == '/') out += "/\\:";
        else out += c;
    }
    return out;
}

// A prefix test: rfind from position 0 can match only at the start. Both tbl_table and
// producer_reference ask it, so the references printed with the Dr/Cr table and those expected
// from it follow one rule.
bool is_cheque(const CsvRow& r) { return r[f_narration].rfind("CHQ", 0) == 0; }

std::string amount_of(const CsvRow& r)
{
    // producer_rows fills exactly one of the two amount cells, so an empty withdrawal means the
    // row is a deposit.
    return r[f_out].empty() ? r[f_in] + " Cr" : r[f_out] + " Dr";
}

// These texts go unescaped into HTML and troff. groff_mom puts the bank's name between double
// quotes and groff_me between apostrophes, so it may hold neither character.
const char* const head_bank = "STATE BANK OF TESTING";
const char* const head_account = "Account No : 00001234567890   IFSC : SBIN0004321";

// The commands name their files relative to dir, hence the cd, and && keeps them from running
// elsewhere if it fails. The path stands between apostrophes and so may not contain one. `said` is
// filled on success as well as on failure.
bool run_in(const std::string& dir, const std::string& command, std::string* said)
{
    std::string out;
    const int rc = run_tool("cd '" + dir + "' && " + command, &out);
    if (said) *said = out;
    return rc == 0;
}

// Writer's table of an HTML page, as net banking's download page: the date
// and value date as dd/mm/yy, the value date after the reference.
std::string writer_html(const std::string& dir, const std::vector<CsvRow>& rows, std::string* said)
{
    std::string h = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Statement</title>\n"
                    "<style>body{font-family:'DejaVu Sans';font-size:8pt} td,th{font-size:7pt;vertical-align:top}"
                    "</style></head><body>\n"
                    "<p><b>" + std::string(head_bank) + "</b></p><p>" + head_account + "</p>\n"
                    "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">\n"
                    "<colgroup><col width=\"52\"><col width=\"190\"><col width=\"78\"><col width=\"52\">"
                    "<col width=\"66\"><col width=\"66\"><col width=\"74\"></colgroup>\n"
                    "<thead><tr><th>Date</th><th>Narration</th><th>Chq./Ref.No.</th><th>Value Dt</th>"
                    "<th>Withdrawal Amt.</th><th>Deposit Amt.</th><th>Closing Balance</th></tr></thead>\n<tbody>\n";
    // Row 0 is the heading from statement_heading, and each maker writes its own heading instead,
    // so the loops over rows start at 1.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const CsvRow& r = rows[i];
        // Narration and reference are the free text cells and are escaped; dates and amounts are
        // formatted by this kit and go in as they are.
        h += "<tr><td>" + shown(r[f_date], '/', true) + "</td><td>" + xml_escape(r[f_narration]) + "</td><td>" +
             xml_escape(r[f_reference]) + "</td><td>" + shown(r[f_value_date], '/', true) +
             "</td><td align=\"right\">" + r[f_out] + "</td><td align=\"right\">" + r[f_in] +
             "</td><td align=\"right\">" + r[f_balance] + "</td></tr>\n";
    }
    h += "</tbody></table>\n<p>This is a computer generated statement.</p></body></html>\n";
    if (!write_file(dir + "/writer.html", h)) return {};
    const std::string cmd = "HOME='" + dir + "' soffice -env:UserInstallation=file://" + dir +
                            "/lo-profile --headless --infilter='HTML (StarWriter)' --convert-to pdf:writer_pdf_Export "
                            "--outdir '" + dir + "' writer.html";
    if (!run_in(dir, cmd, said)) return {};
    // soffice names its output after the input's stem, so writer.html becomes writer.pdf in the
    // --outdir folder.
    return dir + "/writer.pdf";
}

// A tbl table in boxed cells, the heading repeated on each page; narrations
// (and references, in a narrow column) as filled text blocks.
std::string tbl_table(const std::vector<CsvRow>& rows, bool marks)
{
    // ".TS H" opens a table whose heading, everything up to ".TH", is repeated by the macro
    // package on later pages. The semicolon separates cells, so a cell outside a text block may
    // not contain one.
    std::string t = ".TS H\nallbox tab(;);\n";
    if (marks) {
        // In each format the first line lays out the heading row and the second, ended by its
        // period, all rows after it. The number of columns must match the cells written in the
        // loop: six here with one marked amount, seven in the other branch with separate debit and
        // credit.
        t += "cb cb cb cb cb cb\nl l lw(2.1i) l r r.\n";
        t += "Tran Date;Value Date;Particulars;Chq No;Amount;Balance\n.TH\n";
    } else {
        t += "cb cb cb cb cb cb cb\nl l lw(1.9i) lw(0.75i) r r r.\n";
        t += "Txn Date;Value Date;Description;Ref No;Debit;Credit;Balance\n.TH\n";
    }
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const CsvRow& r = rows[i];
        if (marks) {
            // tbl wants "T{" at the end of a line and "T}" at the start of one, which is why line
            // breaks surround the narration. The reference is printed for cheque rows alone;
            // producer_reference gives an empty text for the others.
            t += shown(r[f_date], ' ', false, true) + ";" + shown(r[f_value_date], ' ', false, true) + ";T{\n.nh\n" +
                 troff_text(r[f_narration]) + "\nT};" + (is_cheque(r) ? r[f_reference] : "") + ";" + amount_of(r) + ";" +
                 r[f_balance] + " Cr\n";
        } else {
            t += shown(r[f_date], '-') + ";" + shown(r[f_value_date], '-') + ";T{\n.nh\n" + troff_text(r[f_narration]) +
                 "\nT};T{\n.nh\n" + troff_text(r[f_reference]) + "\nT};" + r[f_out] + ";" + r[f_in] + ";" + r[f_balance] +
                 "\n";
        }
    }
    return t + ".TE\n";
}

// Writes name.tr and turns it into name.pdf, both in dir, giving the PDF's path or an empty string
// on failure. Sources that hold a table need -t in args so that tbl runs first. The PDF is groff's
// standard output, redirected to the file.
std::string groff(const std::string& dir, const std::string& name, const std::string& source, const std::string& args,
                  std::string* said)
{
    if (!write_file(dir + "/" + name + ".tr", source)) return {};
    if (!run_in(dir, "groff " + args + " -Tpdf " + name + ".tr > " + name + ".pdf", said)) return {};
    return dir + "/" + name + ".pdf";
}

// The mom macros: Helvetica, justified text blocks, page numbers at the foot.
std::string groff_mom(const std::string& dir, const std::vector<CsvRow>& rows, std::string* said)
{
    // mom takes its page and type settings before ".START"; what follows is body text, so the
    // account line is printed once, above the table, while the three header parts return on later
    // pages.
    std::string s = ".PRINTSTYLE TYPESET\n.PAPER A4\n.L_MARGIN 0.5i\n.R_MARGIN 0.5i\n.T_MARGIN 0.7i\n.B_MARGIN 0.8i\n.FAMILY H\n.PT_SIZE 7.5\n"
                    ".AUTOLEAD 1.5\n.HY OFF\n.JUSTIFY\n.HEADER_LEFT \"" + std::string(head_bank) +
                    "\"\n.HEADER_CENTER \"Statement of Account\"\n.HEADER_RIGHT \"A/c 00001234567890\"\n"
                    ".PAGENUMBER_STYLE DIGIT\n.START\n" + head_account + "\n.SP\n";
    return groff(dir, "mom", s + tbl_table(rows, false), "-mom -t", said);
}

// The me macros: Times, one amount column marked Dr or Cr, three-part titles
// at the head and the foot of each page.
std::string groff_me(const std::string& dir, const std::vector<CsvRow>& rows, std::string* said)
{
    // The titles of ".he" and ".fo" are split by apostrophes into left, centre and right. The
    // centre is left empty here, and % stands for the page number.
    std::string s = ".pl 11.69i\n.ll 7.3i\n.po 0.5i\n.nr pp 8\n.nr tp 8\n.nr fp 8\n.ps 8\n.vs 10\n.nh\n.ad l\n"
                    ".he '" + std::string(head_bank) + "''Page %'\n.fo 'Statement of Account''Contd.'\n.pp\n" +
                    head_account + "\n.sp\n";
    return groff(dir, "me", s + tbl_table(rows, true), "-me -t", said);
}

// A passbook print in Courier: fixed columns, the narration cut every 32
// characters and the reference every 16 (inside words, as a line printer's
// program cuts them), one amount column with Dr or Cr, the balance with Cr,
// and the bank's head, the heading and a footer on every page.
std::string groff_passbook(const std::string& dir, const std::vector<CsvRow>& rows, std::string* said)
{
    // Fills with blanks on the right, or on the left for right-aligned cells. A text of w
    // characters or more comes back whole, so it would push the columns after it to the right.
    auto pad = [](std::string s, std::size_t w, bool right = false) {
        if (s.size() >= w) return s;
        return right ? std::string(w - s.size(), ' ') + s : s + std::string(w - s.size(), ' ');
    };
    // Cuts at fixed counts without regard to words: 70 characters give pieces of 32, 32 and 6. An
    // empty text gives one empty piece, so every row takes at least one line.
    auto cut = [](const std::string& s, std::size_t w) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < s.size(); i += w) out.push_back(s.substr(i, w));
        if (out.empty()) out.push_back({});
        return out;
    };
    // Lines per page including the five of the head. At 9 points a line they take 576 of the
    // page's roughly 842 points, which leaves room for the footer, so pages end at the ".bp"
    // written here and not where groff would break them.
    const int per_page = 64;
    std::string s = ".pl 11.69i\n.po 0.4i\n.ll 7.6i\n.ft CR\n.ps 7\n.vs 9\n.nf\n.nh\n";
    // Starting with a full page makes the first row call head(), which gives page 1 its heading.
    // Page 0 tells head() that there is no earlier page to close with a "Continued" line.
    int page = 0, used = per_page;
    auto head = [&] {
        if (page > 0) s += "\n" + pad("", 30) + "*** Continued on page " + std::to_string(page + 1) + " ***\n.bp\n";
        ++page;
        s += pad(head_bank, 80) + "Page " + std::to_string(page) + "\n" + head_account + "\n\n";
        s += pad("DATE", 11) + pad("VALUE DT", 11) + pad("PARTICULARS", 34) + pad("CHQ/REF NO", 18) +
             pad("AMOUNT", 16, true) + pad("BALANCE", 18, true) + "\n";
        // The rule is as wide as the columns together: 11 + 11 + 34 + 18 + 16 + 18 = 108. The
        // narration and reference columns are two wider than their pieces of 32 and 16, so a blank
        // gap always follows them.
        s += std::string(108, '-') + "\n";
        // The lines just written: bank and page, account, blank, headings and rule. This count
        // must change with the head.
        used = 5;
    };
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const CsvRow& r = rows[i];
        const std::vector<std::string> narr = cut(r[f_narration], 32), ref = cut(r[f_reference], 16);
        const std::size_t lines = std::max(narr.size(), ref.size());
        // Tested before anything is written, so a row is never split over two pages. With 62 lines
        // used, a row of three would reach 65, so it opens a new page and leaves 8 used there.
        if (used + static_cast<int>(lines) > per_page) head();
        for (std::size_t k = 0; k < lines; ++k) {
            // Dates, amount and balance stand on the row's first line only. Later lines begin with
            // 22 blanks, the width of the two date columns, so the cut pieces stay under their
            // headings.
            std::string line = k == 0 ? pad(shown(r[f_date], '/'), 11) + pad(shown(r[f_value_date], '/'), 11)
                                      : std::string(22, ' ');
            line += pad(k < narr.size() ? narr[k] : "", 34) + pad(k < ref.size() ? ref[k] : "", 18);
            if (k == 0) line += pad(amount_of(r), 16, true) + pad(r[f_balance] + " Cr", 18, true);
            while (!line.empty() && line.back() == ' ') line.pop_back();
            // A line printed as it stands: troff keeps its blanks in no-fill mode.
            s += (line.empty() ? std::string() : "\\&" + troff_text(line)) + "\n";
        }
        used += static_cast<int>(lines);
    }
    s += "\n" + pad("", 30) + "*** End of Statement ***\n";
    return groff(dir, "passbook", s, "", said);
}

// A PDF library's table in DejaVu Serif: narrations justified in their cell
// (the blanks of every line but the last stretched to fill it, a word too long
// for the cell cut where it ends), references wrapped in a narrow column,
// dates as "01-Apr-26", the amounts right-aligned, a page number at the foot.
// narr_w: the narration cell's width in points.
std::string cairo_justified(const std::string& dir, const std::vector<CsvRow>& rows, double narr_w, std::string* said)
{
    // Positions and widths in this function are in points, and the canvas works in tenths of a
    // point. draw multiplies by unit and width divides by it, so the 7 point font is asked for as
    // 70.
    constexpr double unit = 10;
    const double page_w = 595, page_h = 842, margin = 30, step = 8.6, pad = 3;
    const std::string path = dir + "/justified.pdf";
    auto canvas = plat::PageCanvas::document(path, page_w, page_h, 72 * unit);
    if (!canvas || !canvas->ok()) {
        if (said) *said = "Cairo could not write " + path;
        return {};
    }
    plat::PageFont font;
    font.family = "DejaVu Serif";
    font.px = static_cast<int>(7 * unit);
    plat::PageFont bold = font;
    bold.bold = true;
    auto width = [&](const std::string& t) { return canvas->text_width(t, font) / unit; };
    // With `right` set, x is the right edge of the text instead of its left.
    auto draw = [&](double x, double y, const std::string& t, const plat::PageFont& f, bool right = false) {
        if (t.empty()) return;
        int px = static_cast<int>(x * unit);
        if (right) px -= canvas->text_width(t, f);
        canvas->text(px, static_cast<int>(y * unit), t, f);
    };
    // The words of each line, breaking at blanks, a word wider than w cut.
    auto flow = [&](const std::string& text, double w) {
        // Begins with one empty line, so lines.back() is always valid and an empty narration still
        // yields a line.
        std::vector<std::vector<std::string>> lines(1);
        double used = 0;
        std::istringstream in(text);
        for (std::string word; in >> word;) {
            while (width(word) > w) {
                // At least one character is taken even if it alone is wider than the cell;
                // otherwise the word would never get shorter and the loop would not end.
                std::size_t n = 1;
                while (n < word.size() && width(word.substr(0, n + 1)) <= w) ++n;
                // A cut word starts on a line of its own, and each piece fills one line. What is
                // left of it goes on to the ordinary placing below, where further words may join
                // it.
                if (!lines.back().empty()) lines.emplace_back();
                lines.back().push_back(word.substr(0, n));
                lines.emplace_back();
                used = 0;
                word.erase(0, n);
            }
            // The blank before a word counts only when the line already has one. In a cell of 118
            // with 100 used, a word of 20 and a blank of 2 need 122, so the word moves to a new
            // line, where 20 are then used.
            const double need = (lines.back().empty() ? 0 : width(" ")) + width(word);
            if (!lines.back().empty() && used + need > w) {
                lines.emplace_back();
                used = 0;
            }
            used += lines.back().empty() ? width(word) : need;
            lines.back().push_back(word);
        }
        while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
        return lines;
    };
    // Left edges of the columns, then the right edges of the amounts. The narration cell starts at
    // 112, so a width of 150 ends it at 262 and one of 118 at 230; narr_w must stay below 158 to
    // keep clear of the references at 270.
    const double x_date = margin, x_value = 70, x_narr = 112, x_ref = 270, ref_w = 64;
    const double r_out = 412, r_in = 478, r_bal = 560;
    int page = 0;
    // Draws the head and the page number of a fresh page and returns where its first row starts,
    // 30 + 12 + 12 + 18 + 4 = 76 points down.
    auto page_top = [&] {
        ++page;
        double y = margin + 12;
        draw(margin, y, head_bank, bold);
        y += 12;
        draw(margin, y, head_account, font);
        y += 18;
        draw(x_date, y, "Txn Date", bold);
        draw(x_value, y, "Value Date", bold);
        draw(x_narr, y, "Description", bold);
        draw(x_ref, y, "Ref No.", bold);
        draw(r_out, y, "Debit", bold, true);
        draw(r_in, y, "Credit", bold, true);
        draw(r_bal, y, "Balance", bold, true);
        draw(page_w / 2 - 15, page_h - margin + 10, "Page " + std::to_string(page), font);
        return y + 4;
    };
    auto short_date = [](const std::string& ddmmyyyy) {
        const int d = date_of(ddmmyyyy);
        char t[16];
        std::snprintf(t, sizeof t, "%02d-%s-%02d", d % 100, month_names[d / 100 % 100 - 1], d / 10000 % 100);
        return std::string(t);
    };
    double top = page_top();
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const CsvRow& r = rows[i];
        const auto narr = flow(r[f_narration], narr_w);
        // References are cut by measured width at whatever character no longer fits, without
        // looking for blanks. Taking at least one character each time keeps the loop moving; an
        // empty reference gives no pieces.
        std::vector<std::string> ref;
        for (std::size_t a = 0; a < r[f_reference].size();) {
            std::size_t n = 1;
            while (a + n < r[f_reference].size() && width(r[f_reference].substr(a, n + 1)) <= ref_w) ++n;
            ref.push_back(r[f_reference].substr(a, n));
            a += n;
        }
        const std::size_t lines = std::max<std::size_t>({narr.size(), ref.size(), 1});
        // Rows must end above 842 - 30 - 6 = 806. A row of two lines is 2 * 8.6 + 3 = 20.2 high,
        // so from 790 it would reach 810.2 and goes whole to the next page. The height added to
        // top after drawing must stay the same as the one tested here.
        if (top + static_cast<double>(lines) * step + pad > page_h - margin - 6) {
            canvas->show_page();
            top = page_top();
        }
        const double y1 = top + pad + 6.3;
        draw(x_date, y1, short_date(r[f_date]), font);
        draw(x_value, y1, short_date(r[f_value_date]), font);
        for (std::size_t k = 0; k < narr.size(); ++k) {
            const std::vector<std::string>& words = narr[k];
            double total = 0;
            for (const std::string& w : words) total += width(w);
            const bool last = k + 1 == narr.size();
            // The space left in the cell is shared among the gaps: three words totalling 130 in a
            // cell of 150 get (150 - 130) / 2 = 10 points between them, so the last word ends at
            // the cell's edge. The last line, or a line of one word, keeps the font's own blank.
            const double gap = !last && words.size() > 1 ? (narr_w - total) / static_cast<double>(words.size() - 1)
                                                          : width(" ");
            double x = x_narr;
            for (const std::string& w : words) {
                draw(x, y1 + static_cast<double>(k) * step, w, font);
                x += width(w) + gap;
            }
        }
        for (std::size_t k = 0; k < ref.size(); ++k) draw(x_ref, y1 + static_cast<double>(k) * step, ref[k], font);
        draw(r_out, y1, r[f_out], font, true);
        draw(r_in, y1, r[f_in], font, true);
        draw(r_bal, y1, r[f_balance], font, true);
        top += static_cast<double>(lines) * step + pad;
    }
    if (!canvas->finish()) return {};
    return path;
}

}

// Builds n rows after a heading row, so the result has n + 1. All random choices come from one
// generator seeded with `seed`, so adding or moving a draw changes the rows that follow it.
std::vector<CsvRow> producer_rows(int n, unsigned seed, int first)
{
    std::mt19937 rng(seed);
    std::vector<CsvRow> rows{statement_heading()};
    long long balance = 35000000;
    int day = days_from_date(first);
    const char* const utr_banks[] = {"HDFCN", "SBINN", "ICICN", "UTIBN", "CNRBH"};
    for (int i = 0; i < n; ++i) {
        const auto [d, vd] = next_row_dates(rng, day, i);
        const Party& p = parties[rng() % party_count];
        // Drawn for every row, even for kinds that do not print it.
        const std::string rrn = random_digits(rng, 12);
        // Kinds 0 to 3 are UPI, a third of the draws on average; the default branch takes 11
        // alone.
        const int kind = static_cast<int>(rng() % 12);
        // Between 100 and 4000099. The charges, interest and card fee kinds below replace it.
        long long amount = 100 + static_cast<long long>(rng() % 4000000);
        bool out = rng() % 2 == 0;
        std::string narration, reference;
        switch (kind) {
        case 0:
        case 1:
        case 2:
        case 3:
            // producer_party relies on this order: "UPI", the 12 digits, then the name.
            narration = "UPI/" + rrn + "/" + p.name + "/" + p.vpa + "/" + p.bank + "/" + remarks[rng() % 7];
            reference = "UPI-" + rrn;
            break;
        case 4:
            // Made before the narration because the narration quotes it. Its 5 + 1 + 15 = 21
            // characters exceed the passbook's 16, so it is printed there in two pieces.
            reference = std::string(utr_banks[rng() % 5]) + "5" + random_digits(rng, 15);
            narration = "NEFT-" + reference + "-" + p.name + (rng() % 2 ? "-INV 4471" : "");
            break;
        case 5:
            narration = "IMPS-" + rrn + "-" + p.name + "-" + std::string(p.ifsc).substr(0, 4) + "-XXXXXXXX" +
                        random_digits(rng, 4) + "-" + (out ? "SUPPLY BILL" : "ORDER ADVANCE");
            reference = "MMT" + rrn;
            break;
        case 6:
            narration = out ? "ATM WDL-ATM CASH 3019 ANDHERI EAST MUMBAI" : "CASH DEPOSIT BY SELF AT BRANCH 01234";
            reference = out ? "S1ANMU23" : "";
            break;
        case 7:
            // Both wordings must begin with "CHQ", which is how is_cheque knows these rows.
            narration = std::string(out ? "CHQ PAID-MICR CTS-MUMBAI-" : "CHQ DEP-CLG-") + p.name;
            reference = "000" + random_digits(rng, 3);
            break;
        case 8:
            narration = out ? std::string("TO TRANSFER-INB ") + p.name + "-RENT"
                            : std::string("BY TRANSFER-NEFT*") + p.ifsc + "*N" + random_digits(rng, 9) + "*" + p.name;
            reference = "TRANSFER";
            break;
        case 9:
            if (out) {
                narration = "ACH D- BAJAJ FINANCE LTD-P400PHJ" + random_digits(rng, 7);
                reference = "NACH" + random_digits(rng, 8);
            } else {
                // The reference stays empty here, as it does for cash deposits and the card fee,
                // so readers of these rows must accept a row without one.
                narration = "NACH CR-DIVIDEND-TATA MOTORS LTD";
            }
            break;
        case 10:
            if (out) {
                narration = "SMS CHGS FOR 01-04-2026 TO 30-06-2026";
                amount = 1770;
            } else {
                narration = "INT.PD:01-04-2026 TO 30-06-2026";
                amount = 100 + static_cast<long long>(rng() % 300000);
            }
            break;
        default:
            narration = out ? "DEBIT CARD ANNUAL FEE INCL GST" : std::string("IMPS/P2A/") + rrn + "/" + p.name + "/NA";
            if (out) amount = 70800;
            reference = out ? "" : rrn;
            break;
        }
        // A withdrawal larger than the balance is booked as a deposit, which keeps the balance
        // from going below zero. Narration and reference were already worded for the first choice,
        // so a row's side is told by which amount cell is filled, not by its text.
        if (out && amount > balance) out = false;
        balance += out ? -amount : amount;
        char dd[16], vv[16];
        // Rows carry dates as dd-mm-yyyy, 20260415 becoming "15-04-2026", the form that shown and
        // short_date read back before restyling it.
        std::snprintf(dd, sizeof dd, "%02d-%02d-%04d", d % 100, d / 100 % 100, d / 10000);
        std::snprintf(vv, sizeof vv, "%02d-%02d-%04d", vd % 100, vd / 100 % 100, vd / 10000);
        rows.push_back({dd, vv, narration, reference, out ? indian_amount(amount) : "", out ? "" : indian_amount(amount),
                        indian_amount(balance)});
    }
    return rows;
}

const char* producer_name(Producer p)
{
    switch (p) {
    case Producer::writer_html: return "LibreOffice Writer, HTML table";
    case Producer::groff_mom_boxed: return "groff -mom, tbl allbox, justified";
    case Producer::groff_me_marks: return "groff -me, tbl allbox, Dr/Cr";
    case Producer::groff_passbook: return "groff Courier passbook";
    case Producer::cairo_justified: return "Cairo DejaVu Serif, justified";
    case Producer::cairo_justified_narrow: return "Cairo DejaVu Serif, justified in a narrow cell";
    }
    return "";
}

// The reference a reader can expect to find in this producer's PDF for the row. Only the Dr/Cr
// table leaves some out; the others print it in full, though it may be spread over several lines.
std::string producer_reference(Producer p, const CsvRow& row)
{
    if (p == Producer::groff_me_marks && !is_cheque(row)) return {};
    return row[f_reference];
}

// True when the program a producer needs is not there, after printing a line that says so; the
// caller should then skip that producer. The Cairo ones draw in this process and need no program.
bool producer_missing(Producer p)
{
    const char* probe = "command -v groff";
    const char* program = "groff";
    if (p == Producer::cairo_justified || p == Producer::cairo_justified_narrow) return false;
    if (p == Producer::writer_html) {
        // soffice can be installed without Writer, so finding the command is not enough. The probe
        // follows its links to the real program and looks for Writer's library beside it.
        probe = "s=$(command -v soffice) && test -e \"$(dirname \"$(readlink -f \"$s\")\")/libswlo.so\"";
        program = "LibreOffice Writer";
    }
    if (have_tool(probe)) return false;
    std::printf("skipped %s: %s is not installed\n", producer_name(p), program);
    return true;
}

// Returns the PDF's path, or an empty string if making it failed. Each maker uses a fixed file
// name in dir, and both Cairo variants write justified.pdf, so a second run in the same dir
// replaces the first result. Those two differ only in the narration cell's width.
std::string producer_statement(Producer p, const std::string& dir, const std::vector<CsvRow>& rows, std::string* said)
{
    switch (p) {
    case Producer::writer_html: return writer_html(dir, rows, said);
    case Producer::groff_mom_boxed: return groff_mom(dir, rows, said);
    case Producer::groff_me_marks: return groff_me(dir, rows, said);
    case Producer::groff_passbook: return groff_passbook(dir, rows, said);
    case Producer::cairo_justified: return cairo_justified(dir, rows, 150, said);
    case Producer::cairo_justified_narrow: return cairo_justified(dir, rows, 118, said);
    }
    return {};
}

std::string producer_party(const std::string& narration)
{
    if (narration.rfind("UPI/", 0) != 0) return {};
    // The search from 4 skips "UPI/" and finds the slash after the digits. In
    // "UPI/123456789012/ANNAPURNA KIRANA/..." a is 16, the name starts at 17 and the next slash is
    // at 33, so 33 - 16 - 1 = 16 characters are taken and passed to title_words.
    const std::size_t a = narration.find('/', 4);
    return title_words(narration.substr(a + 1, narration.find('/', a + 1) - a - 1));
}

}
