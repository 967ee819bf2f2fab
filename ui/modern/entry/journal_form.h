// The Modern transfer and journal entries. TransferForm is the pop-up of one
// "from" and one "to" account and an amount: a new transfer or journal, and any
// stored Contra or Journal of exactly two lines. JournalForm is the full screen
// of one row per ledger with a debit and a credit column, for stored vouchers
// of any other number of lines. Both build the voucher themselves and save it
// in one savepoint; a transfer that comes to involve a staff account is a
// Journal, so a stored Contra changed that way is deleted and saved anew in
// that same savepoint.
//
// Both forms hold only a ledger and an amount per line. A stored voucher that
// carries more (bill references of its own, cost-centre or item allocations, a
// reference) opens read-only and cannot be edited here, so saving cannot drop it.
#pragma once
#include "ui/modern/framework/shared.h"
#include <cstdint>
#include <string>
#include <vector>

#include "ui/modern/framework/mscreen.h"

class App;
class Books;
struct Voucher;

namespace mui {

// Opens a transfer (contra) or a journal. Voucher 0: a new TransferForm, for a
// role that may make payments. A stored voucher of two lines opens in
// TransferForm, any other in JournalForm. A voucher that is not stored raises
// "Voucher not found".
void open_journal(App& app, bool contra, int64_t voucher);

// True when saving the voucher from ledgers and amounts alone would lose
// something: a reference, item lines, cost-centre allocations, or bills other
// than the one "On Account" line the books write themselves.
bool journal_keeps_more(Books& books, const Voucher& v);

// What the edit step and the save say of such a voucher.

class TransferForm : public MScreen {
public:
    TransferForm(App& app, int64_t voucher, bool contra);

    int64_t voucher = 0;
    bool contra = false;
    // The stored voucher carries what the form cannot keep: view only.
    bool locked = false;

    void draw(Painter& p, const Rect& area) override;
    bool on_key(const Key& k) override;

    void save();
    // Payment accounts with signed balances (contra), else every ledger.
    ChoiceList ledger_choices();
    // Opens the bank-account form (contra) or the party form for the typed name.
    void create(const std::string& key, const std::string& name);
    void account_created(const std::string& key, int64_t id);
    void ask_delete();
    void delete_entry();
};

class JournalForm : public MScreen {
public:
    JournalForm(App& app, bool contra, int64_t voucher);

    bool contra = false;
    int64_t voucher = 0;
    std::vector<int> rows;
    int next_row = 0;
    bool locked = false;
    RowWindow shown_rows; // the rows the table shows

    void draw(Painter& p, const Rect& area) override;
    bool on_key(const Key& k) override;

    void add_row(int64_t ledger, int64_t amount);
    // The paise of prefix + n over the rows whose ledger field holds a ledger.
    int64_t column_total(const char* prefix) const;
    void save();
    // Payment accounts and employees with signed balances (contra), else every ledger.
    ChoiceList ledger_choices();
    void ask_delete();
    void delete_entry();
};

}
