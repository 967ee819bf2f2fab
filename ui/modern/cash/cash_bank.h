// The Modern cash and bank screen, section "cashbank": every account money is
// paid from or into (cash, bank accounts, staff payment accounts) as a card
// with its balance, and below the cards the selected account's transactions,
// newest first, with the balance after each. A click selects a card; a second
// click on a selected bank or staff card opens its form. The screen writes
// nothing: it reads the cards on the first paint after a reload and the rows
// when the selection changes, the rows in one query with each voucher's other
// ledger joined in (an account of many lines on a worker behind the wait).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/modern/framework/mscreen.h"

class Books;

namespace mui {

class CashBank : public MScreen {
public:
    struct Card {
        int64_t ledger = 0;
        int64_t balance = 0; // paise, debit positive
        int group = 0;       // 0 cash, 1 bank account, 2 staff payment account
    };
    struct Row {
        int32_t date = 0;
        std::string type;
        std::string number;
        std::string party;
        int64_t amount = 0;  // money in positive
        int64_t balance = 0; // after this row
        int64_t voucher = 0;
    };

    int64_t selected = 0;
    bool loaded = false;
    std::vector<Card> cards;
    std::vector<Row> rows;
    int64_t rows_ledger = -1;

    void reload() override
    {
        loaded = false;
        rows_ledger = -1;
    }
    void draw(Painter& p, const Rect& area) override;

    void load();
    void load_rows(int64_t ledger);
    // A card's click: select it, or open the selected account's form.
    void card_clicked(const Card& c);
    void add_bank_account();
    // The bank form's callback: the new account is selected and read.
    void bank_added(int64_t ledger);
};

// The transactions of the ledger, oldest first, each with the balance after it; `progress`
// is told every few thousand rows how many are read, and false stops it (none are given).
std::vector<CashBank::Row> cash_bank_rows(Books& books, int64_t ledger,
                                          const std::function<bool(int64_t done)>& progress = nullptr);

}
