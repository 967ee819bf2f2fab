// The money-in and money-out entry form: money received from a party
// (Payment-In, kind "in"), paid to one (Payment-Out, "out") or paid straight
// to an expense head ("expense"). The party's open bills come in as one
// allocation field each ("al_" + bill name); until the amount is typed it
// follows the allocations. A stored entry opens read-only, and one the Modern
// model cannot rebuild as it stands stays read-only (it is altered in Classic).
//
// Sections: money_form.cpp builds the form and runs its keys and pickers,
// money_form_draw.cpp draws it, money_save.cpp saves, deletes and shares it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "quick/open_bills.h"
#include "ui/modern/framework/mscreen.h"
#include "ui/modern/framework/shared.h"
#include "util/money.h"

class App;

namespace mui {

class MoneyForm : public MScreen {
public:
    MoneyForm(App& app, const std::string& kind, int64_t voucher, int64_t party);

    std::string kind;
    int64_t voucher = 0;
    std::vector<quick::OpenBill> bills;
    int64_t loaded_party = -1;
    RowWindow bill_rows; // the bills the table shows
    bool disc_shown = false, billwise = false, ref_shown = false;
    bool follows_bills = false;
    // Set by a successful save: the form never posts again, whatever follows.
    bool posted = false;
    // A stored entry the Modern model cannot rebuild as it stands.
    bool classic_only = false;
    // Read with the party or the options, so that painting reads nothing.
    bool by_shown = false;
    Paise party_balance = 0;
    std::vector<std::string> bill_labels;
    std::vector<std::string> notes;

    // "payin" for kind "in", else "payout".
    std::string section() const;
    // The amount plus the discount when shown, paise.
    Paise total() const;
    // The allocations of the bills, paise.
    Paise allocated() const;
    bool uses_bills() const;

    void party_changed(bool by_user);
    void recalc_amount();
    void fill_bill(const std::string& bill);
    void toggle_bill(const std::string& bill);
    void mode_changed();
    ChoiceList account_choices();

    void save();
    void ask_delete();
    void share_receipt();
    // The WhatsApp text share_receipt sends.
    std::string receipt_text();

    bool key(const Key& k) override;
    void reload() override;
    void draw(Painter& p, const Rect& area) override;
    bool on_key(const Key& k) override;

private:
    void create_party(const std::string& text);
    void create_head(const std::string& text);
    void create_account(const std::string& text);
    void create_staff(const std::string& text);
    void read_options();
    // Moves the focus to the allocation `step` rows away; false when there is none.
    bool step_bill(int step);
    const quick::OpenBill* bill_named(const std::string& name) const;
    void draw_bills(Painter& p, int L, int W, int y, int card_h);
};

// Opens a money entry of the kind "in", "out" or "expense" (voucher 0: a new
// one, for a role that may make it, with the party preselected when not 0).
// A voucher that is not stored raises "Voucher not found".
void open_money_form(App& app, const std::string& kind, int64_t voucher, int64_t party);

}
