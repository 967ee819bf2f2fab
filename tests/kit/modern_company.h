// The company the Modern entry tests share: "Test Traders" in Rajasthan with the GST and
// round-off ledgers, the items Widget (Nos, 18%) and Plain (Nos, 0%), the bill-wise
// debtor P One of Rajasthan, Cash and the bank account Bank A; and a dump of its books
// to show that a refused save changed nothing:
//
//     kit::ModernCompany m;
//     const std::string before = m.dump();
//     EXPECT_THROW(save(...), std::runtime_error);
//     EXPECT_EQ(m.dump(), before);
#pragma once
#include "core/books.h"
#include "tests/kit/company.h"

#include <cstdint>
#include <string>

namespace kit {

class ProgramFolder;

// The masters of the Modern test company, added to open books.
struct ModernMasters {
    int64_t widget = 0, plain = 0;
    int64_t p_one = 0;
    int64_t cash = 0, bank_a = 0;
    int64_t sales = 0, purchase = 0;
    int64_t cgst = 0, sgst = 0, igst = 0, round_off = 0;
};
ModernMasters add_modern_masters(Books& books);
// A party of Rajasthan, unregistered, under the group; gives its id.
int64_t add_party(Books& books, const std::string& name, const std::string& group, bool billwise);
// "Test Traders" with those masters in the program's data folder; gives its books' file.
std::string create_modern_traders(const ProgramFolder& program);

class ModernCompany {
public:
    ModernCompany();

    Company co;
    Books& books() { return co.books(); }

    int64_t widget = 0, plain = 0;
    int64_t p_one = 0;
    int64_t cash = 0, bank_a = 0;
    int64_t sales = 0, purchase = 0;
    int64_t cgst = 0, sgst = 0, igst = 0, round_off = 0;

    // A bill-wise party of Rajasthan under the group.
    int64_t party(const std::string& name, const std::string& group = "Sundry Debtors", bool billwise = true);
    // A stock item in Nos at the GST rate.
    int64_t item(const std::string& name, double gst_rate);
    // A ledger under the group.
    int64_t ledger(const std::string& name, const std::string& group);

    // `sqlite3 .dump` of the books as another program reads them.
    std::string dump();
};

}
