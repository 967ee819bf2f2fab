// A test company in a temporary data folder, made through the public API.
#include "tests/kit/company.h"

#include "core/company.h"
#include "core/db.h"
#include "core/save_masters.h"


#include <stdexcept>

namespace kit {

CompanyInfo company_info(const std::string& name)
{
    CompanyInfo info;
    info.name = name;
    return info;
}

std::string company_at(const std::string& data, int number, const std::string& name)
{
    CompanyInfo info = company_info(name);
    return create_books(data, info, number);
}

void raw_sql(const std::string& path, const std::string& sql)
{
    Db db;
    db.open(path, OpenOptions{.company = false});
    sql_exec(db, sql);
}

Company::Company(CompanyInfo info)
{
    m_db_path = create_books(m_dir.path(), info, 0);
    reopen();
}

// Members are destroyed in reverse order of declaration, so the Books goes before the temporary
// folder that holds its file.
Company::~Company() = default;

void Company::reopen()
{
    // The assignment destroys any earlier Books before open runs below, so the old and new ones
    // never have the file open together. References taken from books() earlier are dangling after
    // this.
    m_books = std::make_unique<Books>();
    const int date = m_local_date;
    // Set before open, because opening works out the working date and must already see the fixed
    // one. The lambda holds a copy, so a later change to m_local_date doesn't reach it by itself.
    m_books->local_date = [date] { return date; };
    m_books->open(m_db_path);
}

// Until reopen is called, the helpers that go through m_books have nothing to work on;
// set_local_date is the one that checks for this.
void Company::close() { m_books.reset(); }

void Company::set_local_date(int date)
{
    m_local_date = date;
    // While the company is closed the date is only remembered, and reopen hands it to the next
    // Books.
    if (m_books) m_books->local_date = [date] { return date; };
}

void Company::exec(const std::string& sql)
{
    sql_exec(m_books->db.handle(), sql);
    // The SQL goes past the Books, so its masters in memory must be loaded again, or lookups by
    // name would miss rows just inserted.
    m_books->load_masters();
}

int64_t Company::scalar(const std::string& sql) { return m_books->db.scalar_int(sql); }

std::string Company::text(const std::string& sql)
{
    Stmt st(m_books->db, sql);
    return st.step() ? st.column_text(0) : std::string();
}

int64_t Company::ledger(const std::string& name, const std::string& group, int64_t opening)
{
    const Group* g = m_books->group_by_name(group);
    // A misspelt group ends in an exception naming it, before anything is saved.
    if (!g) throw std::runtime_error("kit: no group " + group);
    Ledger l;
    l.name = name;
    l.grp = g->id;
    l.opening = opening;
    return m_books->save_ledger(l);
}

int64_t Company::group(const std::string& name, const std::string& parent, char nature)
{
    Group g;
    g.name = name;
    g.nature = nature;
    if (!parent.empty()) {
        const Group* p = m_books->group_by_name(parent);
        if (!p) throw std::runtime_error("kit: no group " + parent);
        g.parent = p->id;
    }
    return save_group(*m_books, g);
}

int64_t Company::item(const std::string& name, const std::string& unit)
{
    Item it;
    it.name = name;
    // The default unit "Nos" must exist among the masters; an empty unit skips the lookup.
    if (!unit.empty()) {
        const Unit* u = m_books->unit_by_symbol(unit);
        if (!u) throw std::runtime_error("kit: no unit " + unit);
        it.unit = u->id;
    }
    return save_item(*m_books, it);
}

int64_t Company::cost_centre(const std::string& name, const std::string& parent, bool employee)
{
    CostCentre c;
    c.name = name;
    c.employee = employee;
    if (!parent.empty()) {
        const CostCentre* p = m_books->cost_centre_by_name(parent);
        if (!p) throw std::runtime_error("kit: no cost centre " + parent);
        c.parent = p->id;
    }
    return save_cost_centre(*m_books, c);
}

int64_t Company::godown(const std::string& name, const std::string& parent)
{
    Godown g;
    g.name = name;
    // The parent is looked up by name, so it must be saved before its children.
    if (!parent.empty()) {
        const Godown* p = m_books->godown_by_name(parent);
        if (!p) throw std::runtime_error("kit: no godown " + parent);
        g.parent = p->id;
    }
    return save_godown(*m_books, g);
}

}
