// The Modern test company: masters through the books' own savers.
#include "tests/kit/modern_company.h"

#include "core/save_masters.h"
#include "tests/kit/run_tool.h"

#include <stdexcept>

namespace kit {

namespace {

int64_t id_of(Books& b, const std::string& name)
{
    const Ledger* l = b.ledger_by_name(name);
    if (!l) throw std::runtime_error("kit: no ledger " + name);
    return l->id;
}

}

ModernCompany::ModernCompany()
{
    Books& b = books();
    b.ensure_tax_ledgers();
    cash = id_of(b, "Cash");
    sales = id_of(b, "Sales");
    purchase = id_of(b, "Purchase");
    cgst = id_of(b, "CGST");
    sgst = id_of(b, "SGST");
    igst = id_of(b, "IGST");
    round_off = id_of(b, "Round Off");
    widget = item("Widget", 18);
    plain = item("Plain", 0);
    p_one = party("P One");
    bank_a = ledger("Bank A", "Bank Accounts");
}

int64_t ModernCompany::party(const std::string& name, const std::string& group, bool billwise)
{
    Ledger l;
    l.name = name;
    l.grp = books().group_by_name(group)->id;
    l.state = "Rajasthan";
    l.reg_type = "Unregistered";
    l.billwise = billwise;
    return books().save_ledger(l);
}

int64_t ModernCompany::item(const std::string& name, double gst_rate)
{
    Item it;
    it.name = name;
    it.gst_rate = gst_rate;
    if (const Unit* u = books().unit_by_symbol("Nos")) it.unit = u->id;
    return save_item(books(), it);
}

int64_t ModernCompany::ledger(const std::string& name, const std::string& group)
{
    Ledger l;
    l.name = name;
    l.grp = books().group_by_name(group)->id;
    return books().save_ledger(l);
}

std::string ModernCompany::dump()
{
    std::string out;
    if (run_tool("sqlite3 '" + co.db_path() + "' .dump", &out) != 0) throw std::runtime_error("kit: sqlite3 .dump failed");
    return out;
}

}
