// The voucher screen's cells: the geometry, the header, the bodies of the
// single-entry, double-entry and payroll modes and the narration. The item
// table and the invoice's ledger rows are laid out in voucher_items.cpp and
// voucher_invoice_rows.cpp. Layout runs after every commit; one pass reaches
// a fixed point (every editable list ends in one empty row).
#include "ui/classic/vouchers/voucher_screen.h"

#include <algorithm>

#include "app/app.h"
#include "core/books.h"
#include "ui/classic/masters/pick_sources.h"
#include "ui/classic/vouchers/voucher_pickers.h"
#include "util/money.h"
#include "util/typed_values.h"

namespace {

// These four bases get a sales or purchase ledger and, in invoice mode, ledger rows below the
// items. Other invoice bases do without both.
bool is_trade_base(const std::string& base)
{
    return base == "Sales" || base == "Purchase" || base == "Credit Note" || base == "Debit Note";
}

// True as soon as the ledger's group lies under one of the named groups. The pick lists of this
// screen use it to narrow the ledgers they offer.
bool under_any(const Books& b, const Ledger& l, std::initializer_list<const char*> groups)
{
    for (const char* g : groups)
        if (b.group_is_under(l.grp, g)) return true;
    return false;
}

}

// Appends a cell and returns a reference to it, so that the caller can set the label, list and
// other extras. The reference points into the vector, and the next add_cell may move its contents;
// finish with one cell before adding another.
Cell& add_cell(std::vector<Cell>& cells, const std::string& id, uint32_t kind, int x, int y, int width,
               std::function<std::string()> get, std::function<void(const std::string&)> set, char align)
{
    Cell c;
    c.id = id;
    c.kind = kind;
    c.label_x = 0;
    c.value_x = x;
    c.y = y;
    c.width = width;
    c.align = align;
    c.get = std::move(get);
    c.set = std::move(set);
    cells.push_back(std::move(c));
    return cells.back();
}

int VoucherScreen::content_width() const
{
    // The columns are placed relative to this width, so a body that is very narrow or has no size
    // yet gets a workable one. A body of 0 gives -12 and so 1150; one of 1000 gives 988.
    const int w = body.width() - 12;
    return w <= 400 ? 1150 : w;
}

// Gives a usable date even while the date field holds text that cannot be read: a parse result of
// 0 becomes today.
int VoucherScreen::voucher_date() const
{
    const int d = parse_typed_date(date_text, today());
    return d != 0 ? d : today();
}

// Rebuilds the cells from top to bottom. The height y is passed by reference through the header
// and then the body of the current mode, each moving it down past its rows. The marks body_top and
// body_end record where the body starts and stops, while the footer is measured from the bottom.
void VoucherScreen::layout(std::vector<Cell>& out)
{
    // The figures are worked out before any cell is laid out, because the rows present decide
    // which cells exist.
    recompute();
    view_height = body.height() <= 200 ? 640 : body.height();

    int y = 52;
    layout_header(out, y);

    body_top = y;
    switch (mode) {
    case EntryMode::double_entry: layout_double_entry(out, y); break;
    case EntryMode::payroll: layout_payroll(out, y); break;
    case EntryMode::single_entry: layout_single_entry(out, y); break;
    // Covers invoices and the stock modes, which share the item table. Ledger rows follow for a
    // trade invoice, but not for an inventory voucher such as a delivery note.
    default:
        layout_item_table(out, y);
        if (mode == EntryMode::invoice && is_trade_base(base)) layout_invoice_rows(out, y);
        break;
    }
    body_end = y;
    footer_height = 62;
    footer_top = view_height - 62;

    if (opt("narr", true)) {
        const int w = content_width();
        // On a narrow screen an invoice's box stops short of the taxable value beside it.
        const int least = mode == EntryMode::invoice ? std::min(300, w - 460) : 300;
        Cell& c = add_cell(out, "narr", CELL_TEXT, 100, footer_top + 34, std::max(w - 580, least),
                           [this] { return narration_text; }, [this](const std::string& t) { narration_text = t; },
                           'l');
        c.label = "Narration";
        c.label_x = 12;
        c.fixed = true;
    }
}

void VoucherScreen::layout_header(std::vector<Cell>& out, int& y)
{
    const int W = content_width();
    const VoucherType* t = vtype();
    const std::string type_name = t ? t->name : base;
    // The number can be typed under these two numbering methods. Under others, or if the type is
    // not found, the cell shows the number and is passed over.
    const bool manual = t && (t->numbering == "Manual" || t->numbering == "Automatic (Manual Override)");

    // The cell starts after the type name, allowing 8 for each character: "Sales" puts it at 80 +
    // 40 = 120.
    Cell& no = add_cell(out, "no", manual ? CELL_TEXT : CELL_DISPLAY, 80 + 8 * int(type_name.size()), 6, 160,
                        [this] { return number_text; }, [this](const std::string& s) { number_text = s; }, 'l');
    no.focusable = manual;

    Cell& date = add_cell(out, "date", CELL_DATE, W - 130, 6, 110, [this] { return date_text; },
                          [this](const std::string& s) { set_date(s); }, 'r');
    date.font = 1;
    // The option to skip the date applies to new vouchers. When a saved one is altered the cell
    // can still be reached.
    if (!altering && opt("skipdate", false)) date.focusable = false;

    const bool invoice = mode == EntryMode::invoice;
    const bool buying = base == "Purchase" || base == "Debit Note";
    // The reference row is placed at 30, above the rows that follow, so y moves from 52 to 58 to
    // clear it. Without the row, y stays as it came.
    if (invoice &&
        (is_trade_base(base) || base == "Receipt Note" || base == "Delivery Note") && opt("ref", true)) {
        Cell& ref = add_cell(out, "ref", CELL_TEXT, 170, 30, 160, [this] { return ref_text; },
                             [this](const std::string& s) { ref_text = s; }, 'l');
        ref.label = buying ? "Supplier Inv No." : "Reference No.";
        ref.label_x = 12;
        Cell& rd = add_cell(out, "refdate", CELL_DATE, 420, 30, 100, [this] { return ref_date_text; },
                            [this](const std::string& s) { ref_date_text = s; }, 'l');
        rd.label = "Date";
        rd.label_x = 360;
        y = 58;
    }
    header_end = y;

    if (mode == EntryMode::single_entry || mode == EntryMode::payroll) {
        const bool payroll = mode == EntryMode::payroll;
        Cell& acct = add_cell(out, "acct", CELL_LIST, 120, y, 300, [this] { return account_text; },
                              [this](const std::string& s) { account_text = s; }, 'l');
        // The account of a single-entry Contra is the one debited, hence its own label. Loading a
        // Contra picks the debit entry for this field accordingly.
        acct.label = (!payroll && base == "Contra") ? "To (Dr)" : "Account";
        acct.label_x = 12;
        acct.list_title = "List of Ledger Accounts";
        acct.create_kind = "ledger";
        // Offers cash and bank ledgers. Payroll adds those under Current Liabilities, so that pay
        // can be booked as owed instead of being paid at once.
        acct.list = [this, payroll] {
            return ledger_choices(*this, [this, payroll](const Ledger& l) {
                const Books& bk = books();
                if (under_any(bk, l, {"Cash-in-Hand", "Bank Accounts", "Bank OD A/c"})) return true;
                return payroll && bk.group_is_under(l.grp, "Current Liabilities");
            });
        };
        y += 54;
    }
    if (!invoice) return;

    Cell& party = add_cell(out, "party", CELL_LIST, 170, y, 320, [this] { return party_text; },
                           [this](const std::string& s) { set_party(s); }, 'l');
    party.label = "Party A/c name";
    party.label_x = 12;
    // The flag is lowered before the grid opens, so raising it once opens the grid once. A commit
    // that finds it down goes on without the grid.
    party.after_commit = [this] {
        if (!m_ask_party_bills) return;
        m_ask_party_bills = false;
        bill_popup(0, true);
    };
    party.list_title = "List of Ledger Accounts";
    party.create_kind = "ledger";
    // A sales invoice cannot do without its party: Enter on the empty cell takes the highlighted one.
    party.chooser = base == "Sales";
    party.list = [this] {
        return ledger_choices(*this, [this](const Ledger& l) {
            return under_any(books(), l, {"Sundry Debtors", "Sundry Creditors", "Cash-in-Hand"});
        });
    };
    y += 40;

    if (shows_ship_to()) {
        Cell& ship = add_cell(out, "ship", CELL_LIST_FREE, 170, y, 320, [this] { return ship_name; },
                              [this](const std::string& s) { set_ship_name(s); }, 'l');
        ship.label = "Ship to (consignee)";
        ship.label_x = 12;
        ship.list_title = "Ship To (blank = same as party)";
        ship.list = [this] {
            // This row is no ledger, so it is added to the ledger list by hand.
            Opt same;
            same.label = "Same as party";
            same.tag = "Bill To = Ship To";
            std::vector<Opt> rows = ledger_choices(*this, [this](const Ledger& l) {
                return under_any(books(), l, {"Sundry Debtors", "Sundry Creditors", "Branch / Divisions"});
            });
            // The heading row stays first so that the list keeps its columns.
            const size_t at = !rows.empty() && rows.front().tag == COLUMN_HEADS_TAG ? 1 : 0;
            rows.insert(rows.begin() + std::ptrdiff_t(at), std::move(same));
            return rows;
        };
        ship.after_commit = [this] { ship_popup(); };
        y += 40;
    }

    // An item invoice posts its items to one ledger named here. An accounting invoice names its
    // ledgers in its own rows, so the field is left out.
    if (is_trade_base(base) && !accounting_invoice) {
        Cell& sl = add_cell(out, "sl", CELL_LIST, 170, y, 320, [this] { return sales_ledger_text; },
                            [this](const std::string& s) { sales_ledger_text = s; }, 'l');
        sl.label = buying ? "Purchase ledger" : "Sales ledger";
        sl.label_x = 12;
        sl.list_title = "List of Ledger Accounts";
        sl.create_kind = "ledger";
        sl.chooser = true;  // the invoice cannot do without it
        sl.list = [this, buying] {
            return ledger_choices(*this, [this, buying](const Ledger& l) {
                return books().group_is_under(l.grp, buying ? "Purchase Accounts" : "Sales Accounts");
            });
        };
        y += 40;
    }
}

namespace {

// The amount cell's after-commit action of a ledger row: the bill-wise grid
// opens while the row has no allocations or its allocations no longer add
// up to its amount.
std::function<void()> line_popups(VoucherScreen* s, size_t i)
{
    // Holds the row's index, not a reference, because the rows may be moved or removed before the
    // action runs; the first test covers a row that has gone. The bill-wise grid is asked for
    // before the cost centres.
    return [s, i] {
        if (i >= s->lines.size()) return;
        if (!s->lines[i].has_bills || !s->bills_add_up(i)) s->bill_popup(int(i), false);
        s->cc_popup(int(i));
    };
}

}

// Keeps one empty row after the filled ones, except in a Contra, which has a single particular.
// Once that is filled, further rows are cut off and no empty one follows.
void VoucherScreen::layout_single_entry(std::vector<Cell>& out, int& y)
{
    const int W = content_width();
    y += 28;
    const bool contra = base == "Contra";
    if (contra && !lines.empty() && !lines.front().ledger.empty()) {
        lines.resize(1);
    } else if (lines.empty() || !lines.back().ledger.empty()) {
        lines.emplace_back();
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string n = std::to_string(i);
        // The cells look up lines[i] each time they are read or written. References to the rows
        // would become invalid when the vector grows.
        Cell& led = add_cell(out, "l" + n + ":led", CELL_LIST, 16, y, W - 420, [this, i] { return lines[i].ledger; },
                             [this, i](const std::string& s) { set_line_ledger(i, s); }, 'l');
        led.list_title = "List of Ledger Accounts";
        led.create_kind = "ledger";
        led.list = [this, contra] {
            return ledger_choices(*this, [this, contra](const Ledger& l) {
                return !contra || under_any(books(), l, {"Cash-in-Hand", "Bank Accounts", "Bank OD A/c"});
            });
        };
        // The lone particular of a Contra is not part of an open-ended list, so it gets neither
        // the group nor the end-of-list mark that the other rows carry.
        const bool single_particular = contra && i == 0 && !lines[0].ledger.empty();
        if (!single_particular) {
            led.group = "lines";
            led.end_of_list = true;
        }
        // The amount cell appears once a ledger is chosen, so the empty last row offers nothing
        // but the ledger.
        if (!lines[i].ledger.empty()) {
            Cell& amt = add_cell(out, "l" + n + ":amt", CELL_AMOUNT, W - 200, y, 170,
                                 [this, i] { return lines[i].amount; },
                                 [this, i](const std::string& s) { set_line_amount(i, s); }, 'r');
            amt.after_commit = line_popups(this, i);
        }
        y += 22;
    }
}

// Prepares the rows, then gives each a side, a ledger and, once the ledger is chosen, an amount.
// Three cases decide the last row: an empty voucher gets its first row, a Contra with two ledgers
// loses its empty rows at the end, and otherwise an empty row is added after a filled one.
void VoucherScreen::layout_double_entry(std::vector<Cell>& out, int& y)
{
    const int W = content_width();
    y += 28;
    const bool contra = base == "Contra";
    size_t filled = 0;
    for (const LedgerLine& l : lines) filled += l.ledger.empty() ? 0 : 1;
    if (lines.empty()) {
        LedgerLine l;
        // A Receipt or Credit Note starts on the credit side, the other bases on the debit side.
        l.side = (base == "Receipt" || base == "Credit Note") ? "Cr" : "Dr";
        lines.push_back(std::move(l));
    } else if (contra && filled >= 2) {
        while (!lines.empty() && lines.back().ledger.empty()) lines.pop_back();
    } else if (!lines.back().ledger.empty()) {
        // The new row is given the side that would balance the rows so far. Dr 500 and Cr 300
        // leave +200, so it starts as Cr; a total of zero or less starts it as Dr. Its amount is
        // left blank.
        int64_t sum = 0;
        for (const LedgerLine& l : lines) {
            if (l.ledger.empty()) continue;
            const int64_t a = parse_amount(l.amount);
            sum += l.side == "Cr" ? -a : a;
        }
        LedgerLine l;
        l.side = sum > 0 ? "Cr" : "Dr";
        lines.push_back(std::move(l));
    }

    const bool toby = books().meta_get("f_toby", "0") == "1";
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string n = std::to_string(i);
        Cell& side = add_cell(out, "l" + n + ":side", CELL_LIST, 16, y, 30, [this, i] { return side_text(i); },
                              [this, i](const std::string& s) {
                                  // The rows store Dr or Cr whichever wording the user sees, so
                                  // the other code need not know of By and To. Text other than
                                  // "Cr" or "To" counts as Dr.
                                  if (i < lines.size()) lines[i].side = (s == "Cr" || s == "To") ? "Cr" : "Dr";
                              },
                              'l');
        side.list_title = toby ? "By (Dr) / To (Cr)" : "Dr/Cr";
        side.list = [this] { return side_choices(*this); };

        Cell& led = add_cell(out, "l" + n + ":led", CELL_LIST, 56, y, W - 480, [this, i] { return lines[i].ledger; },
                             [this, i](const std::string& s) { set_line_ledger(i, s); }, 'l');
        led.group = "lines";
        led.end_of_list = true;
        led.list_title = "List of Ledger Accounts";
        led.create_kind = "ledger";
        led.list = [this, contra] {
            return ledger_choices(*this, [this, contra](const Ledger& l) {
                return !contra || under_any(books(), l, {"Cash-in-Hand", "Bank Accounts", "Bank OD A/c"});
            });
        };
        if (!lines[i].ledger.empty()) {
            // Debits and credits have separate columns: with a width of 1150 they start at 770 and
            // 960. Changing a row's side therefore moves its amount at the next layout.
            const bool cr = lines[i].side == "Cr";
            Cell& amt = add_cell(out, "l" + n + ":amt", CELL_AMOUNT, cr ? W - 190 : W - 380, y, 170,
                                 [this, i] { return lines[i].amount; },
                                 [this, i](const std::string& s) { set_line_amount(i, s); }, 'r');
            amt.after_commit = line_popups(this, i);
        }
        y += 22;
    }
}

// Each row holds an employee, a pay head and an amount, and an empty row is added once the last
// one has an employee.
void VoucherScreen::layout_payroll(std::vector<Cell>& out, int& y)
{
    const int W = content_width();
    y += 28;
    if (pay_lines.empty() || !pay_lines.back().employee.empty()) pay_lines.emplace_back();
    for (size_t i = 0; i < pay_lines.size(); ++i) {
        const std::string n = std::to_string(i);
        Cell& emp = add_cell(out, "p" + n + ":emp", CELL_LIST, 16, y, 260, [this, i] { return pay_lines[i].employee; },
                             [this, i](const std::string& s) {
                                 if (i >= pay_lines.size()) return;
                                 // Clearing the employee removes the row, so no gap is left in the
                                 // list. The last row is emptied instead, because the list must
                                 // still end in a row to type in.
                                 if (!s.empty())
                                     pay_lines[i].employee = s;
                                 else if (i + 1 < pay_lines.size())
                                     pay_lines.erase(pay_lines.begin() + std::ptrdiff_t(i));
                                 else
                                     pay_lines[i].employee.clear();
                             },
                             'l');
        emp.group = "pay";
        emp.end_of_list = true;
        emp.list_title = "List of Employees";
        emp.create_kind = "employee";
        emp.list = [this] { return master_pick_source(*app, "employee"); };
        if (!pay_lines[i].employee.empty()) {
            Cell& head = add_cell(out, "p" + n + ":head", CELL_LIST, 300, y, 260,
                                  [this, i] { return pay_lines[i].pay_head; },
                                  [this, i](const std::string& s) { pay_lines[i].pay_head = s; }, 'l');
            head.list_title = "List of Pay Heads";
            head.create_kind = "payhead";
            head.list = [this] { return master_pick_source(*app, "payhead"); };
            add_cell(out, "p" + n + ":amt", CELL_AMOUNT, W - 200, y, 170, [this, i] { return pay_lines[i].amount; },
                     [this, i](const std::string& s) { set_pay_amount(i, s); }, 'r');
        }
        y += 22;
    }
}
