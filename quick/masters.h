// Parties, items and bank accounts as the Modern forms edit them: flat records read from
// and written back to the books' ledgers and stock items, with the extras the books have
// no column for kept as q-keys (extras.h); and the account pickers of the entry forms.
// Saving keeps what the form does not show: a party's opening bills stay unless its
// opening changed, an item's opening rows unless its opening quantity or rate did.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class Books;

namespace quick {

struct Party {
    int64_t id = 0;
    std::string name{};
    std::string phone{};
    std::string email{};
    std::string gstin{};
    std::string state{};
    std::string address{};
    std::string reg_type = "Regular"; // "Regular", "Composition" or "Unregistered"
    int64_t opening = 0;              // paise, debit positive
    bool finance = false;
    bool employee = false;
    bool staff_account = false;
};

struct Item {
    int64_t id = 0;
    std::string name{};
    std::string unit = "Nos";
    std::string hsn{};
    std::string category{};
    bool services = false;
    bool batches = false;
    bool expiry = false;
    bool serials = false;
    double cess_rate = 0;
    double cess_qty = 0;    // rupees per unit
    double gst_rate = 0;
    double sale_price = 0;  // rupees
    double purchase_price = 0;
    double opening_qty = 0;
    double opening_rate = 0; // rupees
    double reorder = 0;
};

struct Bank {
    int64_t id = 0;
    std::string name{};
    std::string account_no{};
    std::string ifsc{};
    std::string upi{};
    std::string merchant{};
    bool takes_upi = false;
    int64_t opening = 0;
};

Party load_party(Books& books, int64_t ledger);
// Raises "Party not found", "Enter the party name", "This party's opening is split into
// bills - change it in Classic mode" (a changed opening over named opening bills) and the
// ledger saver's messages.
int64_t save_party(Books& books, const Party& party);

Item load_item(Books& books, int64_t item);
// Whether the item's opening stock is more than one plain row (several rows, another
// godown than "Main Location", a batch): the form shows it read-only and saving keeps it.
bool opening_read_only(Books& books, int64_t item);
// Raises "Item not found", "Enter the item name" and the savers' messages.
int64_t save_item(Books& books, const Item& item);

Bank load_bank(Books& books, int64_t ledger);
int64_t save_bank(Books& books, const Bank& bank);

// The latest expiry recorded for the item's batch; 0 when none.
int32_t batch_expiry(Books& books, int64_t item, const std::string& batch);

std::vector<int64_t> employee_ledgers(Books& books);
// Cash ledgers first, then bank and overdraft accounts.
std::vector<int64_t> cash_bank_ledgers(Books& books);
std::vector<int64_t> upi_accounts(Books& books);
// Cash and bank ledgers, then staff payment accounts not already listed.
std::vector<int64_t> payment_accounts(Books& books);

}
