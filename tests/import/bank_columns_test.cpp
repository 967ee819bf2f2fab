// The statement reader where a page's heading row says which column a piece
// of text stands in: a passbook in a fixed pitch with the cheque column one
// blank after a full narration line, a value date under the date in its cell,
// a reference a few points right of a justified narrow cell, a currency word
// drawn before each amount, a rule of dashes under the last row, and a
// heading's second line at the top of the next page. Each row's narration,
// reference and party name are checked together.
#include <gtest/gtest.h>

#include "import/bank/matching.h"
#include "import/bank/statement.h"
#include "tests/import/bank_pages.h"

namespace {

// A line of a page: cells at x, each cut into words at its blanks as a PDF
// shows them (a piece a word, after a space glyph), every glyph pitch times
// the font size wide.
struct Drawn {
    double y;
    std::vector<std::pair<double, std::string>> cells;
};

pdf::PageText words_page(const std::vector<Drawn>& lines, double pitch, double size = 8)
{
    pdf::PageText p;
    p.width = 595;
    p.height = 842;
    const double w = pitch * size;
    for (const Drawn& l : lines)
        for (const auto& [x, text] : l.cells) {
            double at = x;
            bool blank = false;
            std::string word;
            double start = x;
            auto flush = [&] {
                if (word.empty()) return;
                p.pieces.push_back(pdf::TextPiece{start, start + w * static_cast<double>(word.size()), l.y, size, word, blank});
                word.clear();
            };
            for (char c : text) {
                if (c == ' ') {
                    flush();
                    blank = true;
                } else {
                    if (word.empty()) start = at;
                    word += c;
                }
                at += w;
            }
            flush();
        }
    return p;
}

struct Want {
    std::string narration;
    std::string reference;
};

struct Case {
    const char* id;
    std::vector<pdf::PageText> pages;
    std::vector<Want> rows;
};

// A narration broken at blanks into lines of at most n characters.
std::vector<std::string> wrap(const std::string& text, std::size_t n)
{
    std::vector<std::string> lines(1);
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t to = std::min(text.find(' ', from), text.size());
        const std::string word = text.substr(from, to - from);
        if (!lines.back().empty() && lines.back().size() + 1 + word.size() > n) lines.emplace_back();
        lines.back() += (lines.back().empty() ? "" : " ") + word;
        from = to + 1;
    }
    return lines;
}

// A row as printed: the value date or transaction type in extra.
struct Printed {
    const char* date;
    const char* narration;
    const char* ref;
    const char* out;
    const char* in;
    const char* balance;
    const char* extra = "";
};

// A row's amounts, right-aligned at their columns' ends (glyphs 4 points
// wide); before each, currency when given, 18 points left of it.
void add_money(Drawn& d, const Printed& r, double in_end, const char* currency = nullptr)
{
    auto at = [&](double end, const std::string& text) {
        const double x = end - 4.0 * static_cast<double>(text.size());
        if (currency) d.cells.push_back({x - 18, currency});
        d.cells.push_back({x, text});
    };
    if (*r.out) at(444, r.out);
    if (*r.in) at(in_end, r.in);
    at(570, r.balance);
}

// ---- a passbook printed in Courier: columns by character, the narration cut
// every 30 characters, the cheque column one blank after it.

double col(int c) { return 20 + 4.8 * c; }

// Right-aligned at the character column end (exclusive).
std::pair<double, std::string> right_at(int end, const std::string& text)
{
    return {col(end - static_cast<int>(text.size())), text};
}

std::vector<pdf::PageText> passbook()
{
    const Printed rows[] = {
        {"01/04/2026", "CHQ PAID-MICR CTS-MUMBAI-JOSEPH THOMAS TRADERS", "000742", "12,500.00", "", "87,500.00"},
        {"02/04/2026", "UPI/CR/612345678901/JOSEPH THOMAS/SBIN/jthomas@oksbi/NA", "", "", "2,000.00", "89,500.00"},
        {"03/04/2026", "UPI/CR/612345678902/ROYAL BAKERS/HDFC/royalb@okhdfc/Payment", "", "", "450.00", "89,950.00"},
        {"04/04/2026", "NEFT-SBINN52026040412345-SRI VENKATESWARA AGRO INDUSTRIES", "", "", "15,000.00", "1,04,950.00"},
        {"05/04/2026", "UPI/DR/612345678903/ANNAPURNA KIRANA/PUNB/akirana@ybl/NA", "", "300.00", "", "1,04,650.00"},
        {"06/04/2026", "CHQ PAID-MICR CTS-PUNE-MAHALAXMI ENTERPRISES LTD", "000743", "7,250.00", "", "97,400.00"},
        {"07/04/2026", "UPI/DR/612345678904/SHREE GANESH TRADING/UTIB/sgtco@axl/NA", "", "1,200.00", "", "96,200.00"},
        {"08/04/2026", "UPI/CR/612345678906/THIRUMALAI MURUGAN/SBIN/tmurugan@oksbi/NA", "", "", "700.00", "96,900.00"},
        {"09/04/2026", "UPI/DR/612345678907/GURU KRUPA MEDICAL/BARB/gurukrupa@ibl/NA", "", "90.00", "", "96,810.00"},
        {"10/04/2026", "UPI/CR/612345678905/LAKSHMI NARAYANAN/IOBA/ln@ybl", "", "", "9,000.00", "1,05,810.00"},
    };
    std::vector<Drawn> lines = {{60, {{col(0), "STATE BANK OF TESTING"}}},
                                {80, {{col(0), "DATE"}, {col(11), "PARTICULARS"}, {col(42), "CHQ.NO."},
                                      right_at(62, "WITHDRAWALS"), right_at(74, "DEPOSITS"), right_at(87, "BALANCE")}}};
    double y = 100;
    for (const Printed& r : rows) {
        const std::string n = r.narration;
        Drawn first{y, {{col(0), r.date}, {col(11), n.substr(0, 30)}}};
        if (*r.ref) first.cells.push_back({col(42), r.ref});
        if (*r.out) first.cells.push_back(right_at(62, r.out));
        if (*r.in) first.cells.push_back(right_at(74, r.in));
        first.cells.push_back(right_at(87, r.balance));
        lines.push_back(first);
        for (std::size_t at = 30; at < n.size(); at += 30) {
            y += 10;
            lines.push_back({y, {{col(11), n.substr(at, 30)}}});
        }
        y += 14;
    }
    return {words_page(lines, 0.6)};
}

// ---- the value date printed under the date, in the date's cell.

std::vector<pdf::PageText> value_dates_under()
{
    std::vector<Drawn> lines = {
        {80, {{36, "Txn Date / Value Date"}, {120, "Narration"}, {300, "Chq./Ref. No"}, {404, "Withdrawal"},
              {468, "Deposit"}, {530, "Balance"}}}};
    // The value date in extra.
    const Printed rows[] = {
        {"01/04/2026", "IMPS/P2A/608112345678/NARESH PATIL/Kotak Mahindra Bank", "", "", "5,000.00", "15,000.00", "01/04/2026"},
        {"02/04/2026", "CHQ PAID-MICR CTS-MUMBAI-MAHALAXMI ENTERPRISES", "000742", "2,000.00", "", "13,000.00", "03/04/2026"},
        {"03/04/2026", "UPI/DR/612345678903/ANNAPURNA KIRANA STORES/PUNB/akirana@ybl/NA", "", "300.00", "", "12,700.00", "03/04/2026"},
        {"04/04/2026", "NEFT-SBINN52026040412345-RAVI KUMAR-ADVANCE FOR MAY", "", "", "1,000.00", "13,700.00", "05/04/2026"},
        {"05/04/2026", "CHQ DEP-CLG-NEW INDIA HARDWARE AND PAINTS", "000459", "", "4,000.00", "17,700.00", "05/04/2026"},
        {"06/04/2026", "UPI/CR/612345678906/ROYAL BAKERS/HDFC/royalb@okhdfc/Payment", "", "", "450.00", "18,150.00", "06/04/2026"},
    };
    double y = 100;
    for (const Printed& r : rows) {
        const std::vector<std::string> parts = wrap(r.narration, 42);
        Drawn first{y, {{36, r.date}, {120, parts[0]}}};
        if (*r.ref) first.cells.push_back({300, r.ref});
        add_money(first, r, 500);
        lines.push_back(first);
        Drawn second{y + 10, {{36, r.extra}}};
        if (parts.size() > 1) second.cells.push_back({120, parts[1]});
        lines.push_back(second);
        y += 26;
    }
    return {words_page(lines, 0.5)};
}

// ---- a narrow justified narration cell (108 points) and the reference 6
// points right of it; its lines break at blanks, their words spread to fill
// the cell.

std::vector<pdf::PageText> justified_narrow()
{
    const double left = 110, right = 230, w = 4;   // 8 points, glyphs half as wide: 30 a line
    const Printed rows[] = {
        {"01/04/2026", "UPI/DR/612345/SAI KRUPA TEA STALL/UTIB/saikrupa@ybl/NA", "814008", "120.00", "", "9,880.00"},
        {"02/04/2026", "UPI/DR/612346/SHREE GANESH TRADING CO/UTIB/sgtco@axl/NA", "", "450.00", "", "9,430.00"},
        {"03/04/2026", "NEFT-SBINN52026-NEW INDIA HARDWARE AND PAINTS", "", "1,500.00", "", "7,930.00"},
        {"04/04/2026", "UPI/DR/612347/ROYAL BAKERS AND SWEETS/HDFC/royalb@okhdfc", "", "80.00", "", "7,850.00"},
        {"05/04/2026", "CHQ PAID-MICR CTS-PUNE MAHALAXMI ENTERPRISES LTD", "000742", "2,000.00", "", "5,850.00"},
    };
    std::vector<Drawn> lines = {{80, {{36, "Date"}, {left, "Narration"}, {236, "Chq./Ref. No"}, {404, "Withdrawal"},
                                      {468, "Deposit"}, {530, "Balance"}}}};
    double y = 100;
    for (const Printed& r : rows) {
        const std::vector<std::string> parts = wrap(r.narration, 30);
        for (std::size_t k = 0; k < parts.size(); ++k) {
            // Each word placed on its own; every line but the last spread to
            // fill the cell.
            const std::vector<std::string> words = wrap(parts[k], 1);
            double letters = 0;
            for (const std::string& s : words) letters += w * static_cast<double>(s.size());
            const double gap = k + 1 < parts.size() && words.size() > 1
                                   ? (right - left - letters) / static_cast<double>(words.size() - 1)
                                   : w;
            Drawn d{y, {}};
            double x = left;
            for (const std::string& s : words) {
                d.cells.push_back({x, s});
                x += w * static_cast<double>(s.size()) + gap;
            }
            if (k == 0) {
                d.cells.insert(d.cells.begin(), {36, r.date});
                if (*r.ref) d.cells.push_back({236, r.ref});
                add_money(d, r, 508);
            }
            lines.push_back(d);
            y += 10;
        }
        y += 6;
    }
    // Each word its own piece, no space glyph between: a typesetter's glue.
    pdf::PageText p;
    p.width = 595;
    p.height = 842;
    for (const Drawn& l : lines)
        for (const auto& [x, text] : l.cells)
            p.pieces.push_back(pdf::TextPiece{x, x + w * static_cast<double>(text.size()), l.y, 8, text, false});
    return {p};
}

// ---- "INR" drawn apart before every amount, a dash standing among the
// narration's words, and a rule of dashes under the last row.

std::vector<pdf::PageText> currency_and_rule()
{
    std::vector<Drawn> lines = {{80, {{36, "Date"}, {96, "Narration"}, {300, "Cheque No"}, {404, "Withdrawal"},
                                      {468, "Deposit"}, {530, "Balance"}}}};
    const Printed rows[] = {
        {"01/04/2026", "UPI/DR/612345678901/ANNAPURNA KIRANA/PUNB/akirana@ybl/NA", "", "300.00", "", "9,700.00"},
        {"02/04/2026", "CHQ PAID-MICR CTS-MUMBAI-MAHALAXMI ENTERPRISES", "000742", "2,000.00", "", "7,700.00"},
        {"03/04/2026", "UPI/CR/612345678902/ROYAL BAKERS/HDFC/royalb@okhdfc/NA", "", "", "450.00", "8,150.00"},
        {"04/04/2026", "NEFT-SBINN52026040412345-RAVI KUMAR-ADVANCE", "", "", "1,000.00", "9,150.00"},
        {"05/04/2026", "BY CASH DEPOSIT - BRANCH 0412", "", "", "500.00", "9,650.00"},
    };
    double y = 100;
    for (const Printed& r : rows) {
        Drawn d{y, {{36, r.date}, {96, r.narration}}};
        if (*r.ref) d.cells.push_back({300, r.ref});
        add_money(d, r, 508, "INR");
        lines.push_back(d);
        y += 13;
    }
    lines.push_back({y, {{36, std::string(104, '-')}}});
    lines.push_back({y + 13, {{36, "Statement generated on 10/04/2026 14:02"}}});
    return {words_page(lines, 0.5)};
}

// ---- a heading of two lines ("Tran" over "Type") on each page, a column of
// transaction types right of the narration.

std::vector<pdf::PageText> two_line_heading()
{
    auto heading = [](double y) {
        return std::vector<Drawn>{{y, {{36, "Date"}, {96, "Narration"}, {290, "Chq.No."}, {345, "Tran"}, {404, "Withdrawal"},
                                       {468, "Deposit"}, {530, "Balance"}}},
                                  {y + 9, {{345, "Type"}}}};
    };
    // The transaction type in extra.
    const std::vector<std::vector<Printed>> pages = {
        {{"01/04/2026", "NEFT-SBINN52026040412345-NARESH PATIL-ADVANCE", "", "", "5,000.00", "15,000.00", "TFR"},
         {"02/04/2026", "CHQ PAID-MICR CTS-MUMBAI-MAHALAXMI ENTERPRISES", "000742", "2,000.00", "", "13,000.00", "CLG"},
         {"03/04/2026", "CASH DEPOSIT BY SELF AT BRANCH 01234 ANDHERI EAST", "", "", "1,000.00", "14,000.00", "CASH"},
         {"04/04/2026", "UPI/DR/612345678903/ANNAPURNA KIRANA STORES/PUNB/akirana@ybl/NA", "", "300.00", "", "13,700.00", "TFR"}},
        {{"05/04/2026", "CHQ DEP-CLG-NEW INDIA HARDWARE AND PAINTS", "000459", "", "4,000.00", "17,700.00", "CLG"},
         {"06/04/2026", "UPI/CR/612345678905/LAKSHMI NARAYANAN/IOBA/lnarayanan@ybl/Rent", "", "", "9,000.00", "26,700.00", "TFR"},
         {"07/04/2026", "ATM WDL-ATM CASH 3019 ANDHERI EAST MUMBAI", "", "500.00", "", "26,200.00", "CASH"}}};
    std::vector<pdf::PageText> out;
    for (const std::vector<Printed>& rows : pages) {
        std::vector<Drawn> lines = heading(80);
        double y = 100;
        for (const Printed& r : rows) {
            const std::vector<std::string> parts = wrap(r.narration, 44);
            Drawn d{y, {{36, r.date}, {96, parts[0]}}};
            if (*r.ref) d.cells.push_back({290, r.ref});
            d.cells.push_back({345, r.extra});
            add_money(d, r, 508);
            lines.push_back(d);
            if (parts.size() > 1) lines.push_back({y + 10, {{96, parts[1]}}});
            y += 26;
        }
        out.push_back(words_page(lines, 0.5));
    }
    return out;
}

// ---- centred headings of two lines, the value date's column before the
// transaction date's, remarks cut every 30 characters wherever that falls (a
// blank the cut leaves at a line's end drawn after it), and a long reference
// drawn up to the remarks in one string.

std::vector<pdf::PageText> value_date_first()
{
    struct Line {
        double y;
        std::vector<pdf::TextPiece> pieces;
    };
    pdf::PageText p;
    p.width = 595;
    p.height = 842;
    const double size = 7, w = 4;   // glyphs 4 points wide
    auto put = [&](double x, double y, const std::string& text, double glyph = 4) {
        p.pieces.push_back(pdf::TextPiece{x, x + glyph * static_cast<double>(text.size()), y, size, text, false});
        return &p.pieces.back();
    };
    auto right = [&](double end, double y, const std::string& text) { put(end - w * static_cast<double>(text.size()), y, text); };
    // Each heading centred over its column.
    const std::pair<double, std::vector<std::string>> heads[] = {
        {36, {"S", "No."}}, {70, {"Value", "Date"}}, {119, {"Transaction", "Date"}}, {191, {"Cheque", "Number"}},
        {300, {"Transaction Remarks"}}, {412, {"Withdrawal", "Amount"}}, {469, {"Deposit", "Amount"}}, {533, {"Balance"}}};
    for (const auto& [centre, words] : heads)
        for (std::size_t k = 0; k < words.size(); ++k) {
            const double half = 2.0 * static_cast<double>(words[k].size());
            // A heading of two words: two pieces, a space glyph between.
            const std::size_t blank = words[k].find(' ');
            if (blank == std::string::npos) {
                put(centre - half, 80 + 9 * static_cast<double>(k), words[k]);
                continue;
            }
            put(centre - half, 80, words[k].substr(0, blank));
            put(centre - half + w * static_cast<double>(blank + 1), 80, words[k].substr(blank + 1))->after_blank = true;
        }
    // The value date in extra, in days after the transaction's.
    const Printed rows[] = {
        {"01-APR-2026", "RTGS/ICICR52026040100123456/SUNRISE PHARMA DISTRIBUTORS/ICIC0000104", "ICICR52026040100123456", "",
         "2,50,000.00", "3,50,000.00", "02-APR-2026"},
        {"02-APR-2026", "UPI/DR/612345678902/MOHAN LAL DAIRY/SBIN/mld@oksbi/NA", "612345678902", "450.00", "",
         "3,49,550.00", "02-APR-2026"},
        {"03-APR-2026", "TO CLG CHQ NO 004512 SRI VINAYAKA ENTERPRISES", "004512", "12,000.00", "", "3,37,550.00",
         "04-APR-2026"},
        {"04-APR-2026", "NEFT-HDFCN52026040412345-BALAJI AUTO SPARES-HDFC0001876", "HDFCN52026040412345", "",
         "8,000.00", "3,45,550.00", "04-APR-2026"},
        {"05-APR-2026", "UPI/CR/612345678903/ARUNACHALAM PILLAI/IOBA/arun@okhdfcbank/NA", "612345678903", "",
         "700.00", "3,46,250.00", "06-APR-2026"},
    };
    double y = 110;
    int serial = 1;
    for (const Printed& r : rows) {
        const std::string n = r.narration, ref = r.ref;
        put(32, y, std::to_string(serial++));
        put(47, y, r.extra);
        put(96, y, r.date);
        for (std::size_t at = 0, k = 0; at < n.size(); at += 30, ++k) {
            std::string cut = n.substr(at, 30);
            bool blank = false;
            if (cut.back() == ' ') {
                cut.pop_back();
                blank = true;
            }
            const double ly = y + 9 * static_cast<double>(k);
            if (k == 0 && ref.size() > 20) {
                // The reference in a proportional font, ending where the
                // remarks begin, and the remarks' first line: one string.
                auto em = [](const std::string& t) {
                    double sum = 0;
                    for (char c : t)
                        sum += c >= '0' && c <= '9' ? 0.556 : c == 'I' ? 0.278 : c >= 'A' && c <= 'Z' ? 0.667 : 0.278;
                    return sum;
                };
                pdf::TextPiece* piece = put(240 - em(ref) * size, ly, ref + cut, 0);
                piece->x_right = 240 + em(cut) * size;
                piece->blank_after = blank;
                continue;
            }
            put(240, ly, cut)->blank_after = blank;
            if (k == 0) put(146, ly, ref);
        }
        if (*r.out) right(438, y, r.out);
        if (*r.in) right(496, y, r.in);
        right(566, y, r.balance);
        y += 9 * static_cast<double>((n.size() + 29) / 30) + 4;
    }
    return {p};
}

}

TEST(BankColumns, PiecesGoWhereTheHeadingRowSays)
{
    const Case cases[] = {
        {"fixed-pitch columns one blank apart, party names cut inside a word",
         passbook(),
         {{"CHQ PAID-MICR CTS-MUMBAI-JOSEPH THOMAS TRADERS", "000742"},
          {"UPI/CR/612345678901/JOSEPH THOMAS/SBIN/jthomas@oksbi/NA", ""},
          {"UPI/CR/612345678902/ROYAL BAKERS/HDFC/royalb@okhdfc/Payment", ""},
          {"NEFT-SBINN52026040412345-SRI VENKATESWARA AGRO INDUSTRIES", ""},
          {"UPI/DR/612345678903/ANNAPURNA KIRANA/PUNB/akirana@ybl/NA", ""},
          {"CHQ PAID-MICR CTS-PUNE-MAHALAXMI ENTERPRISES LTD", "000743"},
          {"UPI/DR/612345678904/SHREE GANESH TRADING/UTIB/sgtco@axl/NA", ""},
          {"UPI/CR/612345678906/THIRUMALAI MURUGAN/SBIN/tmurugan@oksbi/NA", ""},
          {"UPI/DR/612345678907/GURU KRUPA MEDICAL/BARB/gurukrupa@ibl/NA", ""},
          {"UPI/CR/612345678905/LAKSHMI NARAYANAN/IOBA/ln@ybl", ""}}},
        {"a value date under the date",
         value_dates_under(),
         {{"IMPS/P2A/608112345678/NARESH PATIL/Kotak Mahindra Bank", ""},
          {"CHQ PAID-MICR CTS-MUMBAI-MAHALAXMI ENTERPRISES", "000742"},
          {"UPI/DR/612345678903/ANNAPURNA KIRANA STORES/PUNB/akirana@ybl/NA", ""},
          {"NEFT-SBINN52026040412345-RAVI KUMAR-ADVANCE FOR MAY", ""},
          {"CHQ DEP-CLG-NEW INDIA HARDWARE AND PAINTS", "000459"},
          {"UPI/CR/612345678906/ROYAL BAKERS/HDFC/royalb@okhdfc/Payment", ""}}},
        {"a reference a few points right of a full justified line",
         justified_narrow(),
         {{"UPI/DR/612345/SAI KRUPA TEA STALL/UTIB/saikrupa@ybl/NA", "814008"},
          {"UPI/DR/612346/SHREE GANESH TRADING CO/UTIB/sgtco@axl/NA", ""},
          {"NEFT-SBINN52026-NEW INDIA HARDWARE AND PAINTS", ""},
          {"UPI/DR/612347/ROYAL BAKERS AND SWEETS/HDFC/royalb@okhdfc", ""},
          {"CHQ PAID-MICR CTS-PUNE MAHALAXMI ENTERPRISES LTD", "000742"}}},
        {"INR drawn apart before the amounts, a lone dash in a narration, a rule of dashes under the last row",
         currency_and_rule(),
         {{"UPI/DR/612345678901/ANNAPURNA KIRANA/PUNB/akirana@ybl/NA", ""},
          {"CHQ PAID-MICR CTS-MUMBAI-MAHALAXMI ENTERPRISES", "000742"},
          {"UPI/CR/612345678902/ROYAL BAKERS/HDFC/royalb@okhdfc/NA", ""},
          {"NEFT-SBINN52026040412345-RAVI KUMAR-ADVANCE", ""},
          {"BY CASH DEPOSIT - BRANCH 0412", ""}}},
        {"a heading's second line at a page top, transaction types kept",
         two_line_heading(),
         {{"NEFT-SBINN52026040412345-NARESH PATIL-ADVANCE / TFR", ""},
          {"CHQ PAID-MICR CTS-MUMBAI-MAHALAXMI ENTERPRISES / CLG", "000742"},
          {"CASH DEPOSIT BY SELF AT BRANCH 01234 ANDHERI EAST / CASH", ""},
          {"UPI/DR/612345678903/ANNAPURNA KIRANA STORES/PUNB/akirana@ybl/NA / TFR", ""},
          {"CHQ DEP-CLG-NEW INDIA HARDWARE AND PAINTS / CLG", "000459"},
          {"UPI/CR/612345678905/LAKSHMI NARAYANAN/IOBA/lnarayanan@ybl/Rent / TFR", ""},
          {"ATM WDL-ATM CASH 3019 ANDHERI EAST MUMBAI / CASH", ""}}},
        {"the value date's column first, a blank left at a cut line's end, a reference drawn up to the remarks",
         value_date_first(),
         {{"RTGS/ICICR52026040100123456/SUNRISE PHARMA DISTRIBUTORS/ICIC0000104", "ICICR52026040100123456"},
          {"UPI/DR/612345678902/MOHAN LAL DAIRY/SBIN/mld@oksbi/NA", "612345678902"},
          {"TO CLG CHQ NO 004512 SRI VINAYAKA ENTERPRISES", "004512"},
          {"NEFT-HDFCN52026040412345-BALAJI AUTO SPARES-HDFC0001876", "HDFCN52026040412345"},
          {"UPI/CR/612345678903/ARUNACHALAM PILLAI/IOBA/arun@okhdfcbank/NA", "612345678903"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const bank::Statement st = bank::parse_statement(c.pages, 20261214);
        ASSERT_EQ(st.rows.size(), c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const bank::Row& row = st.rows[i];
            const Want& want = c.rows[i];
            SCOPED_TRACE(want.narration);
            EXPECT_EQ(row.date, 20260401 + static_cast<int>(i));
            EXPECT_EQ(row.narration, want.narration);
            EXPECT_EQ(row.reference, want.reference);
            EXPECT_EQ(bank::narration_party_name(row.narration), bank::narration_party_name(want.narration));
            EXPECT_TRUE(row.guessed_blanks.empty());
        }
    }
}

// The parties the passbook's cut names stand for, whole.
TEST(BankColumns, PassbookPartiesWhole)
{
    const bank::Statement st = bank::parse_statement(passbook(), 20261214);
    std::vector<std::string> parties;
    for (const bank::Row& row : st.rows)
        if (row.narration.rfind("UPI/", 0) == 0) parties.push_back(bank::narration_party_name(row.narration));
    EXPECT_EQ(parties, (std::vector<std::string>{"Joseph Thomas", "Royal Bakers", "Annapurna Kirana", "Shree Ganesh Trading",
                                                 "Thirumalai Murugan", "Guru Krupa Medical", "Lakshmi Narayanan"}));
}
