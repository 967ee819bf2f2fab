// The Modern sale, purchase and return form: one screen holding the header
// (series, number, party, date, reference, place of supply, salesman,
// referrer, finance sale), the item rows, the payment lines, the note, the
// totals and the buttons. The figures come from the quick-entry model: the
// form reads its fields into a quick::Doc, asks quick::doc_totals while the
// user types and quick::save_doc when saving; it computes no GST itself.
//
// Files: doc_form.cpp (construction, switches, header reactions, keys),
// doc_rows.cpp (item rows and payment lines), doc_save.cpp (reading, totals,
// saving), doc_draw.cpp (the drawing), doc_choices.* (the lists),
// serial_form.* (the serial numbers of a row).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "quick/doc_save.h"
#include "quick/doc_voucher.h"
#include "quick/documents.h"
#include "ui/modern/framework/mscreen.h"
#include "ui/modern/framework/shared.h"

class App;
struct Item;

namespace mui {

// The key of a repeated field: the prefix and the row number in decimal ("i3").
inline std::string row_key(const std::string& prefix, int n) { return prefix + std::to_string(n); }

// The kind's configuration answer for the key is exactly "Yes".
bool doc_option_on(App& app, quick::Kind kind, const std::string& key);

// The F12 switches of a document form, one per configuration key.
struct DocOptions {
    bool numbering = true; // automatic numbering
    bool series = false;
    bool rate_incl = false;
    bool disc_pct = false;
    bool disc_amt = false;
    bool zero_rate = false;
    bool bill_disc = false;
    bool place = false;
    bool ref = false;
    bool note = true;
    bool salesman = false;
    bool referred = false;
    bool finance = false;
    bool exchange = false;
    bool print_after = false;
};

// What a row's figure cells show: its GST rate and its GST, its cess rate and its own
// cess (empty for an item without cess), and its amount with its taxes; all empty for a
// row without an item.
struct RowFigures {
    std::string rate, tax, cess_rate, cess, amount;
    bool free = false; // a row at no price: "FREE / GIFT"
};

class DocForm : public MScreen {
public:
    DocForm(App& app, quick::Kind kind, int64_t voucher);

    quick::Kind kind = quick::Kind::Sale;
    int64_t voucher = 0;
    std::vector<int> rows;
    std::vector<int> pays;
    int next_row = 0;
    int next_pay = 0;
    quick::DocTotals totals;
    RowWindow row_scroll; // the item rows shown
    RowWindow pay_rows;   // the payment lines shown when they do not all fit
    bool place_fixed = false;
    bool emi_manual = false;
    int64_t financed = 0;
    DocOptions opt;
    // The switches the stored document turned on; a reload keeps them.
    DocOptions forced{.numbering = false, .note = false};
    // The configured prefix of new numbers, read once.
    std::string prefix;
    // The stored voucher does not rebuild the same from the form (Classic
    // extras): it stays read-only.
    bool altered = false;
    // Payments made later against the saved document's bill, read at each recalculation.
    std::vector<quick::DocPayment> later;
    // What else the saved document's bill is set off against besides its payments (a return
    // set against it): its bill less its payments and what stays pending on it, as the lists
    // and the bills receivable read the pending amount (quick::doc_advance). Read once per
    // voucher and reload.
    int64_t settled_else = 0;
    int64_t settled_for = 0;
    // What stays pending on the bill: the figures' balance less the later payments and the rest
    // set off against it.
    int64_t pending() const;

    void load_options();
    bool is_finance() const;
    bool sale_side() const { return kind == quick::Kind::Sale || kind == quick::Kind::SaleReturn; }

    // ---- screen slots ----
    void reload() override;
    bool key(const Key& k) override;
    bool on_key(const Key& k) override;
    void draw(Painter& p, const Rect& area) override;

    // ---- header reactions (doc_form.cpp) ----
    std::string default_state();
    void party_changed();
    void place_changed();
    void series_changed();
    void emi_typed(Field& f);
    void salesman_created(int64_t id);
    void finance_company_created(int64_t id);
    void changed() { unsaved = true; }

    // ---- rows and payment lines (doc_rows.cpp) ----
    void add_row(const quick::Line* line);
    void item_changed(int row);
    void item_created(int row, int64_t id);
    void batch_changed(int row);
    // Empty while the row's amount and its tax stay within the amount limit, else the refusal.
    std::string row_refusal(int row);
    void remove_row(int row);
    void add_pay(const quick::PayLine* line);
    void remove_pay(int line);
    ChoiceList pay_mode_choices();
    ChoiceList pay_account_choices(int line);
    void pay_way_changed(int line);
    void create_pay_account(int line, const std::string& text);
    void pay_account_created(int line, int64_t id);
    void pay_finance_created(int line, int64_t id);
    // Serial numbers: the count typed in a row's "b" and its quantity in whole pieces.
    bool serials_match(int row);
    void ask_serials(int row);
    void serials_done(int row, const std::string& text);

    // ---- reading, totals, saving (doc_save.cpp) ----
    quick::Doc to_doc();
    void recalc();
    void save(int mode);

    // The item record of a row's picked item, or null.
    const ::Item* row_item(int row);
    // The figures of the row at position `pos` of `rows`, from the last totals.
    RowFigures row_figures(size_t pos);

private:
    // Gives the width of the information line's text.
    int draw_header(Painter& p, int left, int W, int& y);
    void draw_table(Painter& p, int left, int W, int y, int T, int info_w);
    // pay_room: the height the payment lines may take; -1: all they need.
    void draw_bottom(Painter& p, const Rect& area, int left, int W, int yb, int B, int pay_room);
    void ask_delete();
};

// The choices of "refwho": earlier referrers first, then the parties.
ChoiceList referral_choices(DocForm& form);

// Opens the document of the kind (voucher 0: a new one, for a role that may
// make it). A voucher that is not stored raises "Voucher not found" and
// nothing is pushed.
void open_doc_form(App& app, quick::Kind kind, int64_t voucher);

}
