// Tables of figures derived from the books and kept by triggers in the company file.
#pragma once
#include "core/db.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

struct KeptTrigger {
    std::string name;
    std::string sql; // CREATE TRIGGER IF NOT EXISTS ...
};

// A trigger after each INSERT or DELETE (`event`) of a row of the table.
KeptTrigger row_trigger(std::string_view name, std::string_view event, std::string_view table, std::string_view body);

// "AFTER UPDATE OF a,b ON table WHEN OLD.a IS NOT NEW.a OR ...": an update that writes the
// same values again fires nothing.
KeptTrigger update_trigger(std::string_view name, std::string_view table,
                           std::initializer_list<std::string_view> columns, std::string_view body);

// Creates the table (then runs `also`, when given) and the triggers when missing; when the
// table or one of the triggers was missing, fills the table afresh through `refill`.
void install_kept_table(Db& db, const char* table, const char* table_sql, const std::vector<KeptTrigger>& triggers,
                        void (*refill)(Db&), const std::string& also = {});

// Trigger steps that mark a date in a table of marks (`marks`, a column `date`): the date of
// the voucher row (NEW or OLD), or of the voucher a line row belongs to, when it is a whole
// number.
std::string mark_row_date(std::string_view marks, std::string_view row);
std::string mark_voucher_date(std::string_view marks, std::string_view row);

// The marks of a table of marks (`marks`, a column `date`) that concern the dates from..to:
// whether every date is marked (the date 0), and the marked dates within, ascending.
struct DateMarks {
    bool every = false;
    std::vector<int64_t> dates;
};
DateMarks read_date_marks(Db& db, std::string_view marks, int64_t from, int64_t to);

// True when the books hold more than `vouchers` vouchers: counted only that far.
bool vouchers_exceed(Db& db, int64_t vouchers);

// True when the dates marked in `marks` (a table of marks with a column `date`; a date 0
// marks every date) hold more than `vouchers` vouchers: counted only that far.
bool marked_dates_exceed(Db& db, std::string_view marks, int64_t vouchers);
