// The statement maker: rows drawn with the platform's PDF page canvas.
#include "tests/kit/statement_pdf.h"

#include <cstdio>
#include <random>

#include "platform/page_canvas.h"
#include "tests/kit/run_tool.h"

namespace kit {

namespace {

std::string amount_text(long long paise)
{
    long long rupees = paise / 100;
    std::string digits = std::to_string(rupees);
    std::string grouped;
    // Indian grouping: the last three digits, then pairs.
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        grouped += digits[i];
        int left = n - 1 - i;
        if (left > 0 && (left == 3 || (left > 3 && (left - 3) % 2 == 0))) grouped += ',';
    }
    char tail[8];
    std::snprintf(tail, sizeof tail, ".%02lld", paise % 100);
    return grouped + tail;
}

}

std::vector<CsvRow> statement_rows(int n, unsigned seed)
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
        std::snprintf(date, sizeof date, "%02d/%02d/2026", 1 + (i / 40) % 28, 1 + (i / 1120) % 12);
        const char* party = parties[rng() % 8];
        const char* kind = kinds[rng() % 5];
        char ref[24];
        std::snprintf(ref, sizeof ref, "%06u%06u", static_cast<unsigned>(rng() % 1000000), static_cast<unsigned>(i));
        std::string narration = std::string(kind) + "/" + ref + "/" + party;
        long long amount = 100 + static_cast<long long>(rng() % 2500000);
        bool out = rng() % 3 != 0;
        balance += out ? -amount : amount;
        rows.push_back({date, narration, std::to_string(100000 + i), out ? amount_text(amount) : "",
                        out ? "" : amount_text(amount), amount_text(balance < 0 ? -balance : balance)});
    }
    return rows;
}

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
    const int per_page = static_cast<int>((l.page_h - 2 * l.margin - 60) / l.row_h);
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

std::string libreoffice_pdf(const std::string& csv_path)
{
    std::size_t slash = csv_path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : csv_path.substr(0, slash);
    std::string name = csv_path.substr(slash + 1);
    std::string pdf = dir + "/" + name.substr(0, name.rfind('.')) + ".pdf";
    std::string cmd = "cd '" + dir + "' && HOME='" + dir + "' soffice -env:UserInstallation=file://" + dir +
                      "/lo-profile --headless --convert-to pdf --outdir '" + dir + "' '" + name + "'";
    std::string out;
    if (run_tool(cmd, &out) != 0) return {};
    FILE* f = std::fopen(pdf.c_str(), "rb");
    if (!f) return {};
    std::fclose(f);
    return pdf;
}

}
