// The expense and fixed-asset purchase form: the head (or asset), an optional
// supplier and bill number, the amount before GST, the rate and whether the
// input credit is claimed, the account it was paid from, and for an asset its
// yearly depreciation; below them the GST worked out as the user types. It
// saves through the quick-entry model's expense saver. A stored entry opens
// read-only; one the Modern model cannot rebuild stays read-only.
#pragma once
#include <cstdint>
#include <string>

#include "quick/modes.h"
#include "ui/modern/framework/mscreen.h"

class App;

namespace mui {

class ExpenseForm : public MScreen {
public:
    ExpenseForm(App& app, bool asset, int64_t voucher);

    bool asset = false;
    int64_t voucher = 0;
    // Set by a successful save: the form never posts again.
    bool posted = false;
    bool classic_only = false;

    // The GST card under the fields: the amount and tax line, the total, and
    // on the right what becomes of the GST.
    struct Summary {
        std::string first, total, right;
        bool claimed = false;
    };
    Summary summary() const;
    // Empty while the amount and its total with GST stay within the amount limit, else the refusal.
    std::string limit_refusal() const;

    quick::Expense to_expense() const;
    void save();
    void ask_delete();

    void draw(Painter& p, const Rect& area) override;
    bool on_key(const Key& k) override;

private:
    std::string m_place; // the stored entry's place of supply
    void head_changed();
    void create_head(const std::string& text);
    void create_supplier(const std::string& text);
};

// Opens an expense (asset false) or an asset purchase (voucher 0: a new one,
// for a role that may make it). A stored voucher the expense form did not save
// opens in the money form as an expense payment.
void open_expense_form(App& app, bool asset, int64_t voucher);

}
