// Writes the default chart of a new company, seeds the standard units and voucher
// types on every open (so companies of older releases get them too), and finds the
// ledgers serving the invoice charge and tax slots. Built-in rows carry fixed uids
// ("sys-...") so every copy of a company agrees on them; seeding runs with change
// capture paused so nothing built in is queued for sync.
#include "core/seed.h"

#include "core/books.h"
#include "core/capture.h"
#include "util/text.h"

#include <array>
#include <unordered_map>

namespace {

// create_default_masters inserts these rows from top to bottom and looks each parent up by name
// among the rows already written. A child placed above its parent would make that lookup throw,
// and so would a parent name spelled differently. The sort key of a child follows its parent's:
// Current Liabilities has 30 and its children 31, 32 and 33.
constexpr std::array<DefaultGroup, 28> kGroups{{
    {"Capital Account", nullptr, 'L', false, false, 10},
    {"Loans (Liability)", nullptr, 'L', false, false, 20},
    {"Current Liabilities", nullptr, 'L', false, false, 30},
    {"Branch / Divisions", nullptr, 'L', false, false, 40},
    {"Suspense A/c", nullptr, 'L', false, false, 50},
    {"Fixed Assets", nullptr, 'A', false, false, 110},
    {"Investments", nullptr, 'A', false, false, 120},
    {"Current Assets", nullptr, 'A', false, false, 130},
    {"Misc. Expenses (ASSET)", nullptr, 'A', false, false, 140},
    {"Sales Accounts", nullptr, 'I', true, false, 210},
    {"Direct Incomes", nullptr, 'I', true, false, 220},
    {"Indirect Incomes", nullptr, 'I', false, false, 230},
    {"Purchase Accounts", nullptr, 'E', true, false, 310},
    {"Direct Expenses", nullptr, 'E', true, false, 320},
    {"Indirect Expenses", nullptr, 'E', false, false, 330},
    {"Reserves & Surplus", "Capital Account", 'L', false, false, 11},
    {"Bank OD A/c", "Loans (Liability)", 'L', false, false, 21},
    {"Secured Loans", "Loans (Liability)", 'L', false, false, 22},
    {"Unsecured Loans", "Loans (Liability)", 'L', false, false, 23},
    {"Duties & Taxes", "Current Liabilities", 'L', false, false, 31},
    {"Provisions", "Current Liabilities", 'L', false, false, 32},
    {"Sundry Creditors", "Current Liabilities", 'L', false, true, 33},
    {"Bank Accounts", "Current Assets", 'A', false, false, 131},
    {"Cash-in-Hand", "Current Assets", 'A', false, false, 132},
    {"Deposits (Asset)", "Current Assets", 'A', false, false, 133},
    {"Loans & Advances (Asset)", "Current Assets", 'A', false, false, 134},
    {"Stock-in-Hand", "Current Assets", 'A', false, false, 135},
    {"Sundry Debtors", "Current Assets", 'A', false, true, 136},
}};

// The uid of a unit is built from its symbol in lower case, so symbols must differ by more than
// case, and changing one here changes its uid. A unit added to this table does not reach a company
// whose seed_units flag is already set.
constexpr std::array<StandardUnit, 45> kUnits{{
    {"Nos", "Numbers", "NOS", 0},        {"Pcs", "Pieces", "PCS", 0},
    {"Kg", "Kilograms", "KGS", 3},       {"Gms", "Grams", "GMS", 0},
    {"Qtl", "Quintal", "QTL", 2},        {"Ton", "Tonnes", "TON", 3},
    {"MT", "Metric Ton", "MTS", 3},      {"Ltr", "Litre", "LTR", 2},
    {"Ml", "Millilitre", "MLT", 0},      {"Kl", "Kilolitre", "KLR", 3},
    {"Mtr", "Metre", "MTR", 2},          {"Cm", "Centimetre", "CMS", 0},
    {"Km", "Kilometre", "KME", 2},       {"Sq.Ft", "Square Feet", "SQF", 2},
    {"Sq.Mtr", "Square Metre", "SQM", 2}, {"Sq.Yd", "Square Yards", "SQY", 2},
    {"Cbm", "Cubic Metre", "CBM", 3},    {"Ccm", "Cubic Centimetre", "CCM", 0},
    {"Yds", "Yards", "YDS", 2},          {"Box", "Box", "BOX", 0},
    {"Bag", "Bags", "BAG", 0},           {"Bale", "Bale", "BAL", 0},
    {"Bdl", "Bundles", "BDL", 0},        {"Bkl", "Buckles", "BKL", 0},
    {"Btl", "Bottles", "BTL", 0},        {"Bunch", "Bunches", "BUN", 0},
    {"Can", "Cans", "CAN", 0},           {"Ctn", "Cartons", "CTN", 0},
    {"Doz", "Dozens", "DOZ", 0},         {"Drm", "Drums", "DRM", 0},
    {"Grs", "Gross", "GRS", 0},          {"GGK", "Great Gross", "GGK", 0},
    {"Gyd", "Gross Yards", "GYD", 0},    {"Pac", "Packs", "PAC", 0},
    {"Prs", "Pairs", "PRS", 0},          {"Roll", "Rolls", "ROL", 0},
    {"Set", "Sets", "SET", 0},           {"Tab", "Tablets", "TBS", 0},
    {"TGM", "Ten Gross", "TGM", 0},      {"Thd", "Thousands", "THD", 0},
    {"Tube", "Tubes", "TUB", 0},         {"UGS", "US Gallons", "UGS", 2},
    {"Unt", "Units", "UNT", 0},          {"BOU", "Billion of Units", "BOU", 0},
    {"Oth", "Others", "OTH", 0},
}};

// These words are searched for in name_key(l.name), not in the name as typed, so each must be
// written in the form name_key gives.
constexpr std::array<const char*, 1> kDiscountWords{"discount"};
constexpr std::array<const char*, 3> kLabourWords{"labour", "labor", "wages"};
constexpr std::array<const char*, 3> kFreightWords{"freight", "transport", "cartage"};

// The order here is the order of the result of invoice_ledgers. A key is used twice: as the end of
// the "inv_" switch name in meta and in the comparisons of serves_slot. A new key without a
// comparison there falls through to the group and word test, where an empty word list never
// matches.
constexpr std::array<InvoiceSlot, 8> kSlots{{
    {"discount", "Discount", "0", false, kDiscountWords},
    {"labour", "Labour / Wages", "0", false, kLabourWords},
    {"freight", "Freight / Transport", "0", false, kFreightWords},
    {"cgst", "CGST", "1", true, {}},
    {"sgst", "SGST / UTGST", "1", true, {}},
    {"igst", "IGST", "1", true, {}},
    {"cess", "GST Cess", "1", true, {}},
    {"roundoff", "Round Off", "1", true, {}},
}};

// The two further standard purchase types.
struct ExtraType {
    const char* name;
    const char* abbr;
};
// Both have the base Purchase, so their abbreviations are given here; base_abbr would give "Purc"
// for either.
constexpr std::array<ExtraType, 2> kExtraTypes{{{"Asset Purchase", "APur"}, {"Expense Purchase", "EPur"}}};

// Charge slots take an expense or income ledger, tried in this order of groups.
constexpr std::array<const char*, 4> kChargeGroups{"Indirect Expenses", "Direct Expenses", "Indirect Incomes",
                                                    "Direct Incomes"};

// Tax and round-off slots go by a field of the ledger alone, whatever its name or group. The
// charge slots have no such field, so they need both a fitting group and a fitting name.
bool serves_slot(const Books& b, const InvoiceSlot& slot, const Ledger& l)
{
    const std::string key = slot.key;
    if (key == "cgst") return l.duty_head == "CGST";
    if (key == "sgst") return l.duty_head == "SGST/UTGST" || l.duty_head == "SGST";
    if (key == "igst") return l.duty_head == "IGST";
    if (key == "cess") return l.duty_head == "Cess";
    if (key == "roundoff") return l.roundoff;
    bool in_group = false;
    // One fitting group is enough. Which ledger a slot gets depends on the order of the ledgers in
    // invoice_ledgers, not on which of these groups matched.
    for (const char* g : kChargeGroups)
        if (b.group_is_under(l.grp, g)) {
            in_group = true;
            break;
        }
    if (!in_group) return false;
    const std::string n = name_key(l.name);
    // A word counts wherever it stands in the key, even inside a longer word, and one word of the
    // list is enough.
    for (const char* w : slot.words)
        if (n.find(w) != std::string::npos) return true;
    return false;
}

}

std::span<const DefaultGroup> default_groups() { return kGroups; }
std::span<const StandardUnit> standard_units() { return kUnits; }
std::span<const InvoiceSlot> invoice_slots() { return kSlots; }

// A base shorter than four characters is returned whole. Abbreviations need not be unique: bases
// that share their first four characters get the same one.
std::string base_abbr(const std::string& base) { return base.substr(0, 4); }

bool base_single_entry(const std::string& base)
{
    return base == "Payment" || base == "Receipt" || base == "Contra";
}

// Meant for a company that has no masters yet: the rows are plain inserts, with nothing to pass
// over rows already there. The chart, base voucher types, godown and switches are written in one
// transaction, and seed_masters then adds the rest in its own.
void Books::create_default_masters()
{
    Tx tx(db);
    docsync::set_applying(db, true);

    std::unordered_map<std::string, int64_t> group_ids;
    {
        Stmt st(db, "INSERT INTO groups(name,parent,nature,gross,reserved,subledger,sortkey) VALUES(?,?,?,?,1,?,?)");
        for (const DefaultGroup& g : kGroups) {
            // Parent 0 marks a primary group. The lookup uses at(), so a parent not yet inserted
            // throws instead of quietly turning the child into a primary group.
            const int64_t parent = g.parent ? group_ids.at(g.parent) : 0;
            st.bind_text(g.name).bind_int(parent).bind_text(std::string(1, g.nature));
            st.bind_int(g.gross ? 1 : 0).bind_int(g.subledger ? 1 : 0).bind_int(g.sortkey);
            st.run();
            // Must be read straight after the insert, before another one changes it; the children
            // and the Cash ledger below refer to this id.
            group_ids[g.name] = db.last_insert_id();
        }
    }
    {
        Stmt st(db, "INSERT INTO ledgers(name,grp,reserved) VALUES(?,?,?)");
        st.bind_text("Cash").bind_int(group_ids.at("Cash-in-Hand")).bind_int(0);
        st.run();
        // This ledger belongs to no group (0) and is reserved, while Cash above is an ordinary
        // ledger in a group.
        st.bind_text("Profit & Loss A/c").bind_int(0).bind_int(1);
        st.run();
    }
    {
        Stmt st(db, "INSERT INTO vtypes(name,base,abbr,numbering,single_entry) VALUES(?,?,?,?,?)");
        for (const std::string& base : voucher_bases()) {
            st.bind_text(base).bind_text(base).bind_text(base_abbr(base)).bind_text("Automatic");
            st.bind_int(base_single_entry(base) ? 1 : 0);
            st.run();
        }
    }
    sql_exec(db.handle(), "INSERT INTO godowns(name) VALUES('Main Location')");
    // REPLACE overwrites switches that are already set. Bill-wise, credit and debit notes,
    // optional vouchers and GST start on, the other eleven off.
    sql_exec(db.handle(),
             "INSERT OR REPLACE INTO meta(k,v) VALUES('f_billwise','1'),('f_costcentre','0'),('f_interest','0'),"
             "('f_payroll','0'),('f_cdnotes','1'),('f_optional','1'),('f_godowns','0'),('f_batches','0'),"
             "('f_orders','0'),('f_tracking','0'),('f_rejections','0'),('f_discount','0'),('f_gst','1'),"
             "('f_tds','0'),('f_tcs','0')");

    // The inserts above set no uid, so this has to come after all of them, and before capture is
    // switched on again.
    docsync::fix_system_uids(db);
    docsync::set_applying(db, false);
    tx.commit();

    // Called after the commit because it opens a transaction of its own. Here it adds the units
    // and the two extra purchase types; the base types are already present.
    seed_masters();
}

// Can be called any number of times. Units and extra types are written once, guarded by their
// flags in meta, so one that the user deletes later stays deleted. Base types are checked by count
// instead, and a missing one is put back.
void Books::seed_masters()
{
    const bool units_seeded = meta_get("seed_units", "") == "1";
    const bool types_seeded = meta_get("seed_types2", "") == "1";
    // A renamed base type no longer has name=base and drops out of the count. With one of them
    // renamed the count is one short of voucher_bases(), and the inserts below run again. The
    // extra purchase types never count, as their names differ from their base.
    const int64_t base_types = db.scalar_int("SELECT COUNT(*) FROM vtypes WHERE name=base", 0, false);
    // The usual case on opening a company: nothing is missing, so no transaction is started and
    // nothing is written.
    if (units_seeded && types_seeded && base_types >= static_cast<int64_t>(voucher_bases().size())) return;

    Tx tx(db);
    docsync::set_applying(db, true);

    if (!units_seeded) {
        Stmt st(db, "INSERT OR IGNORE INTO units(symbol,formal,decimals,uqc,uid) VALUES(?,?,?,?,?)");
        for (const StandardUnit& u : kUnits) {
            st.bind_text(u.symbol).bind_text(u.formal).bind_int(u.decimals).bind_text(u.uqc);
            // "Sq.Ft" gets the uid "sys-u-sq.ft".
            st.bind_text("sys-u-" + lower(u.symbol));
            st.run();
        }
        // The flag is set in the same transaction as the units, so it is never stored without
        // them.
        sql_exec(db.handle(), "INSERT INTO meta(k,v) VALUES('seed_units','1') ON CONFLICT(k) DO UPDATE SET v='1'");
    }

    {
        // Runs even when only the units were missing; IGNORE then passes over the base types that
        // are there and leaves the user's changes to them alone.
        Stmt st(db, "INSERT OR IGNORE INTO vtypes(name,base,abbr,numbering,single_entry,uid) VALUES(?,?,?,?,?,?)");
        for (const std::string& base : voucher_bases()) {
            st.bind_text(base).bind_text(base).bind_text(base_abbr(base)).bind_text("Automatic");
            st.bind_int(base_single_entry(base) ? 1 : 0).bind_text("sys-v-" + lower(base));
            st.run();
        }
    }
    // A base type that was renamed keeps its system uid, which then blocks the insert
    // above; the missing base type still comes back, with a uid of its own.
    {
        // This relies on the names in vtypes being unique: the name is all that stops a second row
        // for each base type that is already there. No uid is given, so a renamed type holding the
        // system uid cannot block the row.
        Stmt st(db, "INSERT OR IGNORE INTO vtypes(name,base,abbr,numbering,single_entry) VALUES(?,?,?,?,?)");
        for (const std::string& base : voucher_bases()) {
            st.bind_text(base).bind_text(base).bind_text(base_abbr(base)).bind_text("Automatic");
            st.bind_int(base_single_entry(base) ? 1 : 0);
            st.run();
        }
    }

    if (!types_seeded) {
        // The base is Purchase, so code that goes by the base treats both like any purchase; only
        // the name, abbreviation and invoice mode are their own.
        Stmt st(db, "INSERT OR IGNORE INTO vtypes(name,base,abbr,numbering,single_entry,inv_mode,uid) "
                    "VALUES(?,?,?,?,0,'Accounting Invoice',?)");
        for (const ExtraType& t : kExtraTypes) {
            st.bind_text(t.name).bind_text("Purchase").bind_text(t.abbr).bind_text("Automatic");
            st.bind_text("sys-v-" + lower(t.name));
            st.run();
        }
        sql_exec(db.handle(), "INSERT INTO meta(k,v) VALUES('seed_types2','1') ON CONFLICT(k) DO UPDATE SET v='1'");
    }

    // Capture must be switched on again on this path, or later edits by the user would not be
    // queued for sync.
    docsync::set_applying(db, false);
    tx.commit();
}

// Gives one entry per slot, in slot order, also for slots that are off or have no ledger; in the
// latter case il.ledger keeps its default.
std::vector<InvoiceLedger> Books::invoice_ledgers()
{
    std::vector<InvoiceLedger> out;
    out.reserve(kSlots.size());
    for (const InvoiceSlot& slot : kSlots) {
        InvoiceLedger il;
        il.key = slot.key;
        il.label = slot.label;
        il.tax = slot.tax;
        // The slot's own default applies only while the switch has no stored value. Any stored
        // value other than "1" means off.
        il.on = meta_get(std::string("inv_") + slot.key, slot.def) == "1";
        // The first match in the order of `ledgers` wins. The slots are searched independently, so
        // a ledger whose name holds both a labour and a freight word can serve both.
        for (const Ledger& l : ledgers)
            if (serves_slot(*this, slot, l)) {
                il.ledger = l.id;
                break;
            }
        out.push_back(std::move(il));
    }
    return out;
}
