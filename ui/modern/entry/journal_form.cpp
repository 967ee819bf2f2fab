// The journal screen and the opener of both forms (see journal_form.h).
#include "ui/modern/entry/journal_form.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "app/app.h"
#include "app/painter.h"
#include "core/books.h"
#include "core/voucher_delete.h"
#include "core/voucher_io.h"
#include "ui/modern/entry/choices.h"
#include "ui/modern/entry/journal_lists.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/framework/shared.h"
#include "ui/modern/home/entry_keys.h"
#include "util/dates.h"
#include "util/paise_sums.h"
#include "util/text.h"
#include "util/typed_values.h"

namespace mui {

namespace {

// Edits a journal or contra voucher as a growing table of ledger, debit and credit fields, and
// picks which form opens a voucher. Each table row has a number that row_key joins to a prefix,
// giving keys such as "dr3"; rows lists those numbers in display order. Loading, drawing,
// totalling and saving find the fields through these keys, not through positions. An entry's
// amount is positive for a debit and negative for a credit, so save nets the two columns into one
// signed figure and stores the voucher only when the columns agree.
std::string row_key(const char* prefix, int n) { return prefix + std::to_string(n); }

}

void open_journal(App& app, bool contra, int64_t voucher)
{
    if (voucher == 0) {
        if (!may_make_entry(app, "payments")) return;
        app.push(std::make_unique<TransferForm>(app, 0, contra));
        return;
    }
    const Voucher v = load_voucher(app.books, voucher);
    // A voucher with exactly two entries fits the transfer form, one side against the other; any
    // other number of entries needs the table.
    if (v.entries.size() == 2)
        app.push(std::make_unique<TransferForm>(app, voucher, contra));
    else
        app.push(std::make_unique<JournalForm>(app, contra, voucher));
}

// Tells whether a voucher holds details this form has no fields for. save() builds each entry from
// a ledger and an amount alone, so storing such a voucher again would lose the rest.
bool journal_keeps_more(Books&, const Voucher& v)
{
    if (!trim(v.ref_no).empty() || !v.inv.empty()) return true;
    for (const Entry& e : v.entries) {
        if (!e.cc_allocs.empty() || !e.inv.empty() || e.bills.size() > 1) return true;
        // The books give a bill-wise ledger one "On Account" line of the whole amount
        // when the voucher names none; saving again writes the same line.
        if (e.bills.size() == 1 && (e.bills[0].kind != "On Account" || e.bills[0].amount != e.amount)) return true;
    }
    return false;
}

JournalForm::JournalForm(App& a, bool is_contra, int64_t id) : contra(is_contra), voucher(id)
{
    app = &a;
    form.app = &a;
    title_text = contra ? "Transfer (Contra)" : "Journal";
    Voucher v;
    if (voucher != 0) {
        v = load_voucher(a.books, voucher);
        // A locked voucher can be viewed but not edited: the edit action gives the refusal, and
        // save() repeats the test.
        locked = journal_keeps_more(a.books, v);
    }
    auto changed = [this](Field&) { unsaved = true; };
    Field d = make_field(FK::date, "date", "Date", fmt_typed_date(v.date));
    d.on_change = changed;
    form.fields.push_back(std::move(d));
    form.fields.push_back(make_field(FK::text, "number", "No.", v.number));
    // The rows go in before the narration field exists, so add_row appends them; once the
    // narration is there, later rows are put in front of it.
    for (const Entry& e : v.entries) add_row(e.ledger, e.amount);
    // The table ends in one blank row for the next ledger.
    add_row(0, 0);
    Field note = make_field(FK::text, "note", "Narration", v.narration);
    note.hint = "Narration";
    note.on_change = changed;
    form.fields.push_back(std::move(note));
    want_save([this] { save(); });
    view_first();
    if (locked) form.edit_action = [this] { journal_refuse(*this, kClassicOnly); };
}

// Adds the three fields of one row. A ledger of 0 makes a blank row; otherwise the sign of the
// amount picks the column, so -50000 paise appears as a credit of 500.
void JournalForm::add_row(int64_t ledger, int64_t amount)
{
    // Numbers are handed out once and not reused, so a row's keys stay the same while others are
    // added.
    const int n = next_row++;
    Field l = make_field(FK::pick, row_key("l", n));
    l.hint = "Ledger";
    l.list_title = contra ? "Cash / Bank Accounts" : "List of Ledgers";
    l.choices = [this] { return ledger_choices(); };
    l.skip = 2;
    l.on_change = [this, n](Field&) {
        unsaved = true;
        // Only a change in the last row adds another, so correcting an earlier ledger does not
        // pile up blank rows.
        if (!rows.empty() && rows.back() == n) add_row(0, 0);
    };
    Field dr = make_field(FK::number, row_key("dr", n));
    dr.hint = "Debit";
    dr.align = 'r';
    dr.on_change = [this](Field&) { unsaved = true; };
    Field cr = make_field(FK::number, row_key("cr", n));
    cr.hint = "Credit";
    cr.align = 'r';
    cr.on_change = [this](Field&) { unsaved = true; };
    if (ledger != 0) {
        l.id = ledger;
        l.value = app->books.ledger_name(ledger);
        if (amount > 0) dr.value = amount_field_text(amount);
        else cr.value = amount_field_text(-amount);
    }
    int at = form.index_of("note");
    if (at < 0) at = static_cast<int>(form.fields.size());
    form.fields.insert(form.fields.begin() + at, {std::move(l), std::move(dr), std::move(cr)});
    // The focus is kept as an index. Three fields inserted at or before it would move it to
    // another field unless it shifts by three.
    if (at <= form.focused) form.focused += 3;
    rows.push_back(n);
}

// Adds up one column, named by its key prefix, in paise. Amounts in rows with no ledger chosen are
// left out, just as save() leaves those rows out.
int64_t JournalForm::column_total(const char* prefix) const
{
    int64_t sum = 0;
    for (int n : rows) {
        const int i = form.index_of(row_key("l", n));
        if (i < 0 || form.fields[static_cast<size_t>(i)].id == 0) continue;
        sum = paise_plus(sum, text_to_paise(form.value(row_key(prefix, n))));
    }
    return sum;
}

ChoiceList JournalForm::ledger_choices()
{
    return journal_ledger_choices(*app, contra);
}

void JournalForm::save()
{
    if (form.view_mode) return;
    App& a = *app;
    Books& books = a.books;
    try {
        // Thrown inside the block so that a locked voucher is refused through the same handler as
        // any other failure.
        if (locked) throw std::runtime_error(kClassicOnly);
        Voucher v;
        v.id = voucher;
        v.vtype = journal_vtype(books, contra ? "Contra" : "Journal");
        v.date = parse_typed_date(form.value("date"), a.entry_date());
        v.number = trim(form.value("number"));
        v.narration = trim(form.value("note"));
        for (int n : rows) {
            const int i = form.index_of(row_key("l", n));
            if (i < 0) continue;
            const Field& l = form.fields[static_cast<size_t>(i)];
            if (l.id == 0 || trim(l.value).empty()) continue;
            // Both columns may be filled in one row: a debit of 500 and a credit of 200 become a
            // single debit of 300. A row that nets to zero makes no entry.
            const int64_t amount = text_to_paise(form.value(row_key("dr", n))) - text_to_paise(form.value(row_key("cr", n)));
            if (amount != 0) v.entries.push_back(Entry{.ledger = l.id, .amount = amount});
        }
        if (v.entries.size() < 2) throw std::runtime_error("Enter at least two ledgers");
        const int64_t dr = column_total("dr"), cr = column_total("cr");
        // Equal column totals also mean that the signed entries add up to zero, because each entry
        // is its row's debit less its credit.
        if (dr != cr) throw std::runtime_error("Debit " + fmt_amount(dr) + " and Credit " + fmt_amount(cr) + " are not equal");
        save_voucher(books, v);
        voucher = v.id;
        unsaved = false;
        a.pop();
        a.status(std::string(contra ? "Transfer" : "Journal") + " saved", false);
    } catch (const std::exception& e) {
        journal_refuse(*this, e.what());
    }
}

void JournalForm::ask_delete()
{
    app->confirm("Delete this voucher?", [this] { delete_entry(); }, nullptr);
}

void JournalForm::delete_entry() { delete_and_close(*this, voucher); }

bool JournalForm::on_key(const Key& k)
{
    if (k.ch != 0) return false;
    // Only an entry being edited saves: a viewed voucher is never rewritten.
    return entry_form_keys(*this, k, false, [this] { save(); });
}

void JournalForm::draw(Painter& p, const Rect& area)
{
    const int L = area.left, t = area.top, b = area.bottom, w = area.width();
    form.labelled(p, "date", L + 20, t + 14, 170, 34);
    form.labelled(p, "number", L + 206, t + 14, 140, 34);
    card(p, L + 20, t + 90, w - 40, b - t - 240);
    std::vector<Col> cols = {{"PARTICULARS (LEDGER)", 0, 'l'}, {"DEBIT", 200, 'r'}, {"CREDIT", 200, 'r'}};
    // The row inputs take their positions and widths from cols, so the columns must be fitted
    // before any row is drawn.
    fit_columns(cols, w - 40);
    p.fill(L + 21, t + 91, w - 42, 34, table_head_bg());
    table_head(p, L + 20, t + 92, cols);
    // Rows 42 apart from t + 132, each ending above the card's foot at b - 150.
    const int visible = std::max((b - t - 321 + 41) / 42, 1);
    // Stays -1 when the focus is outside the table, for example on the date or the narration.
    int focus = -1;
    if (const Field* f = form.focused_field())
        for (size_t i = 0; i < rows.size(); ++i)
            for (const char* prefix : {"l", "dr", "cr"})
                if (f->key == row_key(prefix, rows[i])) focus = static_cast<int>(i);
    // With 700 between top and bottom, visible is (700 - 321 + 41) / 42 = 10: the tenth row starts
    // at t + 510 and ends at t + 546, just above the card's foot at t + 550.
    shown_rows.place(form, focus, visible, static_cast<int>(rows.size()));
    shown_rows.wheel_area(form, L + 20, t + 90, w - 40, b - t - 240);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int n = rows[i];
        if (!shown_rows.shows(static_cast<int>(i))) {
            // Rows scrolled away are not drawn, so the form is told about each of their three
            // fields.
            for (const char* prefix : {"l", "dr", "cr"}) form.out_of_view(row_key(prefix, n));
            continue;
        }
        // The offset counts from the first row shown: with first at 4, row 6 is drawn 84 below the
        // top of the list.
        const int y = t + 132 + (static_cast<int>(i) - shown_rows.first) * 42;
        form.input(p, row_key("l", n), L + 28, y, cols[0].width - 16, 36);
        form.input(p, row_key("dr", n), L + cols[0].width + 24, y, cols[1].width - 8, 36);
        form.input(p, row_key("cr", n), L + cols[0].width + cols[1].width + 24, y, cols[2].width - 8, 36);
    }
    form.input(p, "note", L + 20, b - 138, w - 500, 34);
    const int64_t dr = column_total("dr"), cr = column_total("cr");
    // The totals turn green when they agree, the same test save() makes before it stores the
    // voucher.
    p.text(L + w - 460, b - 118, 440, 34, "Debit " + money(dr, false) + "   Credit " + money(cr, false),
           dr == cr ? green() : red(), kFontBodyBold, 'r');
    p.hline(L, L + w, b - 64, border());
    form.button(p, L + w - 170, b - 56, 150, 42, "Save", kPrimary, [this] {
        if (form.view_mode) return;
        // The typed text is committed before save() reads the fields; the view-mode test comes
        // first so that a viewed voucher is left alone.
        form.commit();
        save();
    });
    form.button(p, L + w - 300, b - 56, 120, 42, form.view_mode ? "Close" : "Cancel", kNeutral, [this] { back(); });
    if (voucher != 0) form.button(p, L + 20, b - 56, 110, 42, "Delete", kRed, [this] { ask_delete(); });
}

}
