// The company schema text, the column migrations of older files, meta and the data version.
// Every column that a migration adds is tested on its own, so a file left with part of a
// group of columns (an interrupted upgrade) still receives the rest on its next open.
// The whole check runs in one savepoint: it either completes or leaves the file as it was.
// It also keeps the monthly ledger totals in place (rebuilt when missing), the Day Book's
// totals per date and the kept stock steps.
// Tables that travel to the other copies of a shared company do so inside their record's
// document; every other table, with the reason it stays with each copy, is named in
// `docsync::local_tables`.
#include "core/schema.h"

#include "core/c_number.h"
#include "core/capture.h"
#include "core/cash_flows.h"
#include "core/dash_days.h"
#include "core/day_totals.h"
#include "core/gst3b_days.h"
#include "core/index_stats.h"
#include "core/kept_table.h"
#include "core/schema_retired.h"
#include "core/month_totals.h"
#include "core/numbering.h"
#include "core/party_days.h"
#include "core/party_nets.h"
#include "core/stock_kept.h"
#include "core/stock_states.h"

#include <climits>

namespace {

// Tables in creation order, then the indexes every database has. Later columns are not
// here: the migrations add them, to new and old files alike.
const char* const schema_text =
    "CREATE TABLE IF NOT EXISTS meta(k TEXT PRIMARY KEY, v TEXT);"
    "CREATE TABLE IF NOT EXISTS groups(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
    " alias TEXT, parent INTEGER NOT NULL DEFAULT 0, nature TEXT NOT NULL, gross INTEGER NOT NULL DEFAULT 0,"
    " reserved INTEGER NOT NULL DEFAULT 0, subledger INTEGER NOT NULL DEFAULT 0, sortkey INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS ledgers(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
    " alias TEXT, grp INTEGER NOT NULL, opening INTEGER NOT NULL DEFAULT 0, billwise INTEGER DEFAULT 0,"
    " credit_days INTEGER DEFAULT 0, cost_centres INTEGER DEFAULT 0, interest INTEGER DEFAULT 0,"
    " int_rate REAL DEFAULT 0, inventory INTEGER DEFAULT 0, roundoff INTEGER DEFAULT 0, reserved INTEGER DEFAULT 0,"
    " address TEXT, state TEXT, gstin TEXT, pan TEXT, reg_type TEXT, hsn TEXT, tax_type TEXT, duty_head TEXT,"
    " payhead_type TEXT, payhead_calc TEXT, bank_acno TEXT, ifsc TEXT, phone TEXT, email TEXT,"
    " gst_applicable INTEGER DEFAULT 0, gst_rate REAL DEFAULT 0, duty_rate REAL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS vtypes(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
    " base TEXT NOT NULL, abbr TEXT, numbering TEXT, prefix TEXT, suffix TEXT, width INTEGER DEFAULT 0,"
    " start INTEGER DEFAULT 1, prevent_dup INTEGER DEFAULT 1, active INTEGER DEFAULT 1,"
    " effective_date INTEGER DEFAULT 0, common_narr INTEGER DEFAULT 1, narr_each INTEGER DEFAULT 0,"
    " print_after INTEGER DEFAULT 0, single_entry INTEGER DEFAULT 1, inv_mode TEXT);"
    "CREATE TABLE IF NOT EXISTS units(id INTEGER PRIMARY KEY, symbol TEXT NOT NULL UNIQUE COLLATE NOCASE,"
    " formal TEXT, decimals INTEGER DEFAULT 0, uqc TEXT);"
    "CREATE TABLE IF NOT EXISTS stock_cats(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
    " parent INTEGER DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS stock_groups(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
    " parent INTEGER DEFAULT 0, addable INTEGER DEFAULT 1);"
    "CREATE TABLE IF NOT EXISTS godowns(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
    " parent INTEGER DEFAULT 0, address TEXT);"
    "CREATE TABLE IF NOT EXISTS items(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
    " alias TEXT, grp INTEGER DEFAULT 0, unit INTEGER DEFAULT 0, hsn TEXT, valuation TEXT, part_no TEXT,"
    " gst_rate REAL DEFAULT 0, std_rate REAL DEFAULT 0, reorder REAL DEFAULT 0, batches INTEGER DEFAULT 0,"
    " expiry INTEGER DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS item_openings(id INTEGER PRIMARY KEY,"
    " item INTEGER NOT NULL REFERENCES items(id) ON DELETE CASCADE, godown INTEGER, batch TEXT, qty REAL,"
    " rate REAL, amount INTEGER);"
    "CREATE TABLE IF NOT EXISTS cost_centres(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
    " parent INTEGER DEFAULT 0, employee INTEGER DEFAULT 0, joining INTEGER DEFAULT 0, dob INTEGER DEFAULT 0,"
    " designation TEXT, emp_no TEXT, gender TEXT, pan TEXT, aadhaar TEXT, uan TEXT, pf TEXT, esi TEXT,"
    " bank TEXT, phone TEXT, email TEXT, address TEXT);"
    "CREATE TABLE IF NOT EXISTS vouchers(id INTEGER PRIMARY KEY, vtype INTEGER NOT NULL REFERENCES vtypes(id),"
    " number TEXT, date INTEGER NOT NULL, ref_no TEXT, ref_date INTEGER DEFAULT 0, party INTEGER DEFAULT 0,"
    " narration TEXT, posting INTEGER NOT NULL DEFAULT 1, optional INTEGER DEFAULT 0,"
    " postdated INTEGER DEFAULT 0, cancelled INTEGER DEFAULT 0, addl_pct REAL DEFAULT 0,"
    " created TEXT DEFAULT (datetime('now','localtime')), altered TEXT);"
    "CREATE TABLE IF NOT EXISTS entries(id INTEGER PRIMARY KEY,"
    " voucher INTEGER NOT NULL REFERENCES vouchers(id) ON DELETE CASCADE, seq INTEGER,"
    " ledger INTEGER NOT NULL REFERENCES ledgers(id), amount INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS bills(id INTEGER PRIMARY KEY, ledger INTEGER NOT NULL,"
    " voucher INTEGER REFERENCES vouchers(id) ON DELETE CASCADE,"
    " entry INTEGER REFERENCES entries(id) ON DELETE CASCADE, kind TEXT, name TEXT, date INTEGER, due INTEGER,"
    " amount INTEGER);"
    "CREATE TABLE IF NOT EXISTS cc_allocs(id INTEGER PRIMARY KEY,"
    " entry INTEGER NOT NULL REFERENCES entries(id) ON DELETE CASCADE, cc INTEGER NOT NULL,"
    " amount INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS inv(id INTEGER PRIMARY KEY,"
    " voucher INTEGER NOT NULL REFERENCES vouchers(id) ON DELETE CASCADE,"
    " entry INTEGER REFERENCES entries(id) ON DELETE CASCADE, seq INTEGER,"
    " item INTEGER NOT NULL REFERENCES items(id), godown INTEGER DEFAULT 0, batch TEXT, qty REAL, rate REAL,"
    " disc REAL, amount INTEGER, role INTEGER DEFAULT 0, order_no TEXT, tracking_no TEXT, due INTEGER DEFAULT 0,"
    " mfg INTEGER DEFAULT 0, expiry INTEGER DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS budgets(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
    " from_d INTEGER, to_d INTEGER);"
    "CREATE TABLE IF NOT EXISTS budget_lines(id INTEGER PRIMARY KEY,"
    " budget INTEGER NOT NULL REFERENCES budgets(id) ON DELETE CASCADE, kind TEXT, ref INTEGER,"
    " cc INTEGER DEFAULT 0, btype TEXT, amount INTEGER);"
    "CREATE INDEX IF NOT EXISTS ix_v_dated ON vouchers(date,id,vtype,optional,cancelled);"
    "CREATE INDEX IF NOT EXISTS ix_cc_e ON cc_allocs(entry);"
    "CREATE INDEX IF NOT EXISTS ix_io_item ON item_openings(item);";

// Columns that older files lack, in the order they were introduced.
struct LaterColumn {
    const char* table;
    const char* column;
    const char* decl;
};

const LaterColumn later_columns[] = {
    {"units", "uqc", "TEXT"},
    {"vtypes", "inv_mode", "TEXT"},
    {"vtypes", "tax_igst", "TEXT"},
    {"vtypes", "tax_cgst", "TEXT"},
    {"vtypes", "tax_sgst", "TEXT"},
    {"vtypes", "tax_round", "TEXT"},
    {"ledgers", "dep_on", "INTEGER DEFAULT 0"},
    {"ledgers", "dep_rate", "REAL DEFAULT 0"},
    {"ledgers", "dep_method", "TEXT"},
    {"ledgers", "dep_half", "INTEGER DEFAULT 1"},
    {"ledgers", "gst_hist", "TEXT"},
    {"ledgers", "eco_gstin", "TEXT"},
    {"ledgers", "cess_type", "TEXT"},
    {"ledgers", "cess_unit", "REAL DEFAULT 0"},
    {"ledgers", "upi", "TEXT"},
    {"items", "kind", "TEXT"},
    {"items", "category", "TEXT"},
    {"items", "cess_rate", "REAL DEFAULT 0"},
    {"items", "cess_qty", "REAL DEFAULT 0"},
    {"items", "gst_hist", "TEXT"},
    {"items", "gst_app", "INTEGER DEFAULT 1"},
    {"inv", "descr", "TEXT"},
    {"vouchers", "ship_name", "TEXT"},
    {"vouchers", "ship_addr", "TEXT"},
    {"vouchers", "ship_state", "TEXT"},
    {"vouchers", "ship_gstin", "TEXT"},
    {"vouchers", "rcm", "INTEGER DEFAULT 0"},
    {"vouchers", "eco", "TEXT"},
};

const char* const history_text =
    "CREATE TABLE IF NOT EXISTS history(id INTEGER PRIMARY KEY, ts TEXT DEFAULT (datetime('now','localtime')),"
    " kind TEXT, action TEXT, name TEXT, info TEXT)";

// The service jobs and their history lines, added to older files on their next open. The
// history has its own row id so that change capture can name each line.
const char* const service_text =
    "CREATE TABLE IF NOT EXISTS svc_jobs(id INTEGER PRIMARY KEY, no TEXT, date INTEGER, party INTEGER,"
    " customer TEXT, phone TEXT, product TEXT, serial TEXT, problem TEXT, call_by TEXT, assigned TEXT,"
    " status TEXT, notes TEXT, charges INTEGER DEFAULT 0, done INTEGER DEFAULT 0, item INTEGER DEFAULT 0,"
    " kind TEXT);"
    "CREATE TABLE IF NOT EXISTS svc_log(id INTEGER PRIMARY KEY, job INTEGER,"
    " at TEXT DEFAULT (datetime('now','localtime')), by TEXT, text TEXT);"
    "CREATE INDEX IF NOT EXISTS ix_sj_date ON svc_jobs(date);"
    "CREATE INDEX IF NOT EXISTS ix_sl_job ON svc_log(job);";

// The Tally GUID of each voucher a Tally import saved, so the same voucher is not
// imported twice; added to older files on their next open.
const char* const tally_text =
    "CREATE TABLE IF NOT EXISTS tally_guids(voucher INTEGER PRIMARY KEY REFERENCES vouchers(id) ON DELETE CASCADE,"
    " guid TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS ix_tg_guid ON tally_guids(guid);";

// The indexes of the current data version, in the order the upgrade builds them.
const char* const data_version_text =
    "CREATE INDEX IF NOT EXISTS ix_e_vs ON entries(voucher,seq);"
    "CREATE INDEX IF NOT EXISTS ix_e_vl ON entries(voucher,ledger);"
    "CREATE INDEX IF NOT EXISTS ix_e_lv ON entries(ledger,voucher);"
    "CREATE INDEX IF NOT EXISTS ix_i_vs ON inv(voucher,seq);"
    "CREATE INDEX IF NOT EXISTS ix_i_iv ON inv(item,voucher);"
    "CREATE INDEX IF NOT EXISTS ix_v_tn ON vouchers(vtype,number);"
    "CREATE INDEX IF NOT EXISTS ix_v_td ON vouchers(vtype,date);"
    "CREATE INDEX IF NOT EXISTS ix_v_pd ON vouchers(party,date);"
    "CREATE INDEX IF NOT EXISTS ix_b_v ON bills(voucher);"
    "CREATE INDEX IF NOT EXISTS ix_b_ln ON bills(ledger,name);"
    "CREATE INDEX IF NOT EXISTS ix_i_e ON inv(entry);"
    "CREATE INDEX IF NOT EXISTS ix_b_e ON bills(entry);"
    "CREATE INDEX IF NOT EXISTS ix_i_on ON inv(order_no);"
    "CREATE INDEX IF NOT EXISTS ix_i_tn ON inv(tracking_no);";

// Every save stops paying for these once the wider indexes are in place.
const RetiredIndex retired[] = {
    {"ix_v_type", "CREATE INDEX IF NOT EXISTS ix_v_type ON vouchers(vtype)"},
    {"ix_e_v", "CREATE INDEX IF NOT EXISTS ix_e_v ON entries(voucher)"},
    {"ix_e_l", "CREATE INDEX IF NOT EXISTS ix_e_l ON entries(ledger)"},
    {"ix_b_l", "CREATE INDEX IF NOT EXISTS ix_b_l ON bills(ledger)"},
    {"ix_i_item", "CREATE INDEX IF NOT EXISTS ix_i_item ON inv(item)"},
    {"ix_i_v", "CREATE INDEX IF NOT EXISTS ix_i_v ON inv(voucher)"},
};

void drop_retired_indexes(Db& db)
{
    for (const RetiredIndex& r : retired) sql_exec(db.handle(), std::string("DROP INDEX IF EXISTS ") + r.name);
}

// Which generated sale was made from which receipt (receipt 0: none). A link goes with its
// sale, so a voucher saved later under the same id never inherits it.
const char* const gen_links_text =
    "CREATE TABLE IF NOT EXISTS gen_links(sale INTEGER REFERENCES vouchers(id) ON DELETE CASCADE, receipt INTEGER);"
    "CREATE INDEX IF NOT EXISTS ix_gl_sale ON gen_links(sale);"
    "CREATE INDEX IF NOT EXISTS ix_gl_receipt ON gen_links(receipt);";

// The vouchers the program made by itself, by kind ("depreciation"): only these are
// replaced when it makes them again; a row goes with its voucher.
const char* const auto_journals_text =
    "CREATE TABLE IF NOT EXISTS auto_journals(voucher INTEGER PRIMARY KEY REFERENCES vouchers(id) ON DELETE CASCADE,"
    " kind TEXT NOT NULL);";

// Files made while links outlived their sales still hold the links of deleted sales, some
// of them now naming a later voucher that took the id. The table is made again with the
// cascade, keeping only the links whose voucher is a generated sale, in their order.
void ensure_gen_links(Db& db)
{
    bool cascades = true;
    if (schema_object_exists(db, "table", "gen_links")) {
        Stmt fk(db, "SELECT 1 FROM pragma_foreign_key_list('gen_links') WHERE \"table\"='vouchers' "
                    "AND on_delete='CASCADE'");
        cascades = fk.step();
    }
    if (cascades) {
        sql_exec(db.handle(), gen_links_text);
        return;
    }
    sql_exec(db.handle(), "DROP INDEX IF EXISTS ix_gl_sale; DROP INDEX IF EXISTS ix_gl_receipt;"
                          "ALTER TABLE gen_links RENAME TO gen_links_old;");
    sql_exec(db.handle(), gen_links_text);
    sql_exec(db.handle(), "INSERT INTO gen_links(rowid,sale,receipt) SELECT g.rowid,g.sale,g.receipt"
                          " FROM gen_links_old g JOIN vouchers v ON v.id=g.sale"
                          " WHERE instr(COALESCE(v.narration,''),'Sale (generated)')>0 ORDER BY g.rowid;"
                          "DROP TABLE gen_links_old;");
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}

const char* const flagged_voucher_sql =
    "CAST(IFNULL(optional,0) AS INTEGER)<>0 OR CAST(IFNULL(postdated,0) AS INTEGER)<>0 OR "
    "CAST(IFNULL(cancelled,0) AS INTEGER)<>0 OR TRIM(COALESCE(number,''),char(32,9,13,10))=''";

void ensure_schema(Db& db)
{
    Tx tx(db);
    sql_exec(db.handle(), schema_text);
    // The vouchers of a period come in date and id order from the wider index alone, the
    // month of stock lines behind a first screen among them; the older one on the date
    // alone serves nothing more.
    sql_exec(db.handle(), "DROP INDEX IF EXISTS ix_v_date");
    for (const LaterColumn& c : later_columns)
        if (!column_exists(db, c.table, c.column))
            sql_exec(db.handle(),
                     std::string("ALTER TABLE ") + c.table + " ADD COLUMN " + c.column + " " + c.decl);
    sql_exec(db.handle(), history_text);
    sql_exec(db.handle(), service_text);
    sql_exec(db.handle(), tally_text);
    // Until the data upgrade has built their wider replacements, the old indexes stay.
    if (data_version(db) >= current_data_version) drop_retired_indexes(db);
    else
        for (const RetiredIndex& r : retired) sql_exec(db.handle(), r.create);
    ensure_gen_links(db);
    sql_exec(db.handle(), auto_journals_text);
    // A writer that stopped with the bulk switch on committed nothing with it.
    sql_exec(db.handle(), kept_bulk_table_sql);
    set_kept_bulk(db, false);
    install_month_totals(db);
    install_ledger_days(db);
    install_party_days(db);
    install_party_nets(db);
    install_day_totals(db);
    install_cash_flows(db);
    install_dash_days(db);
    install_gst3b_days(db);
    install_stock_kept(db);
    install_number_tops(db);
    // Stock lines of no quantity above zero are rare: reports ask whether there are any.
    sql_exec(db.handle(), "CREATE INDEX IF NOT EXISTS ix_i_noqty ON inv(voucher) WHERE coalesce(qty,0)<=0");
    // So are optional, post-dated, cancelled and unnumbered vouchers.
    sql_exec(db.handle(), std::string("CREATE INDEX IF NOT EXISTS ix_v_flagged ON vouchers(date) WHERE ") +
                              flagged_voucher_sql);
    install_stock_states(db);
    docsync::install_capture(db);
    tx.commit();
}

bool column_exists(Db& db, std::string_view table, std::string_view column)
{
    // The table-valued form of PRAGMA table_info takes the name as a bound value.
    Stmt s(db, "SELECT 1 FROM pragma_table_info(?) WHERE name=?");
    s.bind_text(table).bind_text(column);
    return s.step();
}

bool schema_object_exists(Db& db, std::string_view type, std::string_view name)
{
    Stmt s(db, "SELECT 1 FROM sqlite_master WHERE type=? AND name=?");
    s.bind_text(type).bind_text(name);
    return s.step();
}

std::string meta_get(Db& db, std::string_view key, std::string_view def)
{
    Stmt s(db, "SELECT v FROM meta WHERE k=?");
    s.bind_text(key);
    if (!s.step()) return std::string(def);
    return s.column_text(0);
}

void meta_set(Db& db, std::string_view key, std::string_view value)
{
    Stmt s(db, "INSERT INTO meta(k,v) VALUES(?,?) ON CONFLICT(k) DO UPDATE SET v=excluded.v");
    s.bind_text(key).bind_text(value).run();
}

int data_version(Db& db) { return c_atoi(meta_get(db, "cfg.data_ver", "2")); }

void set_data_version(Db& db) { meta_set(db, "cfg.data_ver", std::to_string(current_data_version)); }

std::vector<std::string> index_statements()
{
    std::vector<std::string> out;
    std::string_view text = data_version_text;
    size_t start = 0;
    for (size_t semi; (semi = text.find(';', start)) != std::string_view::npos; start = semi + 1) {
        std::string_view piece = text.substr(start, semi - start);
        while (!piece.empty() && is_blank(piece.front())) piece.remove_prefix(1);
        while (!piece.empty() && is_blank(piece.back())) piece.remove_suffix(1);
        if (!piece.empty()) out.emplace_back(piece);
    }
    out.emplace_back("ANALYZE");
    return out;
}

void build_indexes(Db& db)
{
    for (const std::string& s : index_statements()) sql_exec(db.handle(), s);
    keep_partial_index_stats(db);
    set_data_version(db);
    drop_retired_indexes(db);
}

bool feature_on(Db& db, std::string_view key)
{
    std::string k = "f_";
    k += key;
    return meta_get(db, k, key == "discount" ? "0" : "1") == "1";
}

std::span<const RetiredIndex> retired_indexes() { return retired; }

bool party_bal_on(Db& db) { return meta_get(db, "f_party_bal", "1") == "1"; }
