// The grids pushed over the voucher screen: bill-wise details of a ledger
// row or of the invoice's party (or, under "billdef", the allocation worked
// out without a grid), cost-centre allocations of a row, and the ship-to
// details form. Nothing reaches the books before the voucher is saved.
#include <memory>
#include <stdexcept>

#include "app/app.h"
#include "core/bills.h"
#include "core/books.h"
#include "core/gstin.h"
#include "ui/classic/company/gst_details_form.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/framework/grid_popup.h"
#include "ui/classic/masters/pick_sources.h"
#include "ui/classic/vouchers/voucher_screen.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

namespace {

// Amounts are signed whole numbers of hundredths, debit above zero and credit below. The bill grid
// splits each one into a plain figure and a Dr/Cr cell, and puts the sign back on accept. Both
// grids fix the amount to allocate when they open, and their accept step compares the rows' sum
// with it before it writes to the row's `bills` or `ccs` or to `party_bills`. build_voucher later
// copies those lists into the entries. The ship-to form writes its fields straight to the screen's
// members in the same way, after its own check.
int64_t magnitude(int64_t a) { return a < 0 ? -a : a; }

// Zero counts with the credits: opposite(0, 500) is true and opposite(0, -500) is false.
// bill_popup returns on a zero amount before it calls this.
bool opposite(int64_t a, int64_t b) { return (a > 0) != (b > 0); }

std::string dr_cr(int64_t a) { return a > 0 ? " Dr" : " Cr"; }

}

// Gives the row's amount the sign its entry gets in build_voucher for the single-entry and
// double-entry modes, so bills can be compared with it directly. A row of 500.00 in a Receipt
// gives -50000, and the same row in a Payment gives 50000. A row number past the end gives 0.
int64_t VoucherScreen::line_bill_amount(size_t line) const
{
    if (line >= lines.size()) return 0;
    const LedgerLine& row = lines[line];
    int64_t amount = parse_amount(row.amount);
    if (mode == EntryMode::single_entry && (base == "Receipt" || base == "Contra")) amount = -amount;
    if (mode == EntryMode::double_entry && row.side == "Cr") amount = -amount;
    return amount;
}

// A row without bills, or a row number past the end, passes, as there is nothing to contradict.
// Otherwise the sum must equal the row's amount in sign as well as size, so changing the amount or
// the side after allocating makes this false.
bool VoucherScreen::bills_add_up(size_t line) const
{
    if (line >= lines.size()) return true;
    int64_t sum = 0;
    for (const BillAlloc& ba : lines[line].bills) sum += ba.amount;
    return lines[line].bills.empty() || sum == line_bill_amount(line);
}

// With `party` true the invoice's party and `party_bills` are used and `line` is ignored;
// otherwise row `line` is. It returns without a grid when the billwise feature is off, the ledger
// is unknown or not bill-wise, or the amount is zero.
void VoucherScreen::bill_popup(int line, bool party)
{
    // The callbacks below capture `a` by reference. That refers to the App object itself and not
    // to this local name, so it still holds after this function returns.
    App& a = *app;
    Books& b = books();
    if (!feature_on(b, "billwise")) return;
    if (!party && (line < 0 || size_t(line) >= lines.size())) return;
    const Ledger* found = b.ledger_by_name(party ? party_text : lines[size_t(line)].ledger);
    if (!found || !found->billwise) return;
    const Ledger ledger = *found;

    // The lenient build is used because the voucher may be half typed, and a strict one would
    // raise on the first unknown name.
    const Voucher built = build_voucher(true);
    int64_t amount = 0;
    if (party) {
        bool seen = false;
        for (const Entry& e : built.entries)
            if (e.ledger == ledger.id) {
                // The first match is taken because build_voucher puts the party's entry before the
                // others; a later row on the same ledger is not the party's total.
                amount = e.amount;
                seen = true;
                break;
            }
        // Inventory vouchers end here: their build sets a party but makes no entries.
        if (!seen) return;
    } else {
        amount = line_bill_amount(size_t(line));
    }
    if (amount == 0) return;

    if (!party && opt("billdef", false)) {
        std::vector<BillAlloc> out;
        int64_t left = amount;
        // Settles pending bills of the opposite sign in the order pending_bills gives them. For a
        // credit of 800.00 (-80000) against debits of 500.00 and 200.00, the rows become -50000
        // and -20000 and `left` goes from -80000 to -30000 to -10000.
        for (const PendingBill& pb : pending_bills(b, ledger.id, 30000101)) {
            if (left == 0) break;
            if (pb.name.empty() || !opposite(pb.amount, amount)) continue;
            const int64_t take = std::min(magnitude(pb.amount), magnitude(left));
            BillAlloc ba;
            ba.kind = "Agst Ref";
            ba.name = pb.name;
            ba.amount = amount > 0 ? take : -take;
            out.push_back(ba);
            left -= ba.amount;
        }
        // What the bills did not absorb goes on account, -10000 in the example above, so the rows
        // add up to `amount`. With no fitting bill the whole amount lands here.
        if (left != 0) {
            BillAlloc ba;
            ba.kind = "On Account";
            ba.amount = left;
            out.push_back(ba);
        }
        // Replaces whatever bills the row held before.
        lines[size_t(line)].bills = out;
        lines[size_t(line)].has_bills = true;
        return;
    }

    auto g = std::make_unique<GridPopup>();
    g->title_text = "Bill-wise Details for: " + ledger.name + "   (" + fmt_amount(magnitude(amount)) + dr_cr(amount) + ")";
    const int64_t ledger_id = ledger.id;
    GridCol type{"type", "Type of Ref", CELL_LIST, 110, 'l', nullptr, "Method of Adj.", ""};
    type.list = [](int) { return choice_list({"New Ref", "Agst Ref", "Advance", "On Account"}); };
    GridCol name{"name", "Name", CELL_LIST_FREE, 170, 'l', nullptr, "Pending Bills", ""};
    // The pending bills are read again on each call, for a ledger id that was copied when the grid
    // was built.
    name.list = [&a, ledger_id](int) {
        std::vector<Opt> out;
        for (const PendingBill& pb : pending_bills(a.books, ledger_id, 30000101)) {
            if (pb.name.empty()) continue;
            Opt o;
            o.label = pb.name;
            o.tag = fmt_amount(magnitude(pb.amount), true) + (pb.amount > 0 ? " Dr" : " Cr");
            o.note = fmt_date(pb.date);
            out.push_back(std::move(o));
        }
        return out;
    };
    GridCol side{"side", "Dr/Cr", CELL_LIST, 50, 'l', nullptr, "Dr/Cr", ""};
    side.list = [](int) { return choice_list({"Dr", "Cr"}); };
    g->cols = {type, name, GridCol{"due", "Due Date", CELL_DATE, 100, 'l', nullptr, "", ""},
               GridCol{"amt", "Amount", CELL_AMOUNT, 120, 'r', nullptr, "", ""}, side};

    // An earlier allocation is shown again as it was stored, even if the amount has changed since;
    // the accept step then refuses it until it adds up.
    const std::vector<BillAlloc>& have = party ? party_bills : lines[size_t(line)].bills;
    if (!have.empty()) {
        for (const BillAlloc& ba : have)
            g->rows.push_back(GridRow{{"type", ba.kind},
                                      {"name", ba.name},
                                      {"due", ba.due ? fmt_date(ba.due) : std::string()},
                                      {"amt", fmt_amount(magnitude(ba.amount), true)},
                                      {"side", ba.amount >= 0 ? "Dr" : "Cr"}});
    } else {
        // Builds one suggested row. It starts as a new reference, the first pending bill of the
        // opposite sign turns it into "Agst Ref", and a Payment or Receipt that found no such bill
        // falls back to "On Account" without a name.
        std::string kind = "New Ref";
        // The voucher's number names the new bill, unless "vchref" is off and a reference has been
        // typed.
        std::string bill = (opt("vchref", true) || trim(ref_text).empty()) ? number_text : ref_text;
        for (const PendingBill& pb : pending_bills(b, ledger.id, 30000101))
            if (!pb.name.empty() && opposite(pb.amount, amount)) {
                kind = "Agst Ref";
                bill = pb.name;
                break;
            }
        if ((base == "Payment" || base == "Receipt") && kind == "New Ref") {
            kind = "On Account";
            bill.clear();
        }
        std::string due;
        // A due date is worked out for a new reference alone: 30 credit days on a voucher of 1
        // April give 1 May.
        if (ledger.credit_days != 0 && kind == "New Ref") due = fmt_date(add_days(voucher_date(), ledger.credit_days));
        // The row takes the voucher's full amount and not the pending bill's, so the grid opens
        // already adding up.
        g->rows.push_back(GridRow{{"type", kind},
                                  {"name", bill},
                                  {"due", due},
                                  {"amt", fmt_amount(magnitude(amount), true)},
                                  {"side", amount > 0 ? "Dr" : "Cr"}});
    }

    // Any side other than "Cr" counts as a debit, the same reading the accept step uses.
    auto sum_of = [](const GridPopup& grid) {
        int64_t sum = 0;
        for (size_t r = 0; r < grid.rows.size(); ++r) {
            const int64_t v = parse_amount(grid.cell_text(int(r), "amt"));
            sum += grid.cell_text(int(r), "side") == "Cr" ? -v : v;
        }
        return sum;
    };
    g->on_change = [&a, ledger_id, amount](GridPopup& grid, int r, const std::string& key) {
        if (r < 0 || size_t(r) >= grid.rows.size()) return;
        GridRow& row = grid.rows[size_t(r)];
        // An empty side follows the voucher's amount; one already chosen is left alone.
        if (key == "type" && row["side"].empty()) row["side"] = amount > 0 ? "Dr" : "Cr";
        if (key == "type" && row["type"] == "Agst Ref") row["due"].clear(); // the bill's own due date holds
        // Picking a pending bill fills in its full pending amount, but only while the amount cell
        // is empty, so a typed part payment is not overwritten.
        if (key == "name" && row["type"] == "Agst Ref" && row["amt"].empty())
            for (const PendingBill& pb : pending_bills(a.books, ledger_id, 30000101))
                if (pb.name == row["name"]) {
                    row["amt"] = fmt_amount(magnitude(pb.amount), true);
                    break;
                }
    };
    g->skip = [g_ptr = g.get()](int r, const GridCol& col) {
        const std::string type = g_ptr->cell_text(r, "type");
        return (col.key == "name" && type == "On Account") || (col.key == "due" && type == "Agst Ref");
    };
    // A plain pointer, because the grid owns the callback that uses it. Moving `g` into push hands
    // over ownership without moving the grid itself, so the address stays right.
    GridPopup* grid_ptr = g.get();
    g->footer = [grid_ptr, amount, sum_of] {
        const int64_t s = sum_of(*grid_ptr);
        return "Allocated " + fmt_amount(magnitude(s)) + (s < 0 ? " Cr" : " Dr") + "  of  " +
               fmt_amount(magnitude(amount)) + (amount < 0 ? " Cr" : " Dr");
    };
    g->on_accept = [this, line, party, amount](GridPopup& grid) {
        std::vector<BillAlloc> out;
        int64_t sum = 0;
        for (size_t r = 0; r < grid.rows.size(); ++r) {
            BillAlloc ba;
            ba.kind = grid.cell_text(int(r), "type");
            // A row left without a type is taken as a new reference and so needs a name.
            if (ba.kind.empty()) ba.kind = "New Ref";
            ba.name = grid.cell_text(int(r), "name");
            ba.due = parse_typed_date(grid.cell_text(int(r), "due"), today());
            ba.amount = parse_amount(grid.cell_text(int(r), "amt"));
            if (grid.cell_text(int(r), "side") == "Cr") ba.amount = -ba.amount;
            if (ba.kind != "On Account" && trim(ba.name).empty()) throw std::runtime_error("Enter a bill name");
            sum += ba.amount;
            out.push_back(ba);
        }
        // Signs count: for 800.00 Dr, rows of 500.00 Dr and 300.00 Cr add up to 200.00 and are
        // refused. An empty grid sums to 0 and is refused too, since `amount` is not zero here.
        // Raising before the assignments below keeps the earlier allocation.
        if (sum != amount) throw std::runtime_error("Allocate the full amount: " + fmt_amount(magnitude(amount)));
        if (party) {
            party_bills = out;
            // build_voucher copies `party_bills` into the party's entry only when this flag is
            // set.
            party_bills_set = true;
        } else if (size_t(line) < lines.size()) {
            lines[size_t(line)].bills = out;
            lines[size_t(line)].has_bills = true;
        }
    };
    a.push(std::move(g));
}

void VoucherScreen::cc_popup(int line)
{
    App& a = *app;
    Books& b = books();
    if (!feature_on(b, "costcentre") || line < 0 || size_t(line) >= lines.size()) return;
    const Ledger* l = b.ledger_by_name(lines[size_t(line)].ledger);
    if (!l || !l->cost_centres) return;
    // The amount as typed, without the row's side. The allocations are stored the same way, and
    // VoucherScreen::accept turns them to the sign of their entry.
    const int64_t amount = parse_amount(lines[size_t(line)].amount);
    if (amount == 0) return;

    auto g = std::make_unique<GridPopup>();
    g->title_text = "Cost Centre Allocations for: " + l->name + "  (" + fmt_amount(amount) + ")";
    GridCol cc{"cc", "Cost Centre", CELL_LIST, 220, 'l', nullptr, "List of Cost Centres", ""};
    cc.list = [&a](int) { return master_pick_source(a, "cc"); };
    g->cols = {cc, GridCol{"amt", "Amount", CELL_AMOUNT, 140, 'r', nullptr, "", ""}};
    for (const CcAlloc& c : lines[size_t(line)].ccs) {
        const CostCentre* centre = b.cost_centre_by_id(c.cc);
        g->rows.push_back(GridRow{{"cc", centre ? centre->name : std::string()},
                                  {"amt", fmt_amount(c.amount < 0 ? -c.amount : c.amount, true)}});
    }
    // Choosing a centre fills an empty amount with what the other rows leave over: 1000.00 with
    // 600.00 elsewhere gives 400.00. A typed amount is kept.
    g->on_change = [amount](GridPopup& grid, int r, const std::string& key) {
        if (key != "cc" || r < 0 || size_t(r) >= grid.rows.size()) return;
        if (!grid.cell_text(r, "amt").empty()) return;
        int64_t others = 0;
        for (size_t i = 0; i < grid.rows.size(); ++i)
            if (int(i) != r) others += parse_amount(grid.cell_text(int(i), "amt"));
        grid.rows[size_t(r)]["amt"] = fmt_amount(amount - others, true);
    };
    GridPopup* grid_ptr = g.get();
    g->footer = [grid_ptr, amount] {
        int64_t sum = 0;
        for (size_t i = 0; i < grid_ptr->rows.size(); ++i) sum += parse_amount(grid_ptr->cell_text(int(i), "amt"));
        return "Allocated " + fmt_amount(sum) + " of " + fmt_amount(amount);
    };
    g->on_accept = [this, line, amount](GridPopup& grid) {
        Books& bk = books();
        std::vector<CcAlloc> out;
        int64_t sum = 0;
        for (size_t r = 0; r < grid.rows.size(); ++r) {
            const CostCentre* c = bk.cost_centre_by_name(grid.cell_text(int(r), "cc"));
            // Every row must name a known cost centre; one that does not stops the accept before
            // anything is stored.
            if (!c) throw std::runtime_error("Select a cost centre");
            CcAlloc ca;
            ca.cc = c->id;
            ca.amount = parse_amount(grid.cell_text(int(r), "amt"));
            sum += ca.amount;
            out.push_back(ca);
        }
        // Unlike the bill grid, an empty grid is accepted, and it removes the row's cost-centre
        // allocations.
        if (!out.empty() && sum != amount) throw std::runtime_error("Allocate the full amount: " + fmt_amount(amount));
        if (size_t(line) < lines.size()) lines[size_t(line)].ccs = out;
    };
    a.push(std::move(g));
}

void VoucherScreen::ship_popup()
{
    App& a = *app;
    // No form for a blank consignee or one that is the party itself, ignoring case. build_voucher
    // makes the same comparison and leaves the ship-to fields empty then.
    if (trim(ship_name).empty() || lower(trim(party_text)) == lower(trim(ship_name))) return;
    auto f = std::make_unique<FormEditor>();
    f->title_text = "Ship To (consignee): " + ship_name;
    f->popup = true;
    f->panel_width = 760;
    f->confirm_text.clear();
    f->values["addr"] = ship_address;
    // The company's own state is offered until one has been stored.
    f->values["state"] = ship_state.empty() ? books().info.state : ship_state;
    f->values["gstin"] = ship_gstin;
    f->add("addr", "Address", CELL_TEXT, 0).width = 420;
    FormField& st = f->add("state", "State", CELL_LIST, 0);
    st.list = [] { return state_choices(); };
    st.list_title = "List of States";
    f->add("gstin", "GSTIN/UIN", CELL_TEXT, 0);
    f->notes = {"Bill To stays the party; goods go to this address. Place of supply follows the party."};
    f->on_accept = [this, &a](FormEditor& form) {
        std::string g = trim(form.values["gstin"]);
        // Lower-case letters are raised before the check, and the number is stored in that form.
        for (char& c : g)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        // A blank GSTIN is allowed. The check comes before the assignments, so a refused form
        // leaves the voucher's ship-to details as they were.
        if (!g.empty() && !gstin_check_ok(g)) throw std::runtime_error("GSTIN is invalid (check digit mismatch)");
        ship_address = form.values["addr"];
        ship_state = form.values["state"];
        ship_gstin = g;
        changed = true;
        a.pop();
    };
    a.push(std::move(f));
}
