// A company for a test: a temporary data folder with one company made through
// `create_books` and opened in a `Books`, whose PC date is fixed. Small helpers add
// masters and read the database back, so a test states only what it is about:
//
//     kit::Company co;                       // "Test Traders", Rajasthan, FY from 1-Apr-26
//     int64_t ram = co.ledger("Ram Stores", "Sundry Debtors");
//     EXPECT_TRUE(co.books().is_party(ram));
#pragma once
#include "core/books.h"
#include "tests/kit/tempdir.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kit {

// The particulars of a test company: a new record with a name.
CompanyInfo company_info(const std::string& name = "Test Traders");
// A company of that name made under the number in the data folder, not opened; its books file.
std::string company_at(const std::string& data, int number, const std::string& name);
// Runs statements on a database file as another program would: no pragmas of ours.
void raw_sql(const std::string& path, const std::string& sql);

class Company {
public:
    // The PC date every test company sees unless a test sets another.
    static constexpr int kToday = 20260415;

    explicit Company(CompanyInfo info = company_info());
    ~Company();
    Company(const Company&) = delete;
    Company& operator=(const Company&) = delete;

    Books& books() { return *m_books; }
    const std::string& data() const { return m_dir.path(); } // the data folder
    const std::string& db_path() const { return m_db_path; }

    // Closes and opens the company again (schema check, seeding, masters, working date).
    void reopen();
    // Closes the company (the database file stays).
    void close();

    // Fixes the PC date that `Books::local_date` answers.
    void set_local_date(int date);

    // Runs statements that return nothing, then reloads the masters.
    void exec(const std::string& sql);
    // The first column of the first row, 0 or "" when there is none.
    int64_t scalar(const std::string& sql);
    std::string text(const std::string& sql);

    // Saves a ledger under the named group through `Books::save_ledger`; returns its id.
    int64_t ledger(const std::string& name, const std::string& group, int64_t opening = 0);
    // Saves a group under the named parent (empty: primary, nature given; under a
    // parent it takes the parent's nature) through the group saver; returns its id.
    int64_t group(const std::string& name, const std::string& parent, char nature = 'A');
    // Saves a stock item with the unit of that symbol (empty: none); returns its id.
    int64_t item(const std::string& name, const std::string& unit = "Nos");
    // Saves a cost centre (an employee when asked) under the named one (empty: primary).
    int64_t cost_centre(const std::string& name, const std::string& parent = "", bool employee = false);
    // Saves a godown under the named one (empty: primary).
    int64_t godown(const std::string& name, const std::string& parent = "");

private:
    TempDir m_dir;
    std::string m_db_path;
    int m_local_date = kToday;
    std::unique_ptr<Books> m_books;
};

}
