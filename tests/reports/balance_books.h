// The small trading company the balance reports are tested on, made through Books.
// Books from 1-Apr-26; openings (Dr 60,000.00 = Cr 60,000.00): Owner (Capital Account)
// 60,000.00 Cr, Cash 10,000.00 Dr, State Bank (Bank Accounts) 40,000.00 Dr, Ram Stores
// (Sundry Debtors, alias RK) 10,000.00 Dr. April 2026:
//
//     10-Apr Sales     Ram Stores Dr 25,000.00     Sales Cr
//     12-Apr Purchase  Purchase Dr 15,000.00       Shyam Traders (Sundry Creditors) Cr
//     15-Apr Receipt   State Bank Dr 20,000.00     Ram Stores Cr
//     18-Apr Payment   Rent (Indirect Expenses) Dr 3,000.00   Cash Cr
//     20-Apr Contra    State Bank Dr 5,000.00      Cash Cr
//     22-Apr Receipt   Cash Dr 1,000.00            Commission (Indirect Incomes) Cr
//     25-Apr Payment   Shyam Traders Dr 10,000.00  State Bank Cr
//
// So at 30-Apr: Cash 3,000.00 Dr, State Bank 55,000.00 Dr, Ram Stores 15,000.00 Dr,
// Shyam Traders 5,000.00 Cr; gross profit 10,000.00, nett profit 8,000.00.
// With `bare` the company has only what a new company has.
#pragma once
#include "reports/report.h"
#include "tests/kit/company.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

class BalanceBooks {
public:
    explicit BalanceBooks(bool bare = false);

    Company co;
    Books& b = co.books();
    int64_t cash = 0, bank = 0, owner = 0, ram = 0, shyam = 0, sales = 0, purchase = 0, rent = 0, commission = 0;

    // Saves a two-line voucher: `dr` debited and `cr` credited with the amount.
    int64_t post(const std::string& type, int32_t date, int64_t dr, int64_t cr, int64_t amount, int64_t party = 0);
    // Saves a voucher of any lines (debit positive).
    int64_t post(const std::string& type, int32_t date, std::vector<Entry> entries, int64_t party = 0);
    // Changes a ledger's opening balance through the ledger saver.
    void set_opening(int64_t ledger, int64_t opening);
    // A stock item (average cost) with one opening row of qty at rate; returns its id.
    int64_t stock_item(const std::string& name, double qty, double rate);
    // A purchase of the item from Shyam Traders (qty at rate) on the date.
    int64_t buy(int64_t item, int32_t date, double qty, double rate);
    // A sale of the item to Ram Stores (qty at rate) on the date.
    int64_t sell(int64_t item, int32_t date, double qty, double rate);
};

// A request of the kind for the period with the default switches.
RQuery period_query(const std::string& kind, int32_t from, int32_t to);

}
