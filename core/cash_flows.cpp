// The kept Cash Flow figures: a trigger only ever adds a mark (INSERT OR IGNORE), so a save
// pays a lookup of the voucher's date and never fails for it. A line whose voucher is gone
// marks nothing: the voucher's own delete marked its date.
#include "core/cash_flows.h"

#include "core/kept_table.h"
#include "core/month_totals.h"

#include <cmath>
#include <string_view>

namespace {

// Stores cash figures per date and ledger, and tracks which dates have to be worked out again.
// Triggers put touched dates into cash_flow_marks; the figures themselves come from
// add_cash_flow_vouchers, which gathers each voucher's entries and has attribute share out its
// cash. write_cash_flows then stores chosen dates and clears their marks, while replace_cash_flows
// starts over for a new set of cash ledgers. voucher_cash_flows applies the same rule to a single
// voucher, so both ways give matching figures.
const char* const table_sql =
    "CREATE TABLE IF NOT EXISTS cash_flows(date INTEGER NOT NULL, ledger INTEGER NOT NULL, cash INTEGER NOT NULL,"
    " PRIMARY KEY(date,ledger)) WITHOUT ROWID";
const char* const also_sql = "CREATE TABLE IF NOT EXISTS cash_flow_marks(date INTEGER PRIMARY KEY);"
                             "CREATE TABLE IF NOT EXISTS cash_flow_key(id INTEGER PRIMARY KEY CHECK(id=1),"
                             " ledgers TEXT NOT NULL);";

std::string mark_row(std::string_view row) { return mark_row_date("cash_flow_marks", row); }
std::string mark_voucher_of(std::string_view row) { return mark_voucher_date("cash_flow_marks", row); }

// The columns the figures read: which vouchers count (posting_filter) and their entries.
std::vector<KeptTrigger> triggers()
{
    // Updates mark the old and the new state: a voucher moved from 20240401 to 20240405 changes
    // the figures of both dates. Entries carry no date, so theirs is looked up through the
    // voucher.
    return {
        row_trigger("cf_vouchers_ai", "INSERT", "vouchers", mark_row("NEW")),
        row_trigger("cf_vouchers_ad", "DELETE", "vouchers", mark_row("OLD")),
        update_trigger("cf_vouchers_au", "vouchers", {"id", "date", "posting", "optional", "cancelled", "postdated"},
                       mark_row("OLD") + mark_row("NEW")),
        row_trigger("cf_entries_ai", "INSERT", "entries", mark_voucher_of("NEW")),
        row_trigger("cf_entries_ad", "DELETE", "entries", mark_voucher_of("OLD")),
        update_trigger("cf_entries_au", "entries", {"voucher", "ledger", "amount"},
                       mark_voucher_of("OLD") + mark_voucher_of("NEW")),
    };
}

// Works nothing out; it only marks every date, leaving the figures to a later rewrite.
void refill(Db& db) { sql_exec(db, "INSERT OR IGNORE INTO cash_flow_marks(date) VALUES(0)"); }

void insert_rows(Db& db, const std::vector<CashFlowRow>& rows)
{
    Stmt put(db, "INSERT OR REPLACE INTO cash_flows(date,ledger,cash) VALUES(?,?,?)");
    for (const CashFlowRow& r : rows) {
        // A missing row already means no cash. Skipping a zero would leave an older row standing,
        // so both callers delete the old rows first.
        if (r.cash == 0) continue;
        put.bind_int(r.date).bind_int(r.ledger).bind_int(r.cash).run();
    }
}

}

void install_cash_flows(Db& db) { install_kept_table(db, "cash_flows", table_sql, triggers(), refill, also_sql); }

std::string read_cash_flow_key(Db& db)
{
    Stmt st(db, "SELECT ledgers FROM cash_flow_key WHERE id=1");
    return st.step() ? st.column_text(0) : std::string();
}

bool cash_flows_all_marked(Db& db) { return Stmt(db, "SELECT 1 FROM cash_flow_marks WHERE date=0").step(); }

std::vector<int64_t> read_cash_flow_marks(Db& db, int64_t from, int64_t to)
{
    std::vector<int64_t> out;
    // The mark of every date is not reported here, so an empty result proves nothing until
    // cash_flows_all_marked has been asked too.
    Stmt st(db, "SELECT date FROM cash_flow_marks WHERE date BETWEEN ? AND ? AND date<>0 ORDER BY date");
    st.bind_int(from).bind_int(to);
    while (st.step()) out.push_back(st.column_int(0));
    return out;
}

bool cash_flow_marks_exceed(Db& db, int64_t from, int64_t to, int64_t vouchers)
{
    Stmt st(db, "SELECT COUNT(*) FROM (SELECT 1 FROM vouchers WHERE date IN (SELECT date FROM cash_flow_marks "
                "WHERE date BETWEEN ? AND ? AND date<>0) LIMIT ?)");
    // One more than the bound is enough to decide: for 100 the count stops at 101, which is over,
    // while exactly 100 is not.
    st.bind_int(from).bind_int(to).bind_int(vouchers + 1);
    return st.step() && st.column_int(0) > vouchers;
}

void write_cash_flows(Db& db, const std::vector<int64_t>& dates, const std::vector<CashFlowRow>& rows)
{
    Stmt drop(db, "DELETE FROM cash_flows WHERE date=?");
    Stmt unmark(db, "DELETE FROM cash_flow_marks WHERE date=?");
    // A date without new rows is still emptied and unmarked, which is right when its last voucher
    // is gone. The write lock matters because a mark set after the figures were worked out would
    // be erased here.
    for (int64_t d : dates) {
        drop.bind_int(d).run();
        unmark.bind_int(d).run();
    }
    insert_rows(db, rows);
}

void replace_cash_flows(Db& db, const std::string& key, const std::vector<CashFlowRow>& rows)
{
    sql_exec(db, "DELETE FROM cash_flows; DELETE FROM cash_flow_marks");
    // The table allows only id 1, so the new key takes the place of the old one.
    Stmt(db, "INSERT OR REPLACE INTO cash_flow_key(id,ledgers) VALUES(1,?)").bind_text(key).run();
    insert_rows(db, rows);
}

namespace {

// One voucher while its entries are read: cash is the net of its entries on cash ledgers, others
// holds the remaining entries one by one.
struct VoucherCash {
    int64_t date = 0;
    int64_t cash = 0;
    std::vector<std::pair<int64_t, int64_t>> others; // ledger, amount
};

// Adds one voucher's cash to the ledgers of its other entries, each entry's share rounded.
void attribute(const VoucherCash& v, CashFlowMap& out)
{
    // A transfer between two cash ledgers nets to zero and is no flow.
    if (v.cash == 0) return;
    int64_t sum = 0;
    for (const auto& [ledger, amount] : v.others) sum += amount;
    for (const auto& [ledger, amount] : v.others) {
        // The sign cancels out: cash 1000 against entries of -600 and -400 gives shares 0.6 and
        // 0.4, so 600 and 400. Shares are rounded singly, so 100 over three equal entries gives 33
        // each. When the other entries sum to zero, each gets 0 instead of a division by zero.
        const double share = sum == 0 ? 0.0 : static_cast<double>(amount) / static_cast<double>(sum);
        out[{v.date, ledger}] += std::llround(static_cast<double>(v.cash) * share);
    }
}

}

void add_cash_flow_vouchers(Stmt& st, const std::unordered_set<int64_t>& cash, CashFlowMap& out)
{
    VoucherCash current;
    int64_t voucher = 0;
    while (st.step()) {
        const int64_t id = st.column_int(0);
        // A new id closes the voucher before it, so rows of one voucher must arrive together; a
        // split voucher would be shared out in parts. Before the first row current holds no cash
        // and adds nothing.
        if (id != voucher) {
            attribute(current, out);
            current = {};
            current.date = st.column_int(1);
            voucher = id;
        }
        const int64_t ledger = st.column_int(2);
        const int64_t amount = st.column_int(3);
        if (cash.count(ledger) != 0) current.cash += amount;
        else current.others.emplace_back(ledger, amount);
    }
    // No further id follows the last voucher, so it is closed here.
    attribute(current, out);
}

std::optional<std::unordered_set<int64_t>> kept_cash_ledgers(Db& db)
{
    // json_each raises an error on malformed text, so validity is tested first. An unusable key
    // gives nullopt, which differs from an empty set: that one means a key listing no ledgers.
    if (!Stmt(db, "SELECT 1 FROM cash_flow_key WHERE id=1 AND json_valid(ledgers)").step()) return std::nullopt;
    std::unordered_set<int64_t> out;
    Stmt st(db, "SELECT value, type FROM json_each((SELECT ledgers FROM cash_flow_key WHERE id=1))");
    while (st.step()) {
        if (st.column_text(1) != "integer") return std::nullopt;
        out.insert(st.column_int(0));
    }
    return out;
}

std::vector<CashFlowRow> voucher_cash_flows(Db& db, int64_t voucher, const std::unordered_set<int64_t>& cash)
{
    CashFlowMap flows;
    Stmt st(db, "SELECT e.voucher, v.date, e.ledger, e.amount FROM vouchers v CROSS JOIN entries e ON e.voucher=v.id "
                "WHERE v.id=? AND " + kept_voucher_sql("v."));
    st.bind_int(voucher);
    add_cash_flow_vouchers(st, cash, flows);
    std::vector<CashFlowRow> out;
    // The map has already merged several entries on one ledger. Rows of zero can occur here, as
    // they are dropped only when stored.
    for (const auto& [at, amount] : flows) out.push_back({at.first, at.second, amount});
    return out;
}
