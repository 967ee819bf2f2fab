// Reads every master table of the open company into the lists of `Books` and
// rebuilds the name and id indexes. The new lists are built aside and swapped in
// only when every query succeeded, so a failed load leaves the previous masters
// (and their indexes) usable.
#include "core/books.h"
#include "util/text.h"

namespace {

// Reader of one result row, column by column from 0.
class Row {
public:
    explicit Row(Stmt& st) : m_st(st) {}
    int64_t i64() { return m_st.column_int(m_col++); }
    int32_t i32() { return static_cast<int32_t>(m_st.column_int(m_col++)); }
    bool flag() { return m_st.column_int(m_col++) != 0; }
    double real() { return m_st.column_double(m_col++); }
    std::string text() { return m_st.column_text(m_col++); }

private:
    Stmt& m_st;
    int m_col = 0;
};

template <class T, class Fill>
std::vector<T> read_all(Db& db, const char* sql, Fill fill)
{
    std::vector<T> out;
    Stmt st(db, sql);
    while (st.step()) {
        Row r(st);
        T rec;
        fill(r, rec);
        out.push_back(std::move(rec));
    }
    return out;
}

template <class T>
void index_names(std::map<std::string, size_t>& idx, const std::vector<T>& list)
{
    idx.clear();
    for (size_t i = 0; i < list.size(); ++i) idx[lower(list[i].name)] = i;
}

template <class T>
void index_ids(std::unordered_map<int64_t, size_t>& idx, const std::vector<T>& list)
{
    idx.clear();
    idx.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) idx[list[i].id] = i;
}

// An alias takes its key only when no name (or earlier alias) holds it.
template <class T>
void index_aliases(std::map<std::string, size_t>& idx, const std::vector<T>& list)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (!list[i].alias.empty()) idx.emplace(lower(list[i].alias), i);
}

}

void Books::load_masters()
{
    auto new_groups = read_all<Group>(db,
        "SELECT id,name,COALESCE(alias,''),parent,nature,gross,reserved,subledger,sortkey FROM groups "
        "ORDER BY sortkey,name",
        [](Row& r, Group& g) {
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
        });

    auto new_ledgers = read_all<Ledger>(db,
        "SELECT id,name,COALESCE(alias,''),grp,opening,billwise,credit_days,cost_centres,interest,int_rate,"
        "inventory,roundoff,reserved,COALESCE(address,''),COALESCE(state,''),COALESCE(gstin,''),"
        "COALESCE(pan,''),COALESCE(reg_type,''),COALESCE(hsn,''),COALESCE(tax_type,''),COALESCE(duty_head,''),"
        "COALESCE(payhead_type,''),COALESCE(payhead_calc,''),COALESCE(bank_acno,''),COALESCE(ifsc,''),"
        "COALESCE(phone,''),COALESCE(email,''),gst_applicable,gst_rate,duty_rate,COALESCE(dep_on,0),"
        "COALESCE(dep_rate,0),COALESCE(dep_method,'WDV'),COALESCE(dep_half,1),COALESCE(gst_hist,''),"
        "COALESCE(eco_gstin,''),COALESCE(cess_type,''),COALESCE(cess_unit,0),COALESCE(upi,'') "
        "FROM ledgers ORDER BY name",
        [](Row& r, Ledger& l) {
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
            l.dep_half = r.flag();
            l.gst_hist = r.text();
            l.eco_gstin = r.text();
            l.cess_type = r.text();
            l.cess_unit = r.real();
            l.upi = r.text();
        });

    auto new_vtypes = read_all<VoucherType>(db,
        "SELECT id,name,base,COALESCE(abbr,''),COALESCE(numbering,'Automatic'),COALESCE(prefix,''),"
        "COALESCE(suffix,''),width,start,prevent_dup,active,effective_date,common_narr,narr_each,print_after,"
        "single_entry,COALESCE(inv_mode,''),COALESCE(tax_igst,''),COALESCE(tax_cgst,''),COALESCE(tax_sgst,''),"
        "COALESCE(tax_round,'') FROM vtypes ORDER BY name",
        [](Row& r, VoucherType& v) {
            v.id = r.i64();
            v.name = r.text();
            v.base = r.text();
            v.abbr = r.text();
            v.numbering = r.text();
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
        });

    auto new_units = read_all<Unit>(db,
        "SELECT id,symbol,COALESCE(formal,''),decimals,COALESCE(uqc,'') FROM units ORDER BY symbol",
        [](Row& r, Unit& u) {
            u.id = r.i64();
            u.symbol = r.text();
            u.formal = r.text();
            u.decimals = r.i32();
            u.uqc = r.text();
        });

    auto new_stock_groups = read_all<StockGroup>(db,
        "SELECT id,name,parent,addable FROM stock_groups ORDER BY name",
        [](Row& r, StockGroup& s) {
            s.id = r.i64();
            s.name = r.text();
            s.parent = r.i64();
            s.addable = r.flag();
        });

    auto new_categories = read_all<StockCategory>(db,
        "SELECT id,name,parent FROM stock_cats ORDER BY name",
        [](Row& r, StockCategory& c) {
            c.id = r.i64();
            c.name = r.text();
            c.parent = r.i64();
        });

    auto new_godowns = read_all<Godown>(db,
        "SELECT id,name,parent,COALESCE(address,'') FROM godowns ORDER BY name",
        [](Row& r, Godown& g) {
            g.id = r.i64();
            g.name = r.text();
            g.parent = r.i64();
            g.address = r.text();
        });

    auto new_items = read_all<Item>(db,
        "SELECT id,name,COALESCE(alias,''),grp,unit,COALESCE(hsn,''),COALESCE(valuation,'Avg. Cost'),"
        "COALESCE(part_no,''),gst_rate,std_rate,reorder,batches,expiry,COALESCE(gst_hist,''),"
        "COALESCE(kind,'Goods'),COALESCE(category,''),COALESCE(cess_rate,0),COALESCE(cess_qty,0),"
        "COALESCE(gst_app,1) FROM items ORDER BY name",
        [](Row& r, Item& it) {
            it.id = r.i64();
            it.name = r.text();
            it.alias = r.text();
            it.grp = r.i64();
            it.unit = r.i64();
            it.hsn = r.text();
            it.valuation = r.text();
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
            it.gst_app = r.flag();
        });

    auto new_cost_centres = read_all<CostCentre>(db,
        "SELECT id,name,parent,employee,joining,dob,COALESCE(designation,''),COALESCE(emp_no,''),"
        "COALESCE(gender,''),COALESCE(pan,''),COALESCE(aadhaar,''),COALESCE(uan,''),COALESCE(pf,''),"
        "COALESCE(esi,''),COALESCE(bank,''),COALESCE(phone,''),COALESCE(email,''),COALESCE(address,'') "
        "FROM cost_centres ORDER BY name",
        [](Row& r, CostCentre& c) {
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
        });

    groups = std::move(new_groups);
    ledgers = std::move(new_ledgers);
    vtypes = std::move(new_vtypes);
    units = std::move(new_units);
    stock_groups = std::move(new_stock_groups);
    categories = std::move(new_categories);
    godowns = std::move(new_godowns);
    items = std::move(new_items);
    cost_centres = std::move(new_cost_centres);

    // Names first (a later position wins between names that lower-case alike).
    index_names(m_group_names, groups);
    index_names(m_ledger_names, ledgers);
    index_names(m_vtype_names, vtypes);
    index_names(m_item_names, items);
    index_names(m_godown_names, godowns);
    index_names(m_stock_group_names, stock_groups);
    index_names(m_cost_centre_names, cost_centres);
    m_unit_symbols.clear();
    for (size_t i = 0; i < units.size(); ++i) m_unit_symbols[lower(units[i].symbol)] = i;

    index_ids(m_group_ids, groups);
    index_ids(m_ledger_ids, ledgers);
    index_ids(m_item_ids, items);
    index_ids(m_godown_ids, godowns);
    index_ids(m_cost_centre_ids, cost_centres);
    index_ids(m_vtype_ids, vtypes);

    // Aliases last, so a name always keeps its key.
    index_aliases(m_ledger_names, ledgers);
    index_aliases(m_group_names, groups);
    index_aliases(m_item_names, items);
}
