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

// The bulk switch: a one-row table of the company file. A writer that adds many vouchers at
// once turns it on inside its own transaction and off before committing, so no other
// connection ever sees it on; meanwhile the kept figures' and the change capture's triggers
// do nothing, and the writer brings what they would have done up to date itself
// (core/kept_bulk.h).
extern const char* const kept_bulk_table_sql;
extern const char* const kept_bulk_off_sql; // the guard every such trigger carries
void set_kept_bulk(Db& db, bool on);

// The trigger text (CREATE TRIGGER [IF NOT EXISTS] ... BEGIN ...) with the bulk guard
// added to its WHEN; and the text before the guard of a trigger text that carries it
// (the text itself when it does not).
std::string bulk_guarded(std::string_view create_sql);
std::string bulk_unguarded(std::string_view create_sql);

// Creates the trigger (CREATE TRIGGER IF NOT EXISTS ...) with the bulk guard, replacing one
// of that name whose text differs (a file of an earlier version); answers whether one of
// that name was there before.
bool keep_guarded_trigger(Db& db, const std::string& name, const std::string& create_sql);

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
