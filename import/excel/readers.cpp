// The parts every Excel import shares: the heading search, the readers of cell texts
// and numbers, and the flow each sheet row goes through around the reading of its
// columns (blank rows, blank and repeated names, create or alter).
#include "import/excel/plan.h"

#include "core/books.h"
#include "util/text.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <unordered_set>

namespace import_xl {

namespace {

constexpr int kHeadingRowsSearched = 20;

bool has_ascii_letter(std::string_view s)
{
    for (char c : s)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    return false;
}

bool blank_row(const std::vector<std::string>& cells)
{
    for (const std::string& c : cells)
        if (!trim(c).empty()) return false;
    return true;
}

}

std::string RowContext::text(std::string_view key) const { return cell_text(cells, map, key); }

ColumnMap find_heading_row(const SheetRows& rows, const std::vector<ColumnRule>& rules, Plan& plan)
{
    const size_t last = std::min<size_t>(rows.size(), kHeadingRowsSearched);
    for (size_t r = 0; r < last; ++r) {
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
                if (map.columns.count(rule.key) && rule.key != "address") continue;
                map.columns[rule.key].push_back(static_cast<int32_t>(c));
                claimed = true;
                break;
            }
            (claimed ? read : ignored).push_back(text);
        }
        if (map.columns.count("name")) {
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
        if (c < 0 || static_cast<size_t>(c) >= cells.size()) continue;
        const std::string t = trim(cells[static_cast<size_t>(c)]);
        if (t.empty()) continue;
        if (!out.empty()) out += ", ";
        out += t;
    }
    return out;
}

double parse_number(std::string_view text, bool& ok)
{
    std::string s;
    for (char c : text)
        if (c != ' ' && c != ',' && c != '%') s += c;
    if (s.rfind("Rs", 0) == 0 || s.rfind("rs", 0) == 0) s.erase(0, 2);
    if (s.rfind("\xE2\x82\xB9", 0) == 0) s.erase(0, 3);
    ok = true;
    if (s.empty()) return 0;
    // A plus sign is read as the C library reads it; from_chars takes only a minus.
    std::string_view digits = s;
    if (digits.size() > 1 && digits[0] == '+' && digits[1] != '-') digits.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // Infinity, NaN and overflow are no figures a sheet can mean.
    ok = ec == std::errc() && end == digits.data() + digits.size() && std::isfinite(v);
    return ok ? v : 0;
}

void split_qty_unit(std::string_view text, std::string& number, std::string& unit)
{
    const std::string s = trim(text);
    size_t n = 0;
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
    if (lower(unit).rfind("per ", 0) == 0) unit = trim(unit.substr(4));
    if (number.empty()) {
        number = s;
        unit.clear();
    }
}

bool read_number(RowContext& ctx, std::string_view key, double& out, const std::string& label)
{
    std::string text = ctx.text(key);
    if (text.empty()) return false;
    if (key == "open_qty" || key == "open_rate" || key == "reorder") {
        std::string number, unit;
        split_qty_unit(text, number, unit);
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
            up = c == ' ' || c == '(' || c == '-' || c == '.';
        }
    }
    return out;
}

Plan build_plan(Books& books, const SheetRows& rows, const std::string& kind, const std::vector<ColumnRule>& rules,
                const std::function<void(RowContext&, bool existed)>& fill)
{
    Plan plan;
    plan.kind = kind;
    const ColumnMap map = find_heading_row(rows, rules, plan);
    std::unordered_set<std::string> names;
    for (size_t r = static_cast<size_t>(map.heading_row) + 1; r < rows.size(); ++r) {
        const std::vector<std::string>& cells = rows[r];
        PlanRow row;
        row.number = static_cast<int32_t>(r + 1);
        row.name = cell_text(cells, map, "name");
        if (row.name.empty() && blank_row(cells)) continue;
        if (row.name.empty()) {
            add_error(row, "Name is blank");
            plan.rows.push_back(std::move(row));
            continue;
        }
        if (!names.insert(lower(row.name)).second) {
            add_error(row, "The same name is in an earlier row");
            plan.rows.push_back(std::move(row));
            continue;
        }
        bool existed = false;
        if (kind == "ledgers") {
            if (const Ledger* l = books.ledger_by_name(row.name)) {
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
        RowContext ctx{cells, map, row};
        fill(ctx, existed);
        if (row.action.empty()) row.action = existed ? "Alter" : "Create";
        if (row.action != "Error" && !ctx.warnings.empty()) {
            if (!row.notes.empty()) row.notes += "; ";
            row.notes += join(ctx.warnings, "; ");
        }
        plan.rows.push_back(std::move(row));
    }
    return plan;
}

}
