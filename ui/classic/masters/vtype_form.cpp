// The voucher type form and its save. A changed numbering style over saved
// vouchers asks about renumbering first, over the form; the answers hold
// copies of what they need and save the type with its renumbering in one
// savepoint, or alone.
#include "ui/classic/masters/vtype_form.h"

#include <algorithm>

#include "core/books.h"
#include "core/db.h"
#include "core/numbering.h"
#include "core/save_masters.h"
#include "core/voucher.h"
#include "ui/classic/masters/form_parts.h"
#include "ui/classic/masters/pick_sources.h"
#include "util/typed_values.h"

namespace {

// Writes the two texts the Yes/No fields work with; the show_if of the "each" field compares
// against "No" literally.
std::string yes_no(bool on) { return on ? "Yes" : "No"; }

// Builds the new type from the stored one and the form's values, then takes one of two ways. With
// no saved vouchers to renumber it saves at once; otherwise it saves nothing itself and leaves
// that to the two answers of the question.
void save_vtype_form(App& app, int64_t id, const NameDone& done, FormEditor& f)
{
    Books& b = app.books;
    VoucherType t;  // a new type starts from the defaults
    if (id != 0) {
        const VoucherType* stored = b.vtype_by_id(id);
        if (!stored) throw std::runtime_error("This voucher type no longer exists");
        t = *stored;  // keeps print after saving and the fixed tax ledgers
    }
    // Must be copied before the form's values go into t. It is the only record here of the old
    // prefix, suffix and width, needed both to detect a change and to tell renumber_vouchers what
    // the old numbers look like.
    const VoucherType before = t;
    auto& v = f.values;
    t.name = v["name"];
    t.base = v["base"];
    t.abbr = v["abbr"];
    t.active = f.is_yes("active");
    t.numbering = v["numbering"];
    t.prefix = v["prefix"];
    t.suffix = v["suffix"];
    t.width = leading_integer(v["width"]);
    // Numbering starts at 1 or higher: an entry of 0 or -5 is stored as 1.
    t.start = std::max(1, leading_integer(v["start"]));
    t.prevent_dup = f.is_yes("dup");
    t.effective_date = f.is_yes("eff");
    t.common_narr = f.is_yes("common");
    t.narr_each = f.is_yes("each");
    t.single_entry = f.is_yes("single");
    // The item invoice mode is stored as an empty string; vtype_form turns it back into the words
    // when it loads the type.
    t.inv_mode = v["invmode"] == "Item Invoice" ? std::string() : v["invmode"];

    // A new prefix, suffix or width over saved vouchers is asked about before anything is
    // written: the type is saved with its vouchers renumbered, or alone when the user says
    // so, never with a renumbering that was refused half-way.
    const bool restyled = id != 0 && (t.prefix != before.prefix || t.suffix != before.suffix || t.width != before.width);
    // Stays 0 for a new type, for an unchanged numbering style and after a failed count, and each
    // of these leads to the plain save below.
    int64_t n = 0;
    std::string count_error;
    if (restyled) {
        try {
            n = b.db.scalar_int("SELECT COUNT(*) FROM vouchers WHERE vtype=?", id);
        } catch (const std::exception& e) {
            count_error = e.what();  // nothing to renumber can be known: the type is saved alone
        }
    }
    if (n <= 0) {
        save_vtype(b, t);
        after_master_save(app, "vtype", id == 0, t.name, done);
        // Shown last, after the type has been saved, so the user learns that the vouchers could
        // not be counted although the save itself went through.
        if (!count_error.empty()) app.status(count_error, true);
        return;
    }

    App* a = &app;
    a->confirm(
        "Apply new numbering to all " + std::to_string(n) + " saved " + t.name + " vouchers?",
        [a, id, t, done, prefix = before.prefix, suffix = before.suffix, width = before.width]() mutable {
            Books& books = a->books;
            int m = 0;
            try {
                // Covers both the type and its vouchers: an exception from either call skips the
                // commit, so a type in the new style is not kept beside vouchers that are only
                // partly renumbered.
                Tx tx(books.db);
                save_vtype(books, t);
                // The old style is passed in because books already has the type with the new one.
                // Going from prefix "A/" to "B/", the call receives "A/" and finds "B/" through
                // the type's id.
                m = renumber_vouchers(books, id, prefix, suffix, width);
                tx.commit();
            } catch (const std::exception& e) {
                books.load_masters();  // the type as it is still stored
                a->status(e.what(), true);
                return;
            }
            // Reached only after the commit. The creation flag is false because the question is
            // asked only for a type that already has an id.
            after_master_save(*a, "vtype", false, t.name, done);
            a->status(std::to_string(m) + " voucher(s) renumbered", false);
        },
        [a, t, done]() mutable {
            // The answer for saving the type alone. There is a single save and no renumbering, so
            // it opens no Tx of its own; a failure becomes a status message and after_master_save
            // is skipped.
            try {
                save_vtype(a->books, t);
            } catch (const std::exception& e) {
                a->status(e.what(), true);
                return;
            }
            after_master_save(*a, "vtype", false, t.name, done);
            a->status("Saved vouchers keep their numbers; new vouchers use the new numbering", false);
        });
}

}

// Offers exactly what voucher_bases gives, so the form keeps no second list of voucher kinds.
std::vector<Opt> vtype_base_choices() { return choice_list(voucher_bases()); }

std::vector<Opt> numbering_choices()
{
    return choice_list({"Automatic", "Automatic (Manual Override)", "Manual", "Multi-user Auto", "None"});
}

std::vector<Opt> invmode_choices() { return choice_list({"Item Invoice", "Accounting Invoice", "As Voucher"}); }

// Loads the type into text values, adds the fields with the rules for when they show, and hands
// the result to save_vtype_form on accept. Name is used only for a new type.
std::unique_ptr<FormEditor> vtype_form(App& app, int64_t id, NameDone done, const std::string& name)
{
    Books& b = app.books;
    auto f = std::make_unique<FormEditor>();
    // The callbacks below are stored in the form and read its values later. They need the plain
    // pointer, because f is moved out on return while the FormEditor it owns stays at the same
    // address.
    FormEditor* self = f.get();
    f->title_text = master_form_title("Voucher Type", id);
    VoucherType t;
    if (id != 0) {
        const VoucherType* stored = b.vtype_by_id(id);
        if (!stored) throw std::runtime_error("This voucher type no longer exists");
        t = *stored;
    } else {
        t.name = name;
    }
    auto& v = f->values;
    v["name"] = t.name;
    v["base"] = t.base;
    v["abbr"] = t.abbr;
    v["active"] = yes_no(t.active);
    v["numbering"] = t.numbering;
    v["prefix"] = t.prefix;
    v["suffix"] = t.suffix;
    // A width of 0 is shown as an empty field instead of "0".
    v["width"] = t.width == 0 ? std::string() : std::to_string(t.width);
    v["start"] = std::to_string(t.start);
    v["dup"] = yes_no(t.prevent_dup);
    v["eff"] = yes_no(t.effective_date);
    v["common"] = yes_no(t.common_narr);
    v["each"] = yes_no(t.narr_each);
    v["single"] = yes_no(t.single_entry);
    v["invmode"] = t.inv_mode.empty() ? std::string("Item Invoice") : t.inv_mode;
    // These four values are loaded for the hidden fields below. save_vtype_form does not read them
    // back; the ledgers survive because it starts from the stored type.
    v["tcgst"] = t.tax_cgst;
    v["tsgst"] = t.tax_sgst;
    v["tigst"] = t.tax_igst;
    v["tround"] = t.tax_round;

    // Makes a show_if test that is true while the field's value is one of the given texts. The
    // texts are copied into a vector because the array behind an initializer_list does not outlive
    // the call. The value is read at each test, so the answer follows the form: with "base" at
    // "Receipt" the single entry field shows, at "Sales" it does not.
    auto is = [self](const char* key, std::initializer_list<const char*> any) {
        return [self, key, any = std::vector<std::string>(any.begin(), any.end())] {
            const std::string& val = self->values[key];
            for (const std::string& s : any)
                if (val == s) return true;
            return false;
        };
    };
    // True for the methods in which the program gives the number, the manual override among them.
    // It governs prefix, suffix, start and width; nothing here clears them when they are hidden,
    // and the save reads them from the values either way.
    auto numbered = [self] {
        const std::string& n = self->values["numbering"];
        return n != "Manual" && n != "None";
    };

    f->add("name", "Name", CELL_TEXT, 0);
    FormField& base = f->add("base", "Select type of voucher", CELL_LIST, 0);
    base.list = vtype_base_choices;
    base.list_title = "List of Voucher Types";
    f->add("abbr", "Abbreviation", CELL_TEXT, 0);
    f->add("active", "Activate this Voucher Type", CELL_YESNO, 0);
    f->add("numbering", "Method of voucher numbering", CELL_LIST, 0).list = numbering_choices;
    // Hidden only for "None", so unlike the numbering fields it remains available for "Manual",
    // where typed numbers can repeat.
    f->add("dup", "Prevent duplicates", CELL_YESNO, 0).show_if = [self] { return self->values["numbering"] != "None"; };
    FormField& prefix = f->add("prefix", "Prefix", CELL_TEXT, 1);
    prefix.show_if = numbered;
    prefix.hint = "Numbering";
    f->add("suffix", "Suffix", CELL_TEXT, 1).show_if = numbered;
    f->add("start", "Starting number", CELL_NUMBER, 1).show_if = numbered;
    f->add("width", "Width of numerical part", CELL_NUMBER, 1).show_if = numbered;
    f->add("eff", "Use effective dates for vouchers", CELL_YESNO, 1).hint = "Behaviour";
    f->add("common", "Use common narration", CELL_YESNO, 1);
    // Narrations for each entry are offered only while common narration is off.
    f->add("each", "Narrations for each entry", CELL_YESNO, 1).show_if = [self] { return self->values["common"] == "No"; };
    f->add("single", "Use single entry mode", CELL_YESNO, 1).show_if = is("base", {"Payment", "Receipt", "Contra"});
    FormField& inv = f->add("invmode", "Default voucher mode", CELL_LIST, 1);
    inv.list = invmode_choices;
    inv.show_if = is("base", {"Sales", "Purchase", "Credit Note", "Debit Note"});

    // The fixed tax ledgers of the type: kept, never shown.
    App* a = &app;
    const std::pair<const char*, const char*> heads[] = {{"tcgst", "CGST"}, {"tsgst", "SGST/UTGST"}, {"tigst", "IGST"}};
    for (const auto& [key, head] : heads) {
        FormField& tax = f->add(key, head, CELL_LIST, 0);
        // A copy that the list callback keeps. tax_ledger_choices gets it whenever the list is
        // built and, for "SGST/UTGST", also accepts ledgers of head "SGST".
        const std::string h = head;
        tax.list = [a, h] { return tax_ledger_choices(a->books, h); };
        tax.show_if = [] { return false; };
    }
    FormField& round = f->add("tround", "Round Off", CELL_LIST, 0);
    round.list = [a] { return roundoff_ledger_choices(a->books); };
    round.show_if = [] { return false; };

    f->on_change = [](FormEditor& form, const std::string& key) {
        // Fills an empty abbreviation only: choosing "Payment" gives "Paym", and a later change to
        // "Receipt" leaves "Paym" standing. A base shorter than four characters is taken whole.
        if (key == "base" && form.values["abbr"].empty()) form.values["abbr"] = form.values["base"].substr(0, 4);
    };
    // A new type has no saved vouchers, and save_vtype_form asks its question only for an existing
    // id, so the note is left out on creation.
    if (id != 0) {
        f->notes.push_back("Changing the prefix / suffix / width asks whether saved vouchers take the new numbering too.");
        f->show_notes = true;
    }
    f->on_accept = [a, id, done](FormEditor& form) { save_vtype_form(*a, id, done, form); };
    attach_delete(app, *f, "vtype", id);
    return f;
}
