// The voucher screen's own keys: side buttons and key bar, paging between
// saved vouchers, the optional and post-dated toggles, the date box, repeat
// narration, printing, the invoice mode cycle, delete, cancel, duplicate and
// the voucher type keys; and clicks on its fields.
#include <memory>
#include <stdexcept>

#include "app/app.h"
#include "app/global_keys.h"
#include "app/shell_screens.h"
#include "core/books.h"
#include "core/db.h"
#include "core/voucher_delete.h"
#include "ui/classic/company/period_forms.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/print/print_voucher.h"
#include "ui/classic/vouchers/voucher_screen.h"
#include "util/dates.h"
#include "util/text.h"

namespace {

// The two modifier flags default to off, so a call that gives no flags describes a bare key. The
// final true is the same in the buttons made here and in the separator below.
KeyButton button(const char* label, const std::string& caption, int32_t vk, bool ctrl = false, bool alt = false)
{
    return KeyButton{label, caption, vk, ctrl, alt, true};
}

// An entry with no label, no caption and key code 0, used to divide the groups of buttons.
KeyButton separator() { return KeyButton{"", "", 0, false, false, true}; }

// Picks the voucher bases whose entry mode can be changed: those that take items but are not pure
// inventory vouchers. The Ctrl+H button and the Ctrl+H key both ask this function, so they appear
// and work for the same vouchers.
bool switchable_base(const std::string& base) { return base_takes_items(base) && !is_inventory_base(base); }

}

// Builds the list afresh from the voucher's present state on each call. The conditions on the
// later buttons repeat those in extra_key, so a change to one must be made in the other. Alt+B
// goes further there: it also works on a ledger row of single or double entry, for which no button
// is added here.
std::vector<KeyButton> VoucherScreen::side_buttons() const
{
    std::vector<KeyButton> out = {
        button("F2", "Date", VK_F2),
        button("F4", "Contra", VK_F4),
        button("F5", "Payment", VK_F5),
        button("F6", "Receipt", VK_F6),
        button("F7", "Journal", VK_F7),
        button("F8", "Sales", VK_F8),
        button("F9", "Purchase", VK_F9),
        button("Alt+F8", "Credit Note", VK_F8, false, true),
        button("Alt+F9", "Debit Note", VK_F9, false, true),
        button("F10", "Other Vouchers", VK_F10),
        separator(),
        button("Ctrl+L", voucher.optional ? "Regular" : "Optional", 'L', true),
        button("Ctrl+T", voucher.postdated ? "Not Post-Dated" : "Post-Dated", 'T', true),
        button("F12", "Configure", VK_F12),
    };
    if (switchable_base(base))
        out.push_back(button("Ctrl+H",
                             std::string("Mode: ") + (mode == EntryMode::double_entry ? "As Voucher"
                                                      : accounting_invoice          ? "Acc. Invoice"
                                                                                    : "Item Invoice"),
                             'H', true));
    out.push_back(button("Ctrl+R", "Repeat Narration", 'R', true));
    out.push_back(button("PgUp/PgDn", "Previous / Next Vch", VK_PRIOR));
    out.push_back(button("Alt+P", "Print", 'P', false, true));
    if (mode == EntryMode::invoice && !is_inventory_base(base))
        out.push_back(button("Alt+B", "Bill-wise (party)", 'B', false, true));
    if (shows_ship_to()) out.push_back(button("Alt+S", "Ship To details", 'S', false, true));
    // Duplicate, cancel and delete need a saved voucher to work on, so a new one does not offer
    // them; extra_key tests the same flag.
    if (altering) {
        out.push_back(separator());
        out.push_back(button("Alt+2", "Duplicate", '2', false, true));
        out.push_back(button("Alt+X", "Cancel Vch", 'X', false, true));
        out.push_back(button("Alt+D", "Delete", 'D', false, true));
    }
    return out;
}

std::vector<KeyButton> VoucherScreen::key_bar() const
{
    return {button("Q", "Quit", 'Q', true), button("A", "Accept (save now)", 'A', true),
            button("Alt+C", "Create Master", 'C', false, true)};
}

// Tries the screen's keys in order and returns true once one is handled. A true result also covers
// refusals that merely show a message, so a refused key is not passed on. A false result leaves
// the key to the caller.
bool VoucherScreen::extra_key(const Key& k)
{
    if (k.ch != 0) return false;
    // The three flags exclude one another. A key held with both Ctrl and Alt sets none of them, so
    // it matches no branch that tests a flag.
    const bool plain = !k.ctrl && !k.alt;
    const bool ctrl = k.ctrl && !k.alt;
    const bool alt = k.alt && !k.ctrl;
    App& a = *app;
    Books& b = books();

    if (k.vk == VK_PRIOR && plain) {
        nav(-1);
        return true;
    }
    if (k.vk == VK_NEXT && plain) {
        nav(+1);
        return true;
    }
    if (k.vk == 'L' && ctrl) {
        voucher.optional = !voucher.optional;
        changed = true;  // leaving must ask, or the toggle is lost
        a.status(voucher.optional ? "Marked Optional - will not affect books" : "Optional removed", false);
        return true;
    }
    if (k.vk == 'T' && ctrl) {
        voucher.postdated = !voucher.postdated;
        changed = true;
        a.status(voucher.postdated ? "Marked Post-dated" : "Post-dated removed", false);
        return true;
    }
    if (k.vk == VK_F2 && plain) {
        // The box opens with the date in its standard form if what was typed can be read.
        // Unreadable text gives 0 and is offered as it stands, so the user can correct it instead
        // of typing it again.
        const int d = parse_typed_date(date_text, today());
        const std::string start = d != 0 ? fmt_date(d) : date_text;
        a.push(make_input(a, "Change Voucher Date", "Date", start, [this](const std::string& t) { change_date(t); }));
        return true;
    }
    if (k.vk == 'R' && ctrl) {
        // The earlier narration is read from the saved vouchers.
        if (!a.can("view_reports")) {
            a.status(a.refusal("view_reports"), true);
            return true;
        }
        // The highest id wins, so this is the voucher of the type entered last, not the one with
        // the latest date. The open voucher is excluded by its id; otherwise an altered voucher
        // could be handed its own saved narration.
        Stmt q(b.db,
               "SELECT COALESCE(narration,'') FROM vouchers WHERE vtype=? AND COALESCE(narration,'')<>'' AND id<>? "
               "ORDER BY id DESC LIMIT 1");
        q.bind_int(vtype_id).bind_int(voucher.id);
        if (q.step()) {
            narration_text = q.column_text(0);
            changed = true;
            // The narration was set behind the cell's back, so the cell is focused again if the
            // cursor is already there. From another field the cursor stays where it was.
            if (focused_id == "narr") focus("narr");
            a.status("Narration repeated", false);
        } else {
            const VoucherType* t = vtype();
            a.status("No earlier narration for " + (t ? t->name : base), false);
        }
        return true;
    }
    if (k.vk == 'P' && (ctrl || alt)) {
        // Printing works on a voucher built from the screen, so unsaved changes are included. What
        // cannot be built yet is reported by exception and shown as a message.
        Voucher v;
        try {
            v = build_voucher(false);
        } catch (const std::exception& e) {
            a.status(std::string("Cannot print yet: ") + e.what(), true);
            return true;
        }
        // Gives each cost centre share the sign of its entry, where a debit is positive: a share
        // of 200 under an entry of -500 becomes -200, and one of -200 under an entry of 500
        // becomes 200. The changes are made to the local voucher, not to the rows on screen.
        for (Entry& e : v.entries)
            for (CcAlloc& cc : e.cc_allocs)
                if ((cc.amount >= 1 && e.amount <= 0) || (cc.amount < 1 && e.amount > 0)) cc.amount = -cc.amount;
        print_voucher_obj(a, v);
        return true;
    }
    if (k.vk == 'B' && alt && mode == EntryMode::invoice && !is_inventory_base(base)) {
        bill_popup(0, true);
        return true;
    }
    // On a ledger row of single or double entry: that row's bill-wise grid.
    if (k.vk == 'B' && alt && (mode == EntryMode::single_entry || mode == EntryMode::double_entry) &&
        focused_id.size() > 1 && focused_id[0] == 'l') {
        // Cell ids of ledger rows have the form l, row number, colon, field: "l12:amt" yields
        // "12". The digits test keeps other ids that start with l away from std::stoul, which
        // throws on text that is not a number.
        const size_t colon = focused_id.find(':');
        const std::string n = focused_id.substr(1, colon == std::string::npos ? std::string::npos : colon - 1);
        if (!n.empty() && n.find_first_not_of("0123456789") == std::string::npos) {
            bill_popup(int(std::stoul(n)), false);
            return true;
        }
    }
    if (k.vk == 'S' && alt && shows_ship_to()) {
        if (trim(ship_name).empty())
            a.status("Type the consignee in 'Ship to' first", true);
        else
            ship_popup();
        return true;
    }
    if (k.vk == 'H' && ctrl && switchable_base(base)) {
        // A change of mode discards the rows, so it is refused once an item or a ledger has been
        // entered. Rows marked auto_line do not count, since they can be there before the user has
        // typed anything.
        bool filled = false;
        for (const ItemLine& it : items) filled = filled || !it.item.empty();
        for (const LedgerLine& l : lines) filled = filled || (!l.auto_line && !l.ledger.empty());
        if (filled) {
            a.status("Change mode on an empty voucher only", true);
            return true;
        }
        std::string said;
        // With inventory on, the cycle runs item invoice, accounting invoice, double entry and
        // back to item invoice. With it off, the item invoice is left out and the key alternates
        // between the other two.
        if (mode != EntryMode::invoice) {
            mode = EntryMode::invoice;
            accounting_invoice = !b.info.f_inventory;
        } else if (!accounting_invoice) {
            accounting_invoice = true;
        } else {
            mode = EntryMode::double_entry;
            accounting_invoice = false;
        }
        said = mode == EntryMode::double_entry ? "As Voucher (Dr/Cr lines)"
               : accounting_invoice           ? "Accounting Invoice (ledgers with GST)"
                                              : "Item Invoice";
        // The old rows are cleared before add_tax_lines runs, so nothing from the former mode
        // remains among them. The focused id is dropped as well, because it may name a cell that
        // the new mode does not have.
        lines.clear();
        items.clear();
        add_tax_lines(true);
        a.status(said, false);
        focused_id.clear();
        first_field();
        return true;
    }
    if (altering && alt && (k.vk == 'D' || k.vk == 'X')) {
        const bool del = k.vk == 'D';
        // The id is copied so that the confirmed action works from its own values and does not
        // reach back into this screen.
        const int64_t id = voucher.id;
        a.confirm(del ? "Delete this voucher?" : "Cancel this voucher?",
                  [&a, del, id] {
                      // A refusal (the role's, say) is a message, as from the Day Book; the
                      // voucher stays open.
                      try {
                          if (del) delete_voucher(a.books, id);
                          else cancel_voucher(a.books, id);
                      } catch (const std::exception& e) {
                          a.status(e.what(), true);
                          return;
                      }
                      a.status(del ? "Voucher deleted" : "Voucher cancelled (number kept)", false);
                      a.pop();
                  },
                  {});
        return true;
    }
    if (altering && alt && k.vk == '2') {
        make_duplicate();
        return true;
    }
    if (k.vk == VK_F10 && plain) {
        a.push(a.ui->make_goto(a, "voucher"));
        return true;
    }
    // The voucher type keys come last, so a key handled above keeps its meaning here. An empty
    // answer means that the key selects no type.
    const std::string target = voucher_type_for_key(base, k);
    if (target.empty()) return false;
    switch_type(target);
    return true;
}

// Pages through saved vouchers of the same type in order of date, then id. The neighbour is looked
// up first, and then an action is prepared that replaces this screen. The action runs at once if
// nothing has changed, and otherwise goes to the leave question.
void VoucherScreen::nav(int step)
{
    App& a = *app;
    // Paging shows saved vouchers: a role that may only enter new ones stays here.
    if (!a.can("view_reports")) {
        a.status(a.refusal("view_reports"), true);
        return;
    }
    Books& b = books();
    const int reference = voucher_date();
    const VoucherType* t = vtype();
    const std::string type_name = t ? t->name : base;

    int64_t found = 0;
    if (step < 0 || altering) {
        // An unsaved voucher has no place among the ids, so it is given a very large one. Page Up
        // from it then also finds saved vouchers of the same date, the newest first.
        const int64_t id = altering ? voucher.id : (int64_t(1) << 47) - 1;
        // The id decides between vouchers of one date. If 12 and 15 share a date, Page Up from 15
        // finds 12 and Page Down from 12 finds 15; comparing dates alone would skip them.
        Stmt q(b.db, step < 0 ? "SELECT id FROM vouchers WHERE vtype=? AND (date<? OR (date=? AND id<?)) "
                                "ORDER BY date DESC, id DESC LIMIT 1"
                              : "SELECT id FROM vouchers WHERE vtype=? AND (date>? OR (date=? AND id>?)) "
                                "ORDER BY date, id LIMIT 1");
        q.bind_int(vtype_id).bind_int(reference).bind_int(reference).bind_int(id);
        if (q.step()) found = q.column_int(0);
    } else {
        a.status("This is a new voucher - Page Up opens the earlier ones", false);
        return;
    }
    if (found == 0 && step < 0) {
        a.status("No earlier " + type_name + " voucher", false);
        return;
    }
    std::function<void()> action;
    if (found != 0) {
        // The action may run later, after the question, so it carries what it needs by value. The
        // screen pointer is merely compared with the top screen, and is not used again once that
        // screen has been popped.
        action = [&a, self = static_cast<Screen*>(this), found] {
            if (a.top() == self) a.pop();
            a.push(make_voucher_screen(a, "", found));
        };
    } else {
        // Page Down past the last saved voucher opens a new one of the same type, starting from
        // the date of the voucher just left.
        action = [&a, self = static_cast<Screen*>(this), type_name, reference] {
            if (a.top() == self) a.pop();
            a.push(make_new_voucher(a, type_name, reference));
            a.status("Last voucher passed - new voucher", false);
        };
    }
    if (changed)
        a.confirm_leave("Leave this voucher without saving?", action);
    else
        action();
}

// The editor has the first chance at a click; click_cell is tried if the editor did not take it.
bool VoucherScreen::click(int x, int y) { return Editor::click(x, y) || click_cell(x, y); }
