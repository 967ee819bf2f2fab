// Change capture: every company database records by itself, through triggers, which synced
// records changed since they were last sent online. Each synced record carries a `uid`, the
// same in every copy of the company; the outbox `sync_outbox` holds at most one row per
// changed record (kind, uid, deleted). Nothing is recorded while `sync_ctl.applying` is 1.
#pragma once
#include "core/db.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace docsync {

// One synced kind: its document kind, its table and the column that matches a record
// whose uid is not yet known in a copy (empty: none).
struct Kind {
    std::string_view kind;
    std::string_view table;
    std::string_view natural_key;
};

// In queueing and installing order.
inline constexpr std::array<Kind, 12> kinds = {{
    {"group", "groups", "name"},
    {"vtype", "vtypes", "name"},
    {"unit", "units", "symbol"},
    {"sgroup", "stock_groups", "name"},
    {"godown", "godowns", "name"},
    {"cc", "cost_centres", "name"},
    {"ledger", "ledgers", "name"},
    {"item", "items", "name"},
    {"budget", "budgets", "name"},
    {"voucher", "vouchers", ""},
    {"job", "svc_jobs", ""},
    {"joblog", "svc_log", ""},
}};

// The kind of that name, or null.
const Kind* find_kind(std::string_view kind);

// Creates the sync tables, uid columns with their unique indexes and the triggers when
// missing, and switches capture on (applying = 0). Safe to run on every open.
void install_capture(Db& db);

// Capture off (true) or on (false). Call inside the writer's own Tx: the flag lives in the
// database, so a rollback also switches capture back on.
void set_applying(Db& db, bool on);

// Gives the built-in masters their fixed uids (reserved groups, Cash, Profit & Loss A/c,
// voucher types named as their base, Main Location).
void fix_system_uids(Db& db);

// Queues the meta document and every synced record, kind by kind in id order.
void queue_all(Db& db);

// Drops every pending change.
void clear_outbox(Db& db);

// The number of changes not yet acknowledged.
int64_t pending_count(Db& db);

// Removes every outbox row up to max_id, the highest id of a batch that was sent.
void ack_outbox(Db& db, int64_t max_id);

// The table's column names in the database's order; empty for a missing table.
std::vector<std::string> table_columns(Db& db, std::string_view table);

// The queueing statements of one trigger body: drop the record's pending row, then queue
// it afresh, both only under cond and the second only for a non-NULL uid.
// Given `from` (a FROM clause), the same for every row of it, uid_expr read from it.
std::string outbox_sql(std::string_view kind, std::string_view cond, std::string_view uid_expr,
                       std::string_view deleted, std::string_view from = {});

// Gives every synced row without a uid its uid and queues it with the vouchers from id
// first_voucher on (which the saver gives their uids), as the insert triggers do one row at
// a time: for rows added while the triggers were off (core/kept_table.h).
void queue_new_rows(Db& db, int64_t first_voucher);

// Queues the deletion of the vouchers `vouchers` (a FROM clause naming them v, read in the
// order they are deleted), as the delete trigger does for each one: for a writer about to
// delete them with the triggers off.
void queue_deleted_vouchers(Db& db, std::string_view vouchers);

}
