// The open company: its connection, its particulars (`CompanyInfo`, kept in `meta`),
// its working date and every master in memory with the indexes the lookups use.
// Every book, report and import function takes a `Books&` first. Masters change only
// through `load_masters` and the reloads of one record or kind; records handed out by the
// lookups are valid until the next of them.
#pragma once
#include "core/db.h"
#include "core/masters.h"
#include "core/schema.h"
#include "core/voucher.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The company's particulars; also the row type of the company list.
struct CompanyInfo {
    std::string path{};          // the company's books.db
    std::string name{};
    std::string mailing{};
    std::string address{};
    std::string state = "Rajasthan";
    std::string country = "India";
    std::string pin{};
    std::string phone{};
    std::string email{};
    std::string gstin{};
    std::string pan{};
    std::string sync_company{};  // online company id (read by the company list only)
    std::string gst_reg_type = "Regular";
    std::string gst_period = "Monthly";
    std::string tan{};
    std::string cin{};
    int32_t gst_from = 0;
    std::string gst_reg_hist{};
    double gst_comp_rate = 1.0; // per cent
    int32_t fy_from = 20260401;
    int32_t books_from = 20260401;
    bool f_inventory = true;
    std::string proprietor{};
    std::string city{};
    std::string branch{};
    std::string business_id{};
    int32_t number = 0;        // the company folder's number
    int32_t last_date = 0;     // latest voucher date (company list only)
    bool needs_upgrade = false; // data version below 4 (company list only)
};

// One of the eight invoice charge and tax slots.
struct InvoiceLedger {
    std::string key{};
    std::string label{};
    bool on = false;
    int64_t ledger = 0;  // the ledger serving the slot, 0 when none
    bool tax = false;
};

// The voucher-number cache entry of one voucher type.
struct NumberState {
    int64_t highest = 0;
    int64_t changes = 0;
    int64_t max_id = 0;
};

// The PC's local date as yyyymmdd.
int system_local_date();

struct StockCache; // core/stock_batch.cpp

class Books {
public:
    Books() = default;
    Books(const Books&) = delete;
    Books& operator=(const Books&) = delete;

    Db db;
    std::string path{};  // the company's books.db
    CompanyInfo info;
    int32_t today = 0; // the company's working date

    // The nine master lists, in the order of their queries.
    std::vector<Group> groups{};
    std::vector<Ledger> ledgers{};
    std::vector<VoucherType> vtypes{};
    std::vector<Unit> units{};
    std::vector<StockGroup> stock_groups{};
    std::vector<Godown> godowns{};
    std::vector<Item> items{};
    std::vector<CostCentre> cost_centres{};
    std::vector<StockCategory> categories{};

    bool importing = false; // a Tally import runs: reduced checks, no history rows
    bool quiet = false;     // a batch writes its own single history row

    // Raises when the logged-in role lacks the named permission; empty when no login.
    std::function<void(const std::string&)> perm_check;
    // The kind's right every voucher saved now asks instead of its base's (EntryRight).
    std::string entry_right;
    std::map<int64_t, NumberState> number_cache; // by voucher type id
    // Stock read and valued for reports, kept until the books change.
    std::shared_ptr<StockCache> stock_cache;

    // The connection (its open serial) and its data version when the masters were last read
    // whole (`load_masters`): reload_masters_changed_elsewhere reads them again once another
    // connection has committed since.
    struct MastersRead {
        int64_t connection = 0;
        int64_t version = -1;
        bool operator==(const MastersRead&) const = default;
    } masters_read;

    // The rates of the Modern expense entries that posted their GST, by voucher, read from
    // their marks once per masters snapshot and again after this connection writes meta.
    struct ExpenseRates {
        int64_t connection = 0;
        MastersRead masters;
        int64_t meta_writes = -1;
        std::unordered_map<int64_t, double> rates;
    };
    mutable ExpenseRates expense_rates;

    // Where the PC's date comes from; tests replace it with a fixed date.
    std::function<int()> local_date = system_local_date;

    // Company life.
    // Opens the books at db_path on a connection that distrusts the file's schema; a path
    // that is a link, a pipe or a folder is refused ("cannot open "), and so is a file
    // holding triggers, views or tables this program did not make, before anything is
    // written. Dates read from the file that are no calendar dates take their defaults.
    void open(const std::string& db_path);
    void alter_company(const CompanyInfo& record);
    void check_perm(const std::string& permission) const; // asks `perm_check` when installed

    // Schema and the meta table.
    void ensure_schema();
    bool column_exists(const std::string& table, const std::string& column);
    std::string meta_get(const std::string& key, const std::string& def);
    void meta_set(const std::string& key, const std::string& value);
    void meta_set_c(const char* key, const std::string& value);
    int data_version();
    void set_data_version();
    void build_indexes();

    // Masters in memory. `load_masters` reads every list again. The reloads below bring
    // one record (a row no longer stored drops out), or all the voucher types, into the
    // lists and indexes exactly as a full load would, at the cost of that record or kind;
    // each leaves the masters as they were when its reading fails.
    void load_masters();
    void reload_group(int64_t id);
    void reload_ledger(int64_t id);
    void reload_vtype(int64_t id);
    void reload_unit(int64_t id);
    void reload_stock_group(int64_t id);
    void reload_godown(int64_t id);
    void reload_item(int64_t id);
    void reload_cost_centre(int64_t id);
    void reload_vtypes();

    const Group* group_by_id(int64_t id) const;
    const Ledger* ledger_by_id(int64_t id) const;
    const VoucherType* vtype_by_id(int64_t id) const;
    const Item* item_by_id(int64_t id) const;
    const Godown* godown_by_id(int64_t id) const;
    const CostCentre* cost_centre_by_id(int64_t id) const;
    const Unit* unit_by_id(int64_t id) const;
    const StockGroup* stock_group_by_id(int64_t id) const;
    const StockCategory* category_by_id(int64_t id) const;

    // Names are trimmed and compared without ASCII case; groups, ledgers and items
    // also answer to an alias, a name always winning over an alias.
    const Group* group_by_name(const std::string& name) const;
    const Ledger* ledger_by_name(const std::string& name) const;
    const VoucherType* vtype_by_name(const std::string& name) const;
    const Item* item_by_name(const std::string& name) const;
    const Unit* unit_by_symbol(const std::string& symbol) const;
    const Godown* godown_by_name(const std::string& name) const;
    const StockGroup* stock_group_by_name(const std::string& name) const;
    const CostCentre* cost_centre_by_name(const std::string& name) const;
    const StockCategory* category_by_name(const std::string& name) const;

    std::string ledger_name(int64_t ledger_id) const;
    std::string item_unit(int64_t item_id) const;
    // Mode 1: the alias when there is one; mode 2: "name (alias)"; else the name.
    std::string ledger_caption(int64_t ledger_id, int mode) const;

    // The group tree. Walks stop after 64 steps, so a damaged chain cannot hang them.
    int64_t primary_group(int64_t group_id) const;
    char ledger_nature(int64_t ledger_id) const;
    bool group_is_under(int64_t group_id, const std::string& group_name) const;
    bool ledger_is_under(int64_t ledger_id, const std::string& group_name) const;
    bool is_party(int64_t ledger_id) const;
    std::vector<int64_t> ledgers_in_group(int64_t group_id) const;
    std::vector<int64_t> subgroups(int64_t group_id) const;
    std::vector<int64_t> ledgers_under(int64_t group_id) const;

    // Group names are tested when ledger_id < 0, ledger names when group_id < 0;
    // the record with the given id does not clash with itself.
    bool name_taken(const std::string& name, int64_t ledger_id, int64_t group_id) const;

    // The default chart, the seeded standard masters and the invoice slots.
    void create_default_masters();
    void seed_masters();
    std::vector<InvoiceLedger> invoice_ledgers();

    // Saving account masters.
    int64_t save_ledger(Ledger& ledger, const std::vector<BillAlloc>* opening_bills = nullptr);
    void ensure_tax_ledgers();

    // One audit row; skipped while importing or quiet; never throws.
    void log_history(const std::string& kind, const std::string& action, const std::string& name,
                     const std::string& info) noexcept;

private:
    // Lower-cased names (and, where a name does not hold the key, aliases) to record ids.
    using NameIndex = std::map<std::string, int64_t>;
    // Record ids to positions in their list.
    using IdIndex = std::unordered_map<int64_t, size_t>;

    NameIndex m_group_names;
    NameIndex m_ledger_names;
    NameIndex m_vtype_names;
    NameIndex m_item_names;
    NameIndex m_unit_symbols;
    NameIndex m_godown_names;
    NameIndex m_stock_group_names;
    NameIndex m_cost_centre_names;

    IdIndex m_group_ids;
    IdIndex m_ledger_ids;
    IdIndex m_item_ids;
    IdIndex m_godown_ids;
    IdIndex m_cost_centre_ids;
    IdIndex m_vtype_ids;
    IdIndex m_unit_ids;
    IdIndex m_stock_group_ids;

    // Whether a list is in the order the reloads of one record keep: text names in SQLite's
    // NOCASE order (groups by sort key first), no two alike. When not, those reloads load
    // everything.
    bool m_groups_ordered = false;
    bool m_ledgers_ordered = false;
    bool m_vtypes_ordered = false;
    bool m_units_ordered = false;
    bool m_stock_groups_ordered = false;
    bool m_godowns_ordered = false;
    bool m_items_ordered = false;
    bool m_cost_centres_ordered = false;
};

// The company switches as the callers name them: meta "f_" + key (missing: on, except
// "discount") and "f_party_bal" (missing: on).
inline bool feature_on(Books& b, std::string_view key) { return feature_on(b.db, key); }
inline bool party_bal_on(Books& b) { return party_bal_on(b.db); }
