// The parts every Excel import shares: the heading search, the readers of cell texts
// and numbers, and the flow each sheet row goes through around the reading of its
// columns (blank rows, blank and repeated names, create or alter).
#include "import/excel/plan.h"

#include "core/books.h"
#include "core/text_limits.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <stdexcept>
#include <unordered_set>

namespace import_xl {

namespace {

// Turns the text rows of a sheet into a plan of masters to create or alter. build_plan drives the
// flow: it finds the heading row, keeps the resulting column map for every later row, and wraps
// each named row in a RowContext that the caller's fill reads from. A number field passes from
// read_number through refuse_unread, cell_text, split_qty_unit for quantities and rates, then
// parse_number and read_figure. Errors mark the row at once through add_error, while warnings wait
// in the context until fill returns. A sheet without a name heading, or with too many rows, throws
// instead of giving a plan.
constexpr int kHeadingRowsSearched = 20;
// The most of a heading a note quotes.
constexpr size_t kHeadingShown = 40;

// Tells a unit word from leftover punctuation or digits; read_number drops the text after a figure
// only when this finds a letter in it.
bool has_ascii_letter(std::string_view s)
{
    for (char c : s)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    return false;
}

// Cells holding only what trim removes count as blank, and so does a row without cells.
bool blank_row(const std::vector<std::string>& cells)
{
    for (const std::string& c : cells)
        if (!trim(c).empty()) return false;
    return true;
}

// The note of a text cut to a form's field.
std::string cut_note(const std::string& what)
{
    return what + " cut to " + std::to_string(kFieldTextLimit) + " characters";
}

// The rows below the headings that are not blank; a sheet with more than an import
// takes is refused whole, before any row is read.
size_t rows_to_read(const SheetRows& rows, size_t first)
{
    // Only rows with some text count towards the limit, so empty rows left at the end of a sheet
    // do not get it refused.
    int64_t count = 0;
    for (size_t r = first; r < rows.size(); ++r)
        if (!blank_row(rows[r])) ++count;
    if (count > kMostSheetRows)
        throw std::runtime_error("The sheet has " + fmt_int(count) + " rows below its headings; an import takes at most " +
                                 fmt_int(kMostSheetRows) + " - split it into smaller sheets and import each");
    // The count is an upper bound of the plan's rows, which build_plan uses to reserve their
    // space.
    return static_cast<size_t>(count);
}

// A row's cells longer than a form's field are cut to it in `held`; the headings of
// the cut cells of the columns read are returned. `held` stays empty when every cell fits.
std::vector<std::string> cut_long_cells(const SheetRows& rows, const ColumnMap& map, size_t r,
                                        std::vector<std::string>& held)
{
    std::vector<std::string> cut;
    const std::vector<std::string>& cells = rows[r];
    for (size_t c = 0; c < cells.size(); ++c) {
        // Every cell is tested, also those in ignored columns, but only cells of mapped columns
        // yield a heading for a note.
        if (!past_text_limit(cells[c])) continue;
        // The row is copied at its first long cell only, because the sheet's rows are const and
        // most callers' rows can then be read in place.
        if (held.empty()) held = cells;
        cut_to_text_limit(held[c]);
        for (const auto& [key, columns] : map.columns)
            if (std::find(columns.begin(), columns.end(), static_cast<int32_t>(c)) != columns.end()) {
                // The index is in range because a mapped column was taken from a cell of the
                // heading row itself.
                std::string heading = trim(rows[static_cast<size_t>(map.heading_row)][c]);
                cut_to_text_limit(heading, kHeadingShown);
                cut.push_back(heading);
            }
    }
    return cut;
}

}

std::string RowContext::text(std::string_view key) const { return cell_text(cells, map, key); }

bool RowContext::refuse_unread(std::string_view key, const std::string& label)
{
    // A field without a column is no error here; read_number then finds empty text and leaves the
    // field alone.
    const auto it = map.columns.find(std::string(key));
    if (it == map.columns.end()) return false;
    for (int32_t c : it->second) {
        // row.number must already be set, as the message names the cell by it: column 2 of row 12
        // is "C12".
        const std::string cell = cell_name(c, row.number);
        // This test has to come before the text is read as a number: a date's text is its day
        // number, so "46113" would pass as a quantity or rate.
        if (std::find(date_columns.begin(), date_columns.end(), c) != date_columns.end()) {
            // A typed "1/4" the spreadsheet turned into a date holds the date's day number.
            add_error(row, label + " '" + sheet_date_text(cells[static_cast<size_t>(c)]) + "' in cell " + cell +
                               " is a date, not a number");
            return true;
        }
        // Such a cell has empty text, so without this test it would look like a field left blank
        // and its figure would be lost without a word.
        if (std::find(unvalued_columns.begin(), unvalued_columns.end(), c) != unvalued_columns.end()) {
            add_error(row, label + " in cell " + cell +
                               " is a formula whose value the workbook does not hold - open it in Excel and save it again");
            return true;
        }
    }
    return false;
}

std::string sheet_date_text(const std::string& serial)
{
    // Day 1 is 1 January 1900, and day 60 the 29 February that 1900 did not have.
    double v = 0;
    // The upper bound is the day after 31/12/9999, which keeps the year to four digits. Written as
    // !(v >= 1 && ...), the test would also turn away a NaN.
    if (!read_figure(serial, v) || !(v >= 1 && v < 2958466)) return serial;
    // The cast drops the fraction, which is the time of day: 46113.75 still shows as 01/04/2026.
    const int day = static_cast<int>(v);
    // Two bases step over the missing leap day: day 59 counts from 31 December 1899 and gives
    // 28/02/1900, day 61 from 30 December 1899 and gives 01/03/1900. Day 60 itself comes out as
    // 28/02/1900.
    const Date d = date_from_days(days_from_date(day < 60 ? 18991231 : 18991230) + day);
    char out[16];
    std::snprintf(out, sizeof out, "%02d/%02d/%04d", d % 100, d / 100 % 100, d / 10000);
    return out;
}

std::string cell_name(int32_t column, int32_t row)
{
    std::string letters;
    // Letters count from 1 without a zero digit, hence the c - 1 in both places. Column 27 starts
    // as c = 28: 27 % 26 gives "B", then c = 1 gives "A" in front, so "AB". The wider type keeps
    // the + 1 from overflowing.
    for (int64_t c = int64_t(column) + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return letters + std::to_string(row);
}

// Rules are tried in their given order and the first free match takes the heading, so a narrow
// rule must stand before a broader one that would also match.
ColumnMap find_heading_row(const SheetRows& rows, const std::vector<ColumnRule>& rules, Plan& plan)
{
    const size_t last = std::min<size_t>(rows.size(), kHeadingRowsSearched);
    for (size_t r = 0; r < last; ++r) {
        // The map and both lists start afresh for each row, so headings matched in a title row
        // without a name column do not leak into the result.
        ColumnMap map;
        std::vector<std::string> read, ignored;
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const std::string text = trim(rows[r][c]);
            if (text.empty()) continue;
            const std::string key = name_key(text);
            if (key.empty()) continue;
            bool claimed = false;
            for (const ColumnRule& rule : rules) {
                if (!rule.match(key)) continue;
                // A field keeps its first column; a second heading for it may still match a later
                // rule, else it is listed as ignored. Only "address" gathers several columns,
                // which cell_text joins.
                if (map.columns.count(rule.key) && rule.key != "address") continue;
                map.columns[rule.key].push_back(static_cast<int32_t>(c));
                claimed = true;
                break;
            }
            (claimed ? read : ignored).push_back(text);
        }
        if (map.columns.count("name")) {
            // The plan is touched only once the row is accepted, so a failed search leaves it as
            // it was.
            map.heading_row = static_cast<int32_t>(r);
            plan.columns_read = std::move(read);
            plan.columns_ignored = std::move(ignored);
            return map;
        }
    }
    throw std::runtime_error("No 'Name' column found in the first rows of the sheet");
}

std::string cell_text(const std::vector<std::string>& cells, const ColumnMap& map, std::string_view key)
{
    const auto it = map.columns.find(std::string(key));
    if (it == map.columns.end()) return {};
    std::string out;
    for (int32_t c : it->second) {
        // A row may hold fewer cells than the heading row; its missing cells read as empty.
        if (c < 0 || static_cast<size_t>(c) >= cells.size()) continue;
        const std::string t = trim(cells[static_cast<size_t>(c)]);
        if (t.empty()) continue;
        if (!out.empty()) out += ", ";
        out += t;
    }
    return out;
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The prefix must be given in lower case, since only s is folded. Bytes outside A to Z compare
// exactly, which lets the UTF-8 rupee sign pass through the same test.
bool starts_with_nocase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Blanks, tabs and no-break spaces (UTF-8) at both ends.
void skip_blanks(std::string_view& s)
{
    // One pass can uncover a blank of another kind, such as a space behind a no-break space, so
    // the passes repeat until nothing more comes off.
    for (bool more = true; more;) {
        more = false;
        if (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1), more = true;
        if (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1), more = true;
        if (s.size() >= 2 && s[0] == '\xC2' && s[1] == '\xA0') s.remove_prefix(2), more = true;
        if (s.size() >= 2 && s[s.size() - 2] == '\xC2' && s.back() == '\xA0') s.remove_suffix(2), more = true;
    }
}

// "Rs.", "Rs", "INR" or the rupee sign at the front, with the blanks after it.
bool take_currency(std::string_view& s)
{
    // "rs." must be tried before "rs": otherwise "Rs.500" would leave ".500" and read as 0.5.
    for (std::string_view p : {std::string_view("rs."), std::string_view("rs"), std::string_view("inr"),
                               std::string_view("\xE2\x82\xB9")})
        if (starts_with_nocase(s, p)) {
            s.remove_prefix(p.size());
            skip_blanks(s);
            return true;
        }
    return false;
}

// The integer digits with their grouping commas: every comma must stand where Indian
// (12,34,567) or Western (1,234,567) grouping puts one; the commas are dropped.
bool take_grouped(std::string_view digits, std::string& out)
{
    // Digits without commas pass as they are, and so does an empty text, as in ".5"; read_figure
    // checks later that there is a digit at all.
    if (digits.find(',') == std::string_view::npos) {
        out.append(digits);
        return true;
    }
    std::vector<std::string_view> groups;
    size_t from = 0;
    for (size_t comma; (comma = digits.find(',', from)) != std::string_view::npos; from = comma + 1)
        groups.push_back(digits.substr(from, comma - from));
    groups.push_back(digits.substr(from));
    // Both styles end in a group of three and start with one to three digits, so "1,23" and ",500"
    // fail here.
    if (groups.front().empty() || groups.front().size() > 3 || groups.back().size() != 3) return false;
    // Only the groups between the first and the last tell the styles apart. "12,34,567" has a
    // middle group of two and is Indian, "1,234,567" one of three and is Western; "1,23,4567" has
    // failed already and "1,23,456,789" fits neither.
    bool indian = true, western = true;
    for (size_t i = 1; i + 1 < groups.size(); ++i) {
        indian = indian && groups[i].size() == 2;
        western = western && groups[i].size() == 3;
    }
    // With middle groups of two, the first group holds at most two digits, so "123,45,678" is
    // refused. "123,456" has no middle group and stays valid.
    if (groups.size() > 2 && indian && groups.front().size() > 2) indian = false;
    if (!indian && !western) return false;
    for (std::string_view g : groups) out.append(g);
    return true;
}

}

bool read_figure(std::string_view text, double& out)
{
    std::string_view s = text;
    skip_blanks(s);
    out = 0;
    if (s.empty()) return false;
    bool negative = false;
    // A credit in brackets, "(1,200)"; "(-)" is this program's own minus.
    if (s.front() == '(' && s.back() == ')' && !starts_with_nocase(s, "(-)")) {
        negative = true;
        s.remove_prefix(1);
        s.remove_suffix(1);
        skip_blanks(s);
    }
    // The sign may stand before or after the rupee prefix: "-Rs. 500", "Rs. -500".
    const bool currency = take_currency(s);
    // This form is three characters long and was kept out of the bracket test above, so "(-)500"
    // reads as -500.
    if (starts_with_nocase(s, "(-)")) {
        negative = !negative;
        s.remove_prefix(3);
    } else if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        if (s.front() == '-') negative = !negative;
        s.remove_prefix(1);
    }
    skip_blanks(s);
    // The prefix is looked for again only if none stood before the sign; this is what reads "-Rs.
    // 500".
    if (!currency) take_currency(s);
    // Mantissa: grouped digits, an optional fraction; then an optional exponent.
    size_t i = 0;
    while (i < s.size() && (is_digit(s[i]) || s[i] == ',')) ++i;
    std::string number;
    // Commas count in the integer part only; one after the decimal point stops the scan and is
    // refused as leftover text.
    if (!take_grouped(s.substr(0, i), number)) return false;
    if (i < s.size() && s[i] == '.') {
        number += '.';
        ++i;
        while (i < s.size() && is_digit(s[i])) number += s[i++];
    }
    // The digits are optional on either side of the point, so "Rs." or "." alone would reach this
    // far; at least one digit is required.
    bool any_digit = false;
    for (char c : number) any_digit = any_digit || is_digit(c);
    if (!any_digit) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        number += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) number += s[i++];
        const size_t first = i;
        while (i < s.size() && is_digit(s[i])) number += s[i++];
        // An "e" must be followed by digits, so "5e" and "5e+" are refused.
        if (i == first) return false;
    }
    // Text left over refuses the whole: "01/04/2026" stops at the first slash and does not read as
    // 1.
    if (i != s.size()) return false;
    double v = 0;
    // from_chars ignores the locale, so the point stays the decimal sign on every machine. It
    // takes no leading "+", which is why the sign was removed beforehand.
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
    // Infinity, NaN and overflow are no figures a sheet can mean.
    if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(v)) return false;
    out = negative ? -v : v;
    return true;
}

double parse_number(std::string_view text, bool& ok)
{
    std::string_view s = text;
    skip_blanks(s);
    ok = true;
    // An empty cell is a valid 0 here, unlike in read_figure; read_number returns earlier for it
    // so that the field keeps its value.
    if (s.empty()) return 0;
    // The sign is dropped without dividing: "18%" gives 18. A lone "%" leaves nothing to read and
    // is not a number.
    if (s.back() == '%') {
        s.remove_suffix(1);
        skip_blanks(s);
    }
    double v = 0;
    ok = read_figure(s, v);
    return ok ? v : 0;
}

void split_qty_unit(std::string_view text, std::string& number, std::string& unit)
{
    const std::string s = trim(text);
    size_t n = 0;
    // The scan takes whatever may occur in a typed number and does not check its shape;
    // parse_number judges that later.
    while (n < s.size()) {
        const char c = s[n];
        if ((c >= '0' && c <= '9') || c == ' ' || c == ',' || c == '-' || c == '.')
            ++n;
        else
            break;
    }
    // "12 - Nos": the dash joins the unit, it is no part of the number.
    while (n > 0 && (s[n - 1] == '-' || s[n - 1] == ' ')) --n;
    number = trim(std::string_view(s).substr(0, n));
    unit = trim(std::string_view(s).substr(n));
    while (!unit.empty() && (unit[0] == '-' || unit[0] == '.' || unit[0] == '/')) unit = trim(unit.substr(1));
    // For "2.5 per Box" the scan stops at "p", the trailing blank is given back, and "per Box"
    // loses its first word to leave "Box".
    if (lower(unit).rfind("per ", 0) == 0) unit = trim(unit.substr(4));
    // Text that does not start with a figure is returned whole, so that a message made from it can
    // quote what was typed.
    if (number.empty()) {
        number = s;
        unit.clear();
    }
}

bool read_number(RowContext& ctx, std::string_view key, double& out, const std::string& label)
{
    // The refusal has already put its error on the row; false only tells the caller that out was
    // not set.
    if (ctx.refuse_unread(key, label)) return false;
    std::string text = ctx.text(key);
    if (text.empty()) return false;
    if (key == "open_qty" || key == "open_rate" || key == "reorder") {
        std::string number, unit;
        split_qty_unit(text, number, unit);
        // A rest without letters is not a unit, so the full text is judged: "1/4" splits into "1"
        // and "4" but is reported as not a number rather than read as 1.
        if (has_ascii_letter(unit)) text = number;
    }
    bool ok = false;
    const double v = parse_number(text, ok);
    if (ok) {
        out = v;
        return true;
    }
    add_error(ctx.row, label + " '" + text + "' is not a number");
    return false;
}

void add_error(PlanRow& row, const std::string& message)
{
    // The action is never set back in this flow, and build_plan fills it in only while it is
    // empty, so one error outweighs whatever else the row brings.
    row.action = "Error";
    if (!row.notes.empty()) row.notes += "; ";
    row.notes += message;
}

std::string title_case(std::string_view text)
{
    std::string out(text);
    bool up = true;
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            if (up) c = static_cast<char>(c - 'a' + 'A');
            up = false;
        } else if (c >= 'A' && c <= 'Z') {
            if (!up) c = static_cast<char>(c - 'A' + 'a');
            up = false;
        } else {
            // Only these characters start a new word. A digit, slash, apostrophe or non-ASCII byte
            // does not, so "3rd" stays "3rd" and "m/s" becomes "M/s".
            up = c == ' ' || c == '(' || c == '-' || c == '.';
        }
    }
    return out;
}

Plan build_plan(Books& books, const SheetRows& rows, const std::string& kind, const std::vector<ColumnRule>& rules,
                const std::function<void(RowContext&, bool existed)>& fill, const CellMarks& marks)
{
    Plan plan;
    plan.kind = kind;
    const ColumnMap map = find_heading_row(rows, rules, plan);
    const size_t first = static_cast<size_t>(map.heading_row) + 1;
    plan.rows.reserve(rows_to_read(rows, first));
    std::unordered_set<std::string> names;
    for (size_t r = first; r < rows.size(); ++r) {
        std::vector<std::string> held;
        // Cutting comes before the name is read, so names that differ only beyond the limit meet
        // as repeated ones below.
        std::vector<std::string> cut = cut_long_cells(rows, map, r, held);
        const std::vector<std::string>& cells = held.empty() ? rows[r] : held;
        PlanRow row;
        row.number = static_cast<int32_t>(r + 1);
        row.name = cell_text(cells, map, "name");
        // A wholly blank row leaves no trace in the plan, while one with other cells but no name
        // becomes an error row.
        if (row.name.empty() && blank_row(cells)) continue;
        if (row.name.empty()) {
            add_error(row, "Name is blank");
            plan.rows.push_back(std::move(row));
            continue;
        }
        // Names are compared in lower case. The first row with a name keeps it, even if that row
        // later turns out to be an error.
        if (!names.insert(lower(row.name)).second) {
            add_error(row, "The same name is in an earlier row");
            plan.rows.push_back(std::move(row));
            continue;
        }
        bool existed = false;
        if (kind == "ledgers") {
            if (const Ledger* l = books.ledger_by_name(row.name)) {
                // The plan row gets a copy of the stored master, so fields the sheet does not
                // mention keep their present values when it is altered, and the books are not
                // changed here.
                row.ledger = *l;
                existed = true;
            } else {
                row.ledger.name = row.name;
            }
        } else {
            if (const Item* i = books.item_by_name(row.name)) {
                row.item = *i;
                existed = true;
            } else {
                row.item.name = row.name;
            }
        }
        // The context refers to cells and row instead of owning them, so row may be moved into the
        // plan only after the last use of ctx.
        RowContext ctx{cells, map, row};
        // The marks are in row order: those of this row follow one another.
        auto row_marks = [r](const std::vector<XlsxCell>& all, std::vector<int32_t>& columns) {
            for (auto d = std::lower_bound(all.begin(), all.end(), XlsxCell{static_cast<long>(r), 0});
                 d != all.end() && d->row == static_cast<long>(r); ++d)
                columns.push_back(static_cast<int32_t>(d->column));
        };
        // Marks carry the zero-based index r, while row.number is r + 1.
        row_marks(marks.dates, ctx.date_columns);
        row_marks(marks.unvalued, ctx.unvalued_columns);
        for (const std::string& what : cut) ctx.warn(cut_note(what));
        fill(ctx, existed);
        // Address columns are joined, so the joined text may pass the bound its cells kept.
        if (cut_to_text_limit(row.ledger.address) &&
            std::find(ctx.warnings.begin(), ctx.warnings.end(), cut_note("Address")) == ctx.warnings.end())
            ctx.warn(cut_note("Address"));
        // An action already set here comes from an error and stays.
        if (row.action.empty()) row.action = existed ? "Alter" : "Create";
        // An error row shows its errors only; the warnings gathered for it are dropped.
        if (row.action != "Error" && !ctx.warnings.empty()) {
            if (!row.notes.empty()) row.notes += "; ";
            row.notes += join(ctx.warnings, "; ");
        }
        plan.rows.push_back(std::move(row));
    }
    return plan;
}

}
