// VoucherScreen: the Classic keyboard screen on which every voucher type is
// entered and altered. It is an Editor whose cells are rebuilt from the
// screen's own fields after every change. While the screen is open every
// amount, quantity, rate and date is held as its display text (amounts in the
// fmt_amount form, blank for zero); texts become numbers only when the
// voucher is built, a total is shown or an amount is recomputed.
//
// The entry mode decides the shape of the body: ledger rows (single or double
// entry), an invoice (party, item rows, a sales or purchase ledger, charge and
// tax rows), item rows on two sides (stock journals), counted items, or
// payroll rows.
//
// Files: voucher_screen.cpp (the model: modes, title, options, setters, set-up,
// dates), voucher_build.cpp (building, accepting, saving), voucher_tax_rows.cpp
// (charge and tax rows, recomputation), voucher_footer.cpp (footer, balance
// texts, headings), voucher_load.cpp (opening a saved voucher),
// voucher_layout.cpp (the cells).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"
#include "core/bills.h"
#include "core/voucher.h"
#include "ui/classic/framework/editor.h"

class App;
class Books;
struct Ledger;
struct VoucherType;

// The shape of a voucher's body.
enum class EntryMode : int {
    single_entry = 0,    // an "Account" ledger and particulars rows without sides
    double_entry = 1,    // ledger rows marked "Dr" or "Cr"
    invoice = 2,         // party, item rows and a sales/purchase ledger, or ledger rows only
    stock_journal = 3,   // item rows: side 1 source (consumption), side 2 destination
    physical_stock = 4,  // item rows of counted quantities, without values
    payroll = 5,         // pay rows and an "Account" ledger
};

// The entry mode of a voucher base: `inventory_on` is the company's inventory
// switch, `single_entry` the voucher type's single-entry flag.
EntryMode entry_mode_of(const std::string& base, bool inventory_on, bool single_entry);

// One ledger row.
struct LedgerLine {
    std::string side;    // "Dr" or "Cr" in double entry; empty in the other modes
    std::string ledger;  // empty: the row counts as no row
    std::string amount;  // without sign: the side or the mode gives it
    std::vector<BillAlloc> bills;
    std::vector<CcAlloc> ccs;
    bool amount_fixed = false;  // typed or loaded: automatic amounts leave it alone
    bool has_bills = false;
    bool auto_line = false;     // a computed tax or round-off row
    std::vector<InvLine> inv;   // a saved entry's inventory lines, kept as they are
};

// One item row.
struct ItemLine {
    std::string link;  // "Order "/"Tracking " + number, or "Not Applicable"
    std::string item;  // empty: the row counts as no row
    std::string godown;
    std::string batch;
    std::string qty;
    std::string rate;  // fmt_amount of the rate in paise, blank for 0
    std::string disc;  // discount percentage, blank for 0
    std::string amount;
    std::string due;
    std::string order_no;
    std::string tracking_no;
    int side = 0;  // 0, or 1 source / 2 destination in a stock journal
    bool amount_fixed = false;
    std::string descr;
    // The sales or purchase ledger of the entry the row was saved under when
    // that was not the invoice's own (a second sales entry); empty otherwise.
    std::string ledger;
};

// One payroll row.
struct PayLine {
    std::string employee;
    std::string pay_head;
    std::string amount;
};

// One column of a heading band: its x, label and alignment letter.
struct HeadingColumn {
    int x = 0;
    std::string label;
    char align = 'l';
};

// One text of the totals footer: its box (units), alignment and colour role.
struct FooterText {
    enum Tone { normal, secondary, alert };
    int x = 0, y = 0, width = 0;
    std::string text;
    char align = 'l';
    Tone tone = normal;
};

// The label widths of a heading band on a screen `screen_w` wide.
std::vector<int> heading_widths(int screen_w, const std::vector<HeadingColumn>& columns);

// One column of the item table.
struct ItemColumn {
    std::string key;  // "sr", "item", "god", "batch", "hsn", "gst", "qty", "irate", "rate", "disc", "due", "amt"
    std::string head;
    int x = 0;
    int width = 0;
    char align = 'l';
};

// The taxable value of one HSN/SAC and GST rate pair of an invoice.
struct HsnRow {
    std::string hsn;
    double rate = 0;
    int64_t taxable = 0;  // paise
};

// What a type switch carries into the new screen.
struct VoucherCarry {
    std::string base;
    std::string date;
    std::string narration;
    std::string party;
    std::string account;
    std::string ref;
    std::string ref_date;
    EntryMode mode = EntryMode::double_entry;
    bool accounting_invoice = false;
    std::vector<LedgerLine> lines;  // with a ledger, not automatic, no tax or round-off, without bills
    std::string sales_ledger;       // the sales or purchase ledger of an item invoice
    std::vector<ItemLine> items;    // with an item, without links
    std::string ship_name, ship_address, ship_state, ship_gstin;
    int64_t total = 0;
};

// What a voucher screen holds: its voucher type's name and the voucher's id (0 for a new one).
struct VoucherOnScreen {
    std::string vtype;
    int64_t id = 0;
};

class VoucherScreen : public Editor {
public:
    VoucherScreen();
    ~VoucherScreen() override;

    // --- Screen and Editor ---
    std::string title() const override;
    void paint(Painter& p, const Rect& r) override;
    bool key(const Key& k) override;
    std::string options_prefix() const override;
    void layout(std::vector<Cell>& cells) override;
    void accept() override;
    void paint_extra(Painter& p, const Rect& r) override;
    void paint_body(Painter& p, const Rect& r) override;
    std::vector<ConfigOpt> options() const override;
    std::vector<KeyButton> side_buttons() const override;
    std::vector<KeyButton> key_bar() const override;
    bool extra_key(const Key& k) override;
    // A click on a field (party, a cell of a table, the narration) moves the
    // focus there, as a mouse user expects; the pick list takes clicks first.
    bool click(int x, int y) override;

    // --- the model ---
    // The screen's F12 option: meta "cfg.voucher." + the type's name + "." + key.
    bool opt(const std::string& key, bool dflt) const;
    bool shows_ship_to() const;
    bool rcm_applies() const;
    // The item rows' amounts, of every side (-1) or of one side.
    int64_t items_total(int side) const;
    // The side column's text: "To"/"By" under meta "f_toby" = "1", else the stored side.
    std::string side_text(size_t index) const;
    // The pick filter of the sales or purchase ledger cell.
    bool sales_ledger_fits(const Ledger& l) const;

    // The voucher's date: the date text read with the company's current date
    // as default, that date when the text gives none.
    int voucher_date() const;
    // The content width: the screen's width less 12, 1150 on a screen 400 wide or less.
    int content_width() const;

    // --- the item table ---
    const ItemColumn* find_column(const std::string& key) const;
    std::vector<Opt> item_choices() const;
    // Pending tracking and order rows of the party ("Not Applicable" first); empty without any.
    std::vector<Opt> link_choices() const;
    // The party's pending order and tracking lines, read once per party and voucher, and not
    // at all where order processing and tracking numbers are off.
    struct PendingLinks {
        int64_t party = -1; // -1: not read yet
        std::vector<OrderRow> orders, tracking;
    };
    const PendingLinks& pending_links() const;
    // The heading band of an item section; `item_head` replaces the item column's head when not empty.
    void paint_column_heads(Painter& p, int y, const std::string& item_head) const;
    void set_item_name(size_t index, const std::string& text);
    // The rate including the item's GST, and its setter.
    std::string irate_text(size_t index) const;
    void set_item_irate(size_t index, const std::string& text);
    // The rate a new line of the stock item gets; empty when there is none.
    std::string rate_suggestion(const std::string& item) const;

    // The note drawn after the item name of a row: links, due date, book stock
    // of a count, the negative-stock warning.
    std::string item_note(size_t index) const;

    // --- invoice ledger rows and GST cells ---
    void set_extra_amount(size_t index, const std::string& text);
    void set_rcm(const std::string& text);
    // The line under a reverse-charge invoice: who pays the tax and how much, by head.
    std::string rcm_tax_text() const;
    void set_eco_gstin(const std::string& text);
    std::vector<HsnRow> hsn_summary() const;

    // --- pop-ups and keys ---
    void bill_popup(int line, bool party);
    // The row's amount as bill allocations are signed: a credit is negative.
    int64_t line_bill_amount(size_t line) const;
    // Whether the row's bill allocations add up to its amount.
    bool bills_add_up(size_t line) const;
    void cc_popup(int line);
    void ship_popup();
    void nav(int step);
    void switch_type(const std::string& base);
    // What switch_type carries over from this screen.
    VoucherCarry carry() const;
    void carry_over(const VoucherCarry& c);
    void make_duplicate();

    // Setters bound to the cells.
    void set_party(const std::string& text);
    void set_line_ledger(size_t index, const std::string& name);
    void set_line_amount(size_t index, const std::string& text);
    void set_pay_amount(size_t index, const std::string& text);
    void set_item_qty(size_t index, const std::string& text);
    void set_item_disc(size_t index, const std::string& text);
    void set_item_rate(size_t index, const std::string& text);
    void set_item_amount(size_t index, const std::string& text);
    // Throws the limit's message when the quantity, rate and discount would give the
    // line an amount past the limit.
    void check_item_limit(size_t index, const std::string& qty, const std::string& rate,
                          const std::string& disc) const;
    void set_ship_name(const std::string& text);
    void set_link(size_t row, const std::string& choice);

    // Sets a fresh or emptied screen up for a new voucher of the type (a name,
    // else a base) dated `date`; raises "Voucher type not found: " + type.
    void start(const std::string& type, int date);
    // Fills a fresh screen from a saved voucher.
    void load(int64_t id);

    // The voucher the texts describe. Strict: a name that matches no master
    // raises; lenient: such names are taken as absent.
    Voucher build_voucher(bool lenient) const;
    // Writes a built voucher, reports it and moves on to the next voucher
    // (or closes an alteration).
    void save(Voucher v);

    // The date cell's setter and the continuation of the F2 date box.
    void set_date(const std::string& text);
    void change_date(const std::string& text);

    // Scrolls the body to keep the focused cell (and the ledger rows under it) in view.
    void keep_in_view();
    // The footer's texts for the screen rectangle, as paint_extra draws them.
    std::vector<FooterText> footer_texts(const Rect& r) const;
    // "Cur Bal: " and the ledger's balance, with the balance after this voucher;
    // empty for a role without "view_reports".
    std::string balance_text(int64_t ledger) const;
    // A heading band over the body's columns.
    void paint_headings(Painter& p, int y, const std::vector<HeadingColumn>& columns) const;

    // The invoice's charge and tax rows (new vouchers get the charge rows too).
    void add_tax_lines(bool is_new);
    bool tax_line_applies(const LedgerLine& row) const;
    // Whether the row goes into the voucher: it has a ledger and, when automatic, applies.
    bool line_counts(const LedgerLine& row) const;
    // What the typed-over tax rows that apply differ from the computed tax (paise).
    int64_t typed_tax_difference() const;
    // Item amounts, Manufacturing Journal production, invoice tax and round-off.
    void recompute();

    // --- fields ---
    int64_t vtype_id = 0;
    std::string base;
    Voucher voucher;
    EntryMode mode = EntryMode::double_entry;
    bool accounting_invoice = false;
    bool altering = false;
    std::string date_text;
    std::string number_text;
    // The number a new voucher was shown with; left so, the saver gives the number again
    // inside its transaction (another copy of the program may have taken it meanwhile).
    std::string proposed_number;
    std::string ref_text;
    std::string ref_date_text;
    std::string party_text;
    std::string sales_ledger_text;
    std::string account_text;
    std::string narration_text;
    std::string addl_cost_text;
    std::string ship_name, ship_address, ship_state, ship_gstin;
    std::vector<LedgerLine> lines;
    std::vector<ItemLine> items;
    std::vector<PayLine> pay_lines;
    std::vector<BillAlloc> party_bills;
    bool party_bills_set = false;
    bool ctrl_a_down = false;
    // Layout geometry (units), rewritten by layout.
    int view_height = 640;
    int header_end = 52;
    int body_top = 100;
    int source_top = 0;
    int dest_top = 0;
    int charges_top = 0;
    int charges_head_y = 0;
    int rcm_y = 0;
    int body_end = 0;
    int footer_top = 300;
    std::vector<ItemColumn> columns;
    // Item names their cell cannot show whole: each is written whole on a line
    // of its own under its row (measured at the last paint).
    std::vector<std::string> names_below;
    bool rcm = false;
    std::string eco_gstin;
    Voucher preview;  // rebuilt leniently at every paint
    int64_t own_type_id = 0;
    std::string own_number;

    // The type's name and the voucher's id as they stand.
    const VoucherOnScreen* on_screen() const;

private:
    void layout_header(std::vector<Cell>& out, int& y);
    void layout_single_entry(std::vector<Cell>& out, int& y);
    void layout_double_entry(std::vector<Cell>& out, int& y);
    void layout_payroll(std::vector<Cell>& out, int& y);
    void layout_item_table(std::vector<Cell>& out, int& y);
    void layout_item_section(std::vector<Cell>& out, int& y, int side, const std::string& group);
    void layout_invoice_rows(std::vector<Cell>& out, int& y);
    void build_columns();
    void paint_info_lines(Painter& p, int y0);
    // The serial, HSN and GST columns and the notes inside item and ledger rows:
    // drawn over the cells, before the footer.
    void paint_row_notes(Painter& p, const Rect& r);
    void paint_item_notes(Painter& p, const Rect& r);
    // Laid out again, what is being typed kept.
    void relayout_keeping_focus();
    void paint_ledger_notes(Painter& p, const Rect& r);

    // A loaded invoice's automatic rows whose saved amounts are what the
    // computation gives follow it again; the others stay as saved (a saved
    // tax row that does not apply now becomes the user's own row).
    void release_computed_rows();
    // The voucher the automatic tax is worked out on (built leniently).
    Voucher tax_basis() const;
    // Set when a party with bill allocations is changed: its grid is asked for again.
    bool m_ask_party_bills = false;

    // The stock on hand of the items of the rows at the voucher's date, read once for the
    // books as they stand: every paint draws the negative-stock warning from it.
    struct OnHand {
        int64_t item = 0;
        int date = 0;
        int64_t changes = -1, version = -1, connection = 0;
        double qty = 0;
    };
    double stock_on_hand(int64_t item, int date) const;
    mutable std::vector<OnHand> m_on_hand;
    mutable VoucherOnScreen m_on_screen;
    mutable PendingLinks m_pending;
    Books& books() const;
    const VoucherType* vtype() const;
    // The default date of typed dates: the company's current date.
    int today() const;
};

// Appends a focusable cell without label, group or flags and returns it.
Cell& add_cell(std::vector<Cell>& cells, const std::string& id, uint32_t kind, int x, int y, int width,
               std::function<std::string()> get, std::function<void(const std::string&)> set, char align);

// The voucher screen: id 0 starts a new voucher of the type (a name, else a
// base), dated the company's current date kept inside the current period;
// else the saved voucher opens for alteration. On failure the status line
// shows the error and the key help screen comes back instead.
std::unique_ptr<Screen> make_voucher_screen(App& app, const std::string& vtype, int64_t id);
// A new voucher of the type dated `date` (0: the company's current date),
// kept inside the current period; failures as above.
std::unique_ptr<Screen> make_new_voucher(App& app, const std::string& vtype, int date);

// A saved voucher opened as an unsaved copy; failures as above.
std::unique_ptr<Screen> make_duplicate_voucher(App& app, int64_t id);

// Null for any other screen.
const VoucherOnScreen* voucher_on_screen(const Screen* s);
