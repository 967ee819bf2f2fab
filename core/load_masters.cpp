// Reads the master tables of the open company into the lists of `Books` and keeps the
// name and id indexes over them. Each kind has one row reader and one column list, used
// by the full load and by the reload of one record alike. A full load builds the new
// lists aside and swaps them in only when every query succeeded; the reload of one
// record reads its row first and then moves just that record to the place a full load
// would give it, so thousands of saves in a row stay cheap.
#include "core/books.h"
#include "core/masters_reload.h"
#include "util/text.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <type_traits>

namespace {

using NameIndex = std::map<std::string, int64_t>;
using IdIndex = std::unordered_map<int64_t, size_t>;

// Reader of one result row, column by column from 0.
class Row {
public:
    explicit Row(Stmt& st) : m_st(st) {}
    int64_t i64() { return m_st.column_int(m_col++); }
    int32_t i32() { return static_cast<int32_t>(m_st.column_int(m_col++)); }
    bool flag() { return m_st.column_int(m_col++) != 0; }
    // A flag whose NULL reads as `def`.
    bool flag_or(bool def)
    {
        const int col = m_col++;
        return m_st.column_null(col) ? def : m_st.column_int(col) != 0;
    }
    double real() { return m_st.column_double(m_col++); }
    // A text; NULL reads as empty, or as `def` when one is given.
    std::string text() { return std::string(m_st.column_view(m_col++)); }
    std::string text_or(const char* def)
    {
        const int col = m_col++;
        return m_st.column_null(col) ? std::string(def) : std::string(m_st.column_view(col));
    }

private:
    Stmt& m_st;
    int m_col = 0;
};

// One master kind: its table, its columns in reading order, the order of its list, the
// column that names a record and the reader of one row.
template <class T>
struct Kind;

template <>
struct Kind<Group> {
    // Whether the row's ordering columns hold what the reload of one record can compare.
    static constexpr const char* plain = "typeof(name)='text' AND typeof(sortkey)='integer' AND sortkey BETWEEN -2147483648 AND 2147483647";
    static constexpr bool by_name = false;
    static const std::string& key_of(const Group& r) { return r.name; }
    static constexpr const char* table = "groups";
    static constexpr const char* columns = "id,name,alias,parent,nature,gross,reserved,subledger,sortkey";
    static constexpr const char* order = "sortkey,name";
    static constexpr const char* key = "name";
    static void read(Row& r, Group& g)
    {
        g.id = r.i64();
        g.name = r.text();
        g.alias = r.text();
        g.parent = r.i64();
        const std::string nature = r.text();
        g.nature = nature.empty() ? '\0' : nature[0];
        g.gross = r.flag();
        g.reserved = r.flag();
        g.subledger = r.flag();
        g.sortkey = r.i32();
    }
};

template <>
struct Kind<Ledger> {
    // Whether the row's ordering columns hold what the reload of one record can compare.
    static constexpr const char* plain = "typeof(name)='text'";
    static constexpr bool by_name = true;
    static const std::string& key_of(const Ledger& r) { return r.name; }
    static constexpr const char* table = "ledgers";
    static constexpr const char* columns =
        "id,name,alias,grp,opening,billwise,credit_days,cost_centres,interest,int_rate,inventory,roundoff,"
        "reserved,address,state,gstin,pan,reg_type,hsn,tax_type,duty_head,payhead_type,payhead_calc,bank_acno,"
        "ifsc,phone,email,gst_applicable,gst_rate,duty_rate,dep_on,dep_rate,dep_method,dep_half,gst_hist,"
        "eco_gstin,cess_type,cess_unit,upi";
    static constexpr const char* order = "name";
    static constexpr const char* key = "name";
    static void read(Row& r, Ledger& l)
    {
        l.id = r.i64();
        l.name = r.text();
        l.alias = r.text();
        l.grp = r.i64();
        l.opening = r.i64();
        l.billwise = r.flag();
        l.credit_days = r.i32();
        l.cost_centres = r.flag();
        l.interest = r.flag();
        l.int_rate = r.real();
        l.inventory = r.flag();
        l.roundoff = r.flag();
        l.reserved = r.flag();
        l.address = r.text();
        l.state = r.text();
        l.gstin = r.text();
        l.pan = r.text();
        l.reg_type = r.text();
        l.hsn = r.text();
        l.tax_type = r.text();
        l.duty_head = r.text();
        l.payhead_type = r.text();
        l.payhead_calc = r.text();
        l.bank_acno = r.text();
        l.ifsc = r.text();
        l.phone = r.text();
        l.email = r.text();
        l.gst_applicable = r.flag();
        l.gst_rate = r.real();
        l.duty_rate = r.real();
        l.dep_on = r.flag();
        l.dep_rate = r.real();
        l.dep_method = r.text();
        if (l.dep_method.empty()) l.dep_method = "WDV";
        l.dep_half = r.flag_or(true);
        l.gst_hist = r.text();
        l.eco_gstin = r.text();
        l.cess_type = r.text();
        l.cess_unit = r.real();
        l.upi = r.text();
    }
};

template <>
struct Kind<VoucherType> {
    // Whether the row's ordering columns hold what the reload of one record can compare.
    static constexpr const char* plain = "typeof(name)='text'";
    static constexpr bool by_name = true;
    static const std::string& key_of(const VoucherType& r) { return r.name; }
    static constexpr const char* table = "vtypes";
    static constexpr const char* columns =
        "id,name,base,abbr,numbering,prefix,suffix,width,start,prevent_dup,active,effective_date,common_narr,"
        "narr_each,print_after,single_entry,inv_mode,tax_igst,tax_cgst,tax_sgst,tax_round";
    static constexpr const char* order = "name";
    static constexpr const char* key = "name";
    static void read(Row& r, VoucherType& v)
    {
        v.id = r.i64();
        v.name = r.text();
        v.base = r.text();
        v.abbr = r.text();
        v.numbering = r.text_or("Automatic");
        v.prefix = r.text();
        v.suffix = r.text();
        v.width = r.i32();
        v.start = r.i32();
        v.prevent_dup = r.flag();
        v.active = r.flag();
        v.effective_date = r.flag();
        v.common_narr = r.flag();
        v.narr_each = r.flag();
        v.print_after = r.flag();
        v.single_entry = r.flag();
        v.inv_mode = r.text();
        v.tax_igst = r.text();
        v.tax_cgst = r.text();
        v.tax_sgst = r.text();
        v.tax_round = r.text();
    }
};

template <>
struct Kind<Unit> {
    // Whether the row's ordering columns hold what the reload of one record can compare.
    static constexpr const char* plain = "typeof(symbol)='text'";
    static constexpr bool by_name = true;
    static const std::string& key_of(const Unit& r) { return r.symbol; }
    static constexpr const char* table = "units";
    static constexpr const char* columns = "id,symbol,formal,decimals,uqc";
    static constexpr const char* order = "symbol";
    static constexpr const char* key = "symbol";
    static void read(Row& r, Unit& u)
    {
        u.id = r.i64();
        u.symbol = r.text();
        u.formal = r.text();
        u.decimals = r.i32();
        u.uqc = r.text();
    }
};

template <>
struct Kind<StockGroup> {
    // Whether the row's ordering columns hold what the reload of one record can compare.
    static constexpr const char* plain = "typeof(name)='text'";
    static constexpr bool by_name = true;
    static const std::string& key_of(const StockGroup& r) { return r.name; }
    static constexpr const char* table = "stock_groups";
    static constexpr const char* columns = "id,name,parent,addable";
    static constexpr const char* order = "name";
    static constexpr const char* key = "name";
    static void read(Row& r, StockGroup& s)
    {
        s.id = r.i64();
        s.name = r.text();
        s.parent = r.i64();
        s.addable = r.flag();
    }
};

template <>
struct Kind<StockCategory> {
    // Whether the row's ordering columns hold what the reload of one record can compare.
    static constexpr const char* plain = "typeof(name)='text'";
    static constexpr bool by_name = true;
    static const std::string& key_of(const StockCategory& r) { return r.name; }
    static constexpr const char* table = "stock_cats";
    static constexpr const char* columns = "id,name,parent";
    static constexpr const char* order = "name";
    static constexpr const char* key = "name";
    static void read(Row& r, StockCategory& c)
    {
        c.id = r.i64();
        c.name = r.text();
        c.parent = r.i64();
    }
};

template <>
struct Kind<Godown> {
    // Whether the row's ordering columns hold what the reload of one record can compare.
    static constexpr const char* plain = "typeof(name)='text'";
    static constexpr bool by_name = true;
    static const std::string& key_of(const Godown& r) { return r.name; }
    static constexpr const char* table = "godowns";
    static constexpr const char* columns = "id,name,parent,address";
    static constexpr const char* order = "name";
    static constexpr const char* key = "name";
    static void read(Row& r, Godown& g)
    {
        g.id = r.i64();
        g.name = r.text();
        g.parent = r.i64();
        g.address = r.text();
    }
};

template <>
struct Kind<Item> {
    // Whether the row's ordering columns hold what the reload of one record can compare.
    static constexpr const char* plain = "typeof(name)='text'";
    static constexpr bool by_name = true;
    static const std::string& key_of(const Item& r) { return r.name; }
    static constexpr const char* table = "items";
    static constexpr const char* columns =
        "id,name,alias,grp,unit,hsn,valuation,part_no,gst_rate,std_rate,reorder,batches,expiry,gst_hist,kind,"
        "category,cess_rate,cess_qty,gst_app";
    static constexpr const char* order = "name";
    static constexpr const char* key = "name";
    static void read(Row& r, Item& it)
    {
        it.id = r.i64();
        it.name = r.text();
        it.alias = r.text();
        it.grp = r.i64();
        it.unit = r.i64();
        it.hsn = r.text();
        it.valuation = r.text_or("Avg. Cost");
        it.part_no = r.text();
        it.gst_rate = r.real();
        it.std_rate = r.real();
        it.reorder = r.real();
        it.batches = r.flag();
        it.expiry = r.flag();
        it.gst_hist = r.text();
        it.kind = r.text();
        if (it.kind.empty()) it.kind = "Goods";
        it.category = r.text();
        it.cess_rate = r.real();
        it.cess_qty = r.real();
        it.gst_app = r.flag_or(true);
    }
};

template <>
struct Kind<CostCentre> {
    // Whether the row's ordering columns hold what the reload of one record can compare.
    static constexpr const char* plain = "typeof(name)='text'";
    static constexpr bool by_name = true;
    static const std::string& key_of(const CostCentre& r) { return r.name; }
    static constexpr const char* table = "cost_centres";
    static constexpr const char* columns =
        "id,name,parent,employee,joining,dob,designation,emp_no,gender,pan,aadhaar,uan,pf,esi,bank,phone,"
        "email,address";
    static constexpr const char* order = "name";
    static constexpr const char* key = "name";
    static void read(Row& r, CostCentre& c)
    {
        c.id = r.i64();
        c.name = r.text();
        c.parent = r.i64();
        c.employee = r.flag();
        c.joining = r.i32();
        c.dob = r.i32();
        c.designation = r.text();
        c.emp_no = r.text();
        c.gender = r.text();
        c.pan = r.text();
        c.aadhaar = r.text();
        c.uan = r.text();
        c.pf = r.text();
        c.esi = r.text();
        c.bank = r.text();
        c.phone = r.text();
        c.email = r.text();
        c.address = r.text();
    }
};

// The columns of a kind, then whether the ordering columns are plain: the naming column a
// text (not a number or blob, which SQLite orders apart from texts), a sort key an integer.
template <class T>
std::string select_columns()
{
    return std::string("SELECT ") + Kind<T>::columns + "," + Kind<T>::plain + " FROM " + Kind<T>::table;
}

// A list as a full load reads it.
template <class T>
struct List {
    std::vector<T> rows;
    bool texts = true; // every naming column held a text
};

template <class T>
List<T> read_list(Db& db)
{
    List<T> out;
    // Records are large (dozens of texts): room for all of them at once, each read in place.
    out.rows.reserve(size_t(std::max<int64_t>(0, db.scalar_int(std::string("SELECT COUNT(*) FROM ") + Kind<T>::table))));
    Stmt st(db, select_columns<T>() + " ORDER BY " + Kind<T>::order);
    while (st.step()) {
        Row r(st);
        T& rec = out.rows.emplace_back();
        Kind<T>::read(r, rec);
        if (!r.flag()) out.texts = false;
    }
    return out;
}

// One record as stored now; nothing when the row is gone.
template <class T>
struct Fresh {
    std::optional<T> rec;
    bool text = true; // the naming column holds a text
};

template <class T>
Fresh<T> read_row(Db& db, int64_t id)
{
    Fresh<T> out;
    Stmt st(db, select_columns<T>() + " WHERE id=?");
    st.bind_int(id);
    if (st.step()) {
        Row r(st);
        out.rec.emplace();
        Kind<T>::read(r, *out.rec);
        out.text = r.flag();
    }
    return out;
}

// SQLite's NOCASE order for texts without a NUL byte: bytes compared with ASCII capitals
// made small, then the shorter first. Zero exactly when lower(a) == lower(b).
int nocase_compare(std::string_view a, std::string_view b)
{
    auto fold = [](char c) {
        return static_cast<unsigned char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    };
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = fold(a[i]);
        const unsigned char y = fold(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool has_nul(const std::string& s) { return s.find('\0') != std::string::npos; }

// Whether the table declares its naming column with the NOCASE collation, so that SQLite
// lists its rows in `nocase_compare` order.
bool sorted_nocase(Db& db, const char* table, const char* column)
{
    return lower(db.column_collation(table, column)) == "nocase";
}

// Whether record a comes before record b in the order its list is read in.
template <class T>
bool before(const T& a, const T& b)
{
    if constexpr (requires { a.sortkey; })
        if (a.sortkey != b.sortkey) return a.sortkey < b.sortkey;
    return nocase_compare(Kind<T>::key_of(a), Kind<T>::key_of(b)) < 0;
}

// Whether a list is in the order a reload of one record keeps: the table sorts its naming
// column by NOCASE, every ordering column is plain, no name holds a NUL byte, the records
// follow `before` and no two names are alike.
template <class T>
bool in_list_order(Db& db, const List<T>& list)
{
    if (!list.texts || !sorted_nocase(db, Kind<T>::table, Kind<T>::key)) return false;
    for (size_t i = 0; i < list.rows.size(); ++i) {
        if (has_nul(Kind<T>::key_of(list.rows[i]))) return false;
        if (i > 0 && !before(list.rows[i - 1], list.rows[i])) return false;
    }
    if constexpr (!Kind<T>::by_name) {
        std::vector<std::string_view> names;
        names.reserve(list.rows.size());
        for (const T& r : list.rows) names.push_back(Kind<T>::key_of(r));
        const auto cmp = [](std::string_view a, std::string_view b) { return nocase_compare(a, b) < 0; };
        std::sort(names.begin(), names.end(), cmp);
        for (size_t i = 1; i < names.size(); ++i)
            if (nocase_compare(names[i - 1], names[i]) == 0) return false;
    }
    return true;
}

// Names first, a later position winning between names alike; then aliases, each taking
// its key only when no name (or earlier alias) holds it.
template <class T>
void index_list(NameIndex& names, IdIndex& ids, const std::vector<T>& list)
{
    names.clear();
    ids.clear();
    ids.reserve(list.size());
    // A list read in name order meets its keys in the map's order: each goes in at the end.
    for (size_t i = 0; i < list.size(); ++i) {
        ids[list[i].id] = i;
        names.insert_or_assign(names.end(), lower(Kind<T>::key_of(list[i])), list[i].id);
    }
    if constexpr (requires { list[0].alias; }) {
        for (const T& r : list)
            if (!r.alias.empty()) names.emplace(lower(r.alias), r.id);
    }
}

// The record of a list that bears this name, by the list's order; its end when none does.
template <class T>
typename std::vector<T>::const_iterator find_name(const std::vector<T>& list, const std::string& name)
{
    if constexpr (Kind<T>::by_name) {
        auto at = std::lower_bound(list.begin(), list.end(), name, [](const T& r, const std::string& k) {
            return nocase_compare(Kind<T>::key_of(r), k) < 0;
        });
        return at != list.end() && nocase_compare(Kind<T>::key_of(*at), name) == 0 ? at : list.end();
    } else {
        return std::find_if(list.begin(), list.end(),
                            [&name](const T& r) { return nocase_compare(Kind<T>::key_of(r), name) == 0; });
    }
}

// The record a key leads to in an ordered list: the one of that name, else the first one
// of that alias; nothing when none bears it.
template <class T>
std::optional<int64_t> key_holder(const std::vector<T>& list, const std::string& key)
{
    if (const auto at = find_name(list, key); at != list.end()) return at->id;
    if constexpr (requires(const T& r) { r.alias; }) {
        for (const T& r : list)
            if (!r.alias.empty() && r.alias.size() == key.size() && nocase_compare(r.alias, key) == 0) return r.id;
    }
    return std::nullopt;
}

void renumber(IdIndex& ids, const auto& list, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i) ids[list[i].id] = i;
}

// Puts the record with this id as now stored (or its absence) into an ordered list and
// its indexes: moved, added or removed at its place in the list's order, the positions
// between renumbered and the keys of its old and new name and alias looked up again.
// False (nothing changed) when its name is alike another record's, which only a table
// without its unique name index can hold: the caller then loads the whole list.
template <class T>
bool put_in_place(std::vector<T>& list, NameIndex& names, IdIndex& ids, int64_t id, std::optional<T> fresh)
{
    const auto held = ids.find(id);
    const bool had = held != ids.end();
    const size_t old_pos = had ? held->second : 0;
    if (!had && !fresh) return true;

    size_t slot = 0;
    if (fresh) {
        const std::string& name = Kind<T>::key_of(*fresh);
        if constexpr (Kind<T>::by_name) {
            for (auto it = find_name(list, name); it != list.end() && nocase_compare(Kind<T>::key_of(*it), name) == 0; ++it)
                if (it->id != id) return false;
        } else {
            for (const T& r : list)
                if (r.id != id && nocase_compare(Kind<T>::key_of(r), name) == 0) return false;
        }
        auto at = std::lower_bound(list.begin(), list.end(), *fresh, before<T>);
        slot = static_cast<size_t>(at - list.begin());
        if (had && old_pos < slot) --slot; // the place among the other records
    }

    std::vector<std::string> keys;
    auto add_keys = [&keys](const T& r) {
        keys.push_back(lower(Kind<T>::key_of(r)));
        if constexpr (requires { r.alias; })
            if (!r.alias.empty()) keys.push_back(lower(r.alias));
    };
    if (had) add_keys(list[old_pos]);
    if (fresh) add_keys(*fresh);

    if (had && fresh) {
        if (slot < old_pos) std::rotate(list.begin() + slot, list.begin() + old_pos, list.begin() + old_pos + 1);
        else if (slot > old_pos) std::rotate(list.begin() + old_pos, list.begin() + old_pos + 1, list.begin() + slot + 1);
        list[slot] = std::move(*fresh);
        renumber(ids, list, std::min(slot, old_pos), std::max(slot, old_pos) + 1);
    } else if (had) {
        list.erase(list.begin() + old_pos);
        ids.erase(id);
        renumber(ids, list, old_pos, list.size());
    } else {
        list.insert(list.begin() + slot, std::move(*fresh));
        renumber(ids, list, slot, list.size());
    }

    for (const std::string& key : keys) {
        if (const auto holder = key_holder(list, key)) names[key] = *holder;
        else names.erase(key);
    }
    return true;
}

// Reloads one record of an ordered kind; loads everything when the kind or the record is
// not in order.
template <class T>
void reload_one(Books& b, std::vector<T>& list, NameIndex& names, IdIndex& ids, bool ordered, int64_t id)
{
    if (!ordered) return b.load_masters();
    Fresh<T> row = read_row<T>(b.db, id);
    if (row.rec && (!row.text || has_nul(Kind<T>::key_of(*row.rec)))) return b.load_masters();
    if (!put_in_place(list, names, ids, id, std::move(row.rec))) b.load_masters();
}

}

void Books::load_masters()
{
    const int64_t version = db.scalar_int("PRAGMA data_version");
    auto new_groups = read_list<Group>(db);
    auto new_ledgers = read_list<Ledger>(db);
    auto new_vtypes = read_list<VoucherType>(db);
    auto new_units = read_list<Unit>(db);
    auto new_stock_groups = read_list<StockGroup>(db);
    auto new_categories = read_list<StockCategory>(db);
    auto new_godowns = read_list<Godown>(db);
    auto new_items = read_list<Item>(db);
    auto new_cost_centres = read_list<CostCentre>(db);
    const bool groups_ordered = in_list_order(db, new_groups);
    const bool ledgers_ordered = in_list_order(db, new_ledgers);
    const bool vtypes_ordered = in_list_order(db, new_vtypes);
    const bool units_ordered = in_list_order(db, new_units);
    const bool stock_groups_ordered = in_list_order(db, new_stock_groups);
    const bool godowns_ordered = in_list_order(db, new_godowns);
    const bool items_ordered = in_list_order(db, new_items);
    const bool cost_centres_ordered = in_list_order(db, new_cost_centres);

    groups = std::move(new_groups.rows);
    ledgers = std::move(new_ledgers.rows);
    vtypes = std::move(new_vtypes.rows);
    units = std::move(new_units.rows);
    stock_groups = std::move(new_stock_groups.rows);
    categories = std::move(new_categories.rows);
    godowns = std::move(new_godowns.rows);
    items = std::move(new_items.rows);
    cost_centres = std::move(new_cost_centres.rows);
    m_groups_ordered = groups_ordered;
    m_ledgers_ordered = ledgers_ordered;
    m_vtypes_ordered = vtypes_ordered;
    m_units_ordered = units_ordered;
    m_stock_groups_ordered = stock_groups_ordered;
    m_godowns_ordered = godowns_ordered;
    m_items_ordered = items_ordered;
    m_cost_centres_ordered = cost_centres_ordered;

    index_list(m_group_names, m_group_ids, groups);
    index_list(m_ledger_names, m_ledger_ids, ledgers);
    index_list(m_vtype_names, m_vtype_ids, vtypes);
    index_list(m_item_names, m_item_ids, items);
    index_list(m_unit_symbols, m_unit_ids, units);
    index_list(m_godown_names, m_godown_ids, godowns);
    index_list(m_stock_group_names, m_stock_group_ids, stock_groups);
    index_list(m_cost_centre_names, m_cost_centre_ids, cost_centres);
    masters_read = {db.open_serial(), version};
}

bool reload_masters_changed_elsewhere(Books& books)
{
    if (!books.db.is_open()) return false;
    const long long now = books.db.scalar_int("PRAGMA data_version");
    if (books.masters_read.connection == books.db.open_serial() && books.masters_read.version == now) return false;
    read_company_info(books);
    books.load_masters();
    return true;
}

void Books::reload_group(int64_t id)
{
    reload_one(*this, groups, m_group_names, m_group_ids, m_groups_ordered, id);
}

void Books::reload_ledger(int64_t id)
{
    reload_one(*this, ledgers, m_ledger_names, m_ledger_ids, m_ledgers_ordered, id);
}

void Books::reload_vtype(int64_t id) { reload_one(*this, vtypes, m_vtype_names, m_vtype_ids, m_vtypes_ordered, id); }

void Books::reload_unit(int64_t id) { reload_one(*this, units, m_unit_symbols, m_unit_ids, m_units_ordered, id); }

void Books::reload_stock_group(int64_t id)
{
    reload_one(*this, stock_groups, m_stock_group_names, m_stock_group_ids, m_stock_groups_ordered, id);
}

void Books::reload_godown(int64_t id)
{
    reload_one(*this, godowns, m_godown_names, m_godown_ids, m_godowns_ordered, id);
}

void Books::reload_item(int64_t id) { reload_one(*this, items, m_item_names, m_item_ids, m_items_ordered, id); }

void Books::reload_cost_centre(int64_t id)
{
    reload_one(*this, cost_centres, m_cost_centre_names, m_cost_centre_ids, m_cost_centres_ordered, id);
}

void Books::reload_vtypes()
{
    auto fresh = read_list<VoucherType>(db);
    const bool ordered = in_list_order(db, fresh);
    vtypes = std::move(fresh.rows);
    m_vtypes_ordered = ordered;
    index_list(m_vtype_names, m_vtype_ids, vtypes);
}
