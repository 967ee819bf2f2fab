// Saving account groups, voucher types and cost centres, and repairing a party's GST
// history. Every check runs before the first write, in the order the user is told of
// them. A group takes its nature and gross-profit flag from its parent; no group, and
// no cost centre, may end up under itself at any depth.
#include "core/save_masters.h"

#include "core/books.h"
#include "core/gst.h"
#include "core/name_clash.h"
#include "core/voucher.h"
#include "util/text.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Checks account-side master records and writes them through `Books`. A saver tests the
// permission, trims the name, compares the record with the lists `Books` holds in memory, then
// runs an INSERT for id 0 or an UPDATE for another id, and reloads that one record so the lists
// match the table again. A failed check throws std::runtime_error by way of `refuse`; the database
// is then untouched, though the caller's record may already hold the trimmed name. The GST history
// repair runs no SQL of its own: it edits a copy of the ledger and passes it to
// `Books::save_ledger`, whose checks apply again.
[[noreturn]] void refuse(const std::string& message) { throw std::runtime_error(message); }

// The name trimmed into the record; a blank one is refused.
void tidy_name(std::string& name, const char* blank_message)
{
    // Trimmed in place, so the clash checks, the stored row and the caller's record all work on
    // the same text.
    name = trim(name);
    if (name.empty()) refuse(blank_message);
}

}

int64_t save_group(Books& b, Group& g)
{
    b.check_perm("manage_masters");
    tidy_name(g.name, "Name cannot be blank");
    // The -1 stands where `save_ledger` passes its own ledger's id; the group's id goes last, so a
    // group saved again under its own name is not refused.
    if (b.name_taken(g.name, -1, g.id)) refuse("Name '" + g.name + "' already exists");
    check_name_alias_clash(b.groups, g, "group");

    if (g.id != 0) {
        const Group* stored = b.group_by_id(g.id);
        if (stored && stored->reserved && stored->parent != g.parent) refuse("Cannot change parent of a reserved group");
        // Reports place a reserved group by its nature (Sales Accounts is Income);
        // a group under another takes its parent's below.
        if (stored && stored->reserved && g.parent == 0 && stored->nature != g.nature)
            refuse("Cannot change the nature of a reserved group");
    }
    if (g.parent != 0) {
        const Group* parent = b.group_by_id(g.parent);
        if (!parent) refuse("Parent group not found");
        // The walk follows the parents as they are in memory. With group 1 above group 2, saving
        // group 1 under 2 goes 2, then 1, meets its own id and is refused. A new group has id 0
        // and passes, as nothing can be under it yet.
        if (parent_chain_reaches(b.groups, g.parent, g.id)) refuse("A group cannot be under itself");
        g.nature = parent->nature;
        g.gross = parent->gross;
    }

    // A nature of 0 becomes an empty string, not a string holding one NUL character; the column is
    // NOT NULL but accepts empty text.
    const std::string nature = g.nature ? std::string(1, g.nature) : std::string();
    if (g.id != 0) {
        Stmt st(b.db, "UPDATE groups SET name=?,alias=?,parent=?,nature=?,gross=?,subledger=? WHERE id=?");
        st.bind_text(g.name).bind_text(g.alias).bind_int(g.parent).bind_text(nature);
        st.bind_int(g.gross).bind_int(g.subledger).bind_int(g.id);
        st.run();
    } else {
        Stmt st(b.db,
                "INSERT INTO groups(name,alias,parent,nature,gross,subledger,sortkey) VALUES(?,?,?,?,?,?,1000)");
        st.bind_text(g.name).bind_text(g.alias).bind_int(g.parent).bind_text(nature);
        st.bind_int(g.gross).bind_int(g.subledger);
        st.run();
        // Read before the history row is written: another insert on this connection would replace
        // the last insert id.
        g.id = b.db.last_insert_id();
    }
    b.log_history("Group", "Saved", g.name, "");
    b.reload_group(g.id);
    return g.id;
}

int64_t save_vtype(Books& b, VoucherType& vt)
{
    b.check_perm("manage_masters");
    tidy_name(vt.name, "Name cannot be blank");
    const auto& bases = voucher_bases();
    if (std::find(bases.begin(), bases.end(), vt.base) == bases.end()) refuse("Select a valid type of voucher");
    if (name_used_elsewhere(b.vtypes, vt.name, vt.id)) refuse("Voucher type '" + vt.name + "' already exists");
    if (vt.id != 0) {
        const VoucherType* stored = b.vtype_by_id(vt.id);
        // The base is compared with the record in memory, so this must come before the reload that
        // ends the save.
        if (stored && stored->base != vt.base) refuse("Type of voucher cannot be changed after creation");
    }

    const bool existed = vt.id != 0;
    // Both texts take the same 20 values in the same order, so one run of binds serves either, and
    // the UPDATE has a 21st place for the id. A new column must go into both texts and the binds
    // at the same position.
    Stmt st(b.db, existed ? "UPDATE vtypes SET name=?,base=?,abbr=?,numbering=?,prefix=?,suffix=?,width=?,start=?,"
                            "prevent_dup=?,active=?,effective_date=?,common_narr=?,narr_each=?,print_after=?,"
                            "single_entry=?,inv_mode=?,tax_igst=?,tax_cgst=?,tax_sgst=?,tax_round=? WHERE id=?"
                          : "INSERT INTO vtypes(name,base,abbr,numbering,prefix,suffix,width,start,prevent_dup,active,"
                            "effective_date,common_narr,narr_each,print_after,single_entry,inv_mode,tax_igst,"
                            "tax_cgst,tax_sgst,tax_round) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    st.bind_text(vt.name).bind_text(vt.base).bind_text(vt.abbr).bind_text(vt.numbering);
    st.bind_text(vt.prefix).bind_text(vt.suffix).bind_int(vt.width).bind_int(vt.start);
    st.bind_int(vt.prevent_dup).bind_int(vt.active).bind_int(vt.effective_date).bind_int(vt.common_narr);
    st.bind_int(vt.narr_each).bind_int(vt.print_after).bind_int(vt.single_entry).bind_text(vt.inv_mode);
    st.bind_text(vt.tax_igst).bind_text(vt.tax_cgst).bind_text(vt.tax_sgst).bind_text(vt.tax_round);
    if (existed) st.bind_int(vt.id);
    st.run();
    if (!existed) vt.id = b.db.last_insert_id();

    b.log_history("Voucher Type", existed ? "Altered" : "Created", vt.name, "");
    b.reload_vtype(vt.id);
    return vt.id;
}

int64_t save_cost_centre(Books& b, CostCentre& cc)
{
    b.check_perm("manage_masters");
    tidy_name(cc.name, "Name cannot be blank");
    if (name_used_elsewhere(b.cost_centres, cc.name, cc.id)) refuse("'" + cc.name + "' already exists");
    // Cost-centre reports walk up the parents; a loop would never end.
    if (parent_chain_reaches(b.cost_centres, cc.parent, cc.id)) refuse("A cost centre cannot be under itself");

    const bool existed = cc.id != 0;
    // The 17 values are bound alike for both texts; the id is bound last and for the UPDATE alone,
    // since the INSERT has no place for it.
    Stmt st(b.db, existed ? "UPDATE cost_centres SET name=?,parent=?,employee=?,joining=?,dob=?,designation=?,"
                            "emp_no=?,gender=?,pan=?,aadhaar=?,uan=?,pf=?,esi=?,bank=?,phone=?,email=?,address=? "
                            "WHERE id=?"
                          : "INSERT INTO cost_centres(name,parent,employee,joining,dob,designation,emp_no,gender,pan,"
                            "aadhaar,uan,pf,esi,bank,phone,email,address) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    st.bind_text(cc.name).bind_int(cc.parent).bind_int(cc.employee).bind_int(cc.joining).bind_int(cc.dob);
    st.bind_text(cc.designation).bind_text(cc.emp_no).bind_text(cc.gender).bind_text(cc.pan);
    st.bind_text(cc.aadhaar).bind_text(cc.uan).bind_text(cc.pf).bind_text(cc.esi).bind_text(cc.bank);
    st.bind_text(cc.phone).bind_text(cc.email).bind_text(cc.address);
    if (existed) st.bind_int(cc.id);
    st.run();
    if (!existed) cc.id = b.db.last_insert_id();

    b.reload_cost_centre(cc.id);
    return cc.id;
}

void fix_ledger_gst_hist(Books& b, int64_t ledger)
{
    const Ledger* stored = b.ledger_by_id(ledger);
    if (!stored) return;
    const std::string gstin = trim(stored->gstin);
    if (gstin.empty()) return;

    // Worked on as a copy because `save_ledger` alters the record it is given and reloads the
    // ledger, after which `stored` must not be used.
    Ledger copy = *stored;
    // The ledger has a GSTIN by this point, so a blank type counts as Regular. That word goes into
    // the history entries alone; the ledger's own type stays blank.
    const std::string reg = copy.reg_type.empty() ? "Regular" : copy.reg_type;
    std::vector<GstHistEntry> entries = parse_gst_hist(copy.gst_hist);
    for (GstHistEntry& e : entries) {
        // An entry of two fields grows to four, the added ones empty, so indexes 2 and 3 can be
        // read and are then filled below.
        if (e.fields.size() < 4) e.fields.resize(4);
        if (trim(e.fields[3]).empty()) e.fields[3] = gstin;
        if (e.fields[2].empty() || e.fields[2] == "Unregistered" || e.fields[2] == "Consumer") e.fields[2] = reg;
    }
    const std::string hist = join_hist(entries);
    copy.gst_hist = hist;
    b.save_ledger(copy);
}
