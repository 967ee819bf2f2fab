// The Modern test company: masters through the books' own savers.
#include "tests/kit/modern_company.h"

#include "core/company.h"
#include "core/save_masters.h"
#include "tests/kit/program.h"
#include "tests/kit/run_tool.h"

#include <stdexcept>

namespace kit {

namespace {

// Throws with the ledger's name when it is absent, so a broken set-up stops here and not later as
// a voucher with a zero ledger id.
int64_t id_of(Books& b, const std::string& name)
{
    const Ledger* l = b.ledger_by_name(name);
    if (!l) throw std::runtime_error("kit: no ledger " + name);
    return l->id;
}


int64_t add_item(Books& b, const std::string& name, double gst_rate)
{
    Item it;
    it.name = name;
    it.gst_rate = gst_rate;
    // Without the unit Nos in the books the item keeps the default unit of a new Item.
    if (const Unit* u = b.unit_by_symbol("Nos")) it.unit = u->id;
    return save_item(b, it);
}

int64_t add_ledger(Books& b, const std::string& name, const std::string& group)
{
    Ledger l;
    l.name = name;
    l.grp = b.group_by_name(group)->id;
    return b.save_ledger(l);
}

}

// Differs from add_ledger in filling in the State, the registration type and the bill-wise flag.
int64_t add_party(Books& b, const std::string& name, const std::string& group, bool billwise)
{
    Ledger l;
    l.name = name;
    l.grp = b.group_by_name(group)->id;
    l.state = "Rajasthan";
    l.reg_type = "Unregistered";
    l.billwise = billwise;
    return b.save_ledger(l);
}

ModernMasters add_modern_masters(Books& b)
{
    ModernMasters m;
    // Must come before the look-ups of the tax ledgers below, since id_of throws for a ledger that
    // is missing.
    b.ensure_tax_ledgers();
    m.cash = id_of(b, "Cash");
    m.sales = id_of(b, "Sales");
    m.purchase = id_of(b, "Purchase");
    m.cgst = id_of(b, "CGST");
    m.sgst = id_of(b, "SGST");
    m.igst = id_of(b, "IGST");
    m.round_off = id_of(b, "Round Off");
    m.widget = add_item(b, "Widget", 18);
    m.plain = add_item(b, "Plain", 0);
    m.p_one = add_party(b, "P One", "Sundry Debtors", true);
    m.bank_a = add_ledger(b, "Bank A", "Bank Accounts");
    return m;
}

std::string create_modern_traders(const ProgramFolder& program)
{
    CompanyInfo info = company_info();
    const std::string db = create_books(program.data_dir(), info, 0);
    // These books are local, so they are gone when the path is returned and the program under test
    // opens the file on its own.
    Books b;
    b.open(db);
    add_modern_masters(b);
    return db;
}

ModernCompany::ModernCompany()
{
    // The company member is already built when this body runs, so its books are open for the
    // masters. The ids are copied into fields of the same names, letting tests write m.widget
    // directly.
    const ModernMasters m = add_modern_masters(books());
    widget = m.widget;
    plain = m.plain;
    p_one = m.p_one;
    cash = m.cash;
    bank_a = m.bank_a;
    sales = m.sales;
    purchase = m.purchase;
    cgst = m.cgst;
    sgst = m.sgst;
    igst = m.igst;
    round_off = m.round_off;
}

int64_t ModernCompany::party(const std::string& name, const std::string& group, bool billwise)
{
    return add_party(books(), name, group, billwise);
}

int64_t ModernCompany::item(const std::string& name, double gst_rate) { return add_item(books(), name, gst_rate); }

int64_t ModernCompany::ledger(const std::string& name, const std::string& group) { return add_ledger(books(), name, group); }

// A separate process reads the file, so the dump shows what has been committed and not a change
// still pending on the books' own connection.
std::string ModernCompany::dump()
{
    std::string out;
    // A failed dump throws; otherwise two failures would give equal texts and a before-and-after
    // comparison would pass without having compared anything.
    if (run_tool("sqlite3 '" + co.db_path() + "' .dump", &out) != 0) throw std::runtime_error("kit: sqlite3 .dump failed");
    return out;
}

}
