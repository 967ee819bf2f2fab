// The Excel import of ledgers and stock items, without any screen: the column rules
// that recognise a sheet's headings, the readers of cell texts and numbers, the plan
// that turns every sheet row into a master to create or alter (or an error row), and
// `apply_plan`, which writes a plan into the books in one savepoint. Building a plan
// only reads the books; problems of a row are listed in its notes, never thrown.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/masters.h"
#include "util/xlsx.h"

class Books;

namespace import_xl {

using SheetRows = std::vector<std::vector<std::string>>;

// One column rule: the field key it fills and whether a heading (its name_key) names it.
struct ColumnRule {
    std::string key;
    std::function<bool(const std::string& heading_key)> match;
};

// The columns claimed by each field key, in column order (0 is column A).
struct ColumnMap {
    std::map<std::string, std::vector<int32_t>> columns{};
    int32_t heading_row = -1;
};

struct PlanRow {
    int32_t number = 0;        // the sheet's row number, its first row being 1
    std::string name{};
    std::string action{};      // "Create", "Alter" or "Error"
    std::string notes{};       // the errors of an "Error" row, else its warnings, joined by "; "
    Ledger ledger{};
    Item item{};
    double open_qty = 0;
    double open_rate = 0;
    int64_t open_value = 0;    // paise
    std::string new_group{};   // stock group to find or create when the plan is applied
    std::string new_unit{};    // unit symbol to find or create when the plan is applied
};

struct Plan {
    std::string kind{};                    // "ledgers" or "items"
    std::string sheet{};                   // the name of the sheet read, when the reader gives it
    std::vector<std::string> columns_read{};
    std::vector<std::string> columns_ignored{};
    std::vector<PlanRow> rows{};
};

// What a sheet's cell texts do not tell (read_xlsx_sheet's): its date cells, whose texts
// are day numbers, and its formula cells without a kept value, whose texts are empty.
struct CellMarks {
    std::vector<XlsxCell> dates{};
    std::vector<XlsxCell> unvalued{};
};

// A row under construction: its cells, the heading map and the warnings met so far.
struct RowContext {
    const std::vector<std::string>& cells;
    const ColumnMap& map;
    PlanRow& row;
    std::vector<std::string> warnings{};
    std::vector<int32_t> date_columns{};     // the row's cells whose number format shows a date
    std::vector<int32_t> unvalued_columns{}; // the row's formula cells without a kept value

    std::string text(std::string_view key) const;
    // A number field whose cell the sheet does not hold as a figure, a date or a formula
    // without a kept value, is an error of the row, named by label and cell: true then.
    bool refuse_unread(std::string_view key, const std::string& label);
    void warn(std::string message) { warnings.push_back(std::move(message)); }
};

// The heading row among the first 20 rows: the first whose cells give the rules a
// "name" column. Fills the plan's columns read and ignored; throws "No 'Name' column
// found in the first rows of the sheet".
ColumnMap find_heading_row(const SheetRows& rows, const std::vector<ColumnRule>& rules, Plan& plan);

// The field's trimmed cell texts of one row joined by ", "; "" when the sheet lacks it.
std::string cell_text(const std::vector<std::string>& cells, const ColumnMap& map, std::string_view key);

// A figure as a person types it: a rupee prefix ("Rs.", "Rs", "INR", the rupee sign), a
// sign ("-", "+", "(-)") before or after it, brackets for a negative, digits grouped the
// Indian or the Western way, a fraction and an exponent. False (out 0) for anything else,
// such as a date, words or misplaced commas.
[[nodiscard]] bool read_figure(std::string_view text, double& out);

// A number typed in a cell as read_figure reads it, a trailing "%" allowed; empty reads
// as 0. ok is false unless the whole text is such a number.
double parse_number(std::string_view text, bool& ok);

// "2.5 per Box" gives "2.5" and "Box"; text without a leading number gives itself and "".
void split_qty_unit(std::string_view text, std::string& number, std::string& unit);

// Reads the field into out: false when empty (no message), not a number (an error
// label + " '" + text + "' is not a number") or a cell refuse_unread refuses.
// Quantities and rates may carry a unit word.
bool read_number(RowContext& ctx, std::string_view key, double& out, const std::string& label);

// Makes the row an error row and adds the message to its notes.
void add_error(PlanRow& row, const std::string& message);

// Names the sheet brings in, capitalised: "jAMMU-kashmir" gives "Jammu-Kashmir".
std::string title_case(std::string_view text);

// The first group whose name, or alias, has this name_key; null when none.
const Group* group_by_key(const Books& books, const std::string& key);

std::vector<ColumnRule> ledger_column_rules();
std::vector<ColumnRule> item_column_rules();

// The plans of a ledger sheet and of a stock-item sheet. Throw only the heading error.
// marks are the sheet's date and unvalued formula cells, if known: a number field in
// one is refused by its row, as a date typed as text is.
Plan ledger_rules(Books& books, const SheetRows& rows, const CellMarks& marks = {});
Plan item_rules(Books& books, const SheetRows& rows, const CellMarks& marks = {});

// "01/04/2026" for a sheet's date held as its day number ("46113"); other texts unchanged.
std::string sheet_date_text(const std::string& serial);

// The 15 headings of the import templates, in column order.
std::vector<std::string> ledger_headings();
std::vector<std::string> item_headings();

// GST rates (per cent) that raise no warning.
const std::vector<double>& usual_gst_rates();

// The most rows below the headings a sheet may bring; a longer sheet is refused before
// any row is read.
inline constexpr int32_t kMostSheetRows = 100000;

// Writes every row that is not "Error" in one savepoint with one history row
// ("<n> from Excel"); returns the count. A row that cannot be saved raises
// "Row <number> (<name>): <reason>" and nothing of the plan is saved.
int32_t apply_plan(Books& books, const Plan& plan);

// apply_plan in steps, for a progress screen: one savepoint stays open from the first
// step to the last. `step` writes up to n further rows and returns true while rows
// remain; the step that writes the last one writes the history row and keeps the whole.
// A failing row (raised as apply_plan raises it), `stop`, or dropping the save
// unfinished rolls every row back and reads the masters again. The plan must outlive it.
class PlanSave {
public:
    PlanSave(Books& books, const Plan& plan);
    ~PlanSave();
    PlanSave(const PlanSave&) = delete;
    PlanSave& operator=(const PlanSave&) = delete;

    bool step(int32_t n);
    void stop();
    bool finished() const;
    int32_t saved() const;  // rows written so far
    int32_t passed() const; // plan rows gone through, error rows included
    int32_t total() const;  // plan rows

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// The common row flow of both builders (kind "ledgers" or "items"): heading search,
// blank and repeated names, the master of that name, then `fill` reads the kind's
// columns into the row's record.
Plan build_plan(Books& books, const SheetRows& rows, const std::string& kind, const std::vector<ColumnRule>& rules,
                const std::function<void(RowContext&, bool existed)>& fill, const CellMarks& marks = {});

// "C12": the cell of column index column (0 for A) in sheet row number row.
std::string cell_name(int32_t column, int32_t row);

}
