// The company database's structure and its key/value settings table `meta`.
// ensure_schema brings a file of any older structure up to the current one on every open
// (tables and columns are only ever added) and installs change capture; the data version
// in meta "cfg.data_ver" tells whether the heavier indexes and statistics exist.
// These work on the company's Db; the open company (Books) forwards to them.
#pragma once
#include "core/db.h"

#include <string>
#include <string_view>
#include <vector>

// The data structure whose extra indexes and statistics are in place.
inline constexpr int current_data_version = 4;

// Creates every missing table, column, index and the change capture; safe to run again.
void ensure_schema(Db& db);

// The condition that a voucher (columns unqualified) is one the Exception Reports list:
// optional, post-dated, cancelled or without a number. The partial index ix_v_flagged holds
// exactly these vouchers by date, so the report finds them without reading every voucher.
extern const char* const flagged_voucher_sql;

// True when the table has a column of exactly this name (case counts).
bool column_exists(Db& db, std::string_view table, std::string_view column);
// Whether the file's schema holds an object of the type ("table", "trigger" ...) and name.
bool schema_object_exists(Db& db, std::string_view type, std::string_view name);

// The stored value of a setting; the default when the key has no row, an empty text when
// the value is NULL.
std::string meta_get(Db& db, std::string_view key, std::string_view def = {});
// Writes a setting, replacing any value of the same key.
void meta_set(Db& db, std::string_view key, std::string_view value);

// The integer at the start of meta "cfg.data_ver" (2 when the key is missing, 0 when the
// value has no leading digits).
int data_version(Db& db);
// Marks the data structure current: meta "cfg.data_ver" = "4".
void set_data_version(Db& db);

// The statements of the current data version: one CREATE INDEX IF NOT EXISTS per index,
// then "ANALYZE" (15 texts). The data upgrade runs them one per step.
std::vector<std::string> index_statements();
// Runs every index statement in order and then marks the data version current; the first
// failure is raised and stops it.
void build_indexes(Db& db);

// Company feature switch: meta "f_" + key is exactly "1"; a missing key counts as on,
// except "discount", which counts as off. Read afresh on every call.
bool feature_on(Db& db, std::string_view key);
// Party balances shown: meta "f_party_bal" is exactly "1"; missing counts as on.
bool party_bal_on(Db& db);
