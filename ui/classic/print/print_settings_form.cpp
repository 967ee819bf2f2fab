// The print settings menu and forms.
#include "ui/classic/print/print_settings_form.h"

#include "app/app.h"
#include "print/print_settings.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/framework/picklist.h"
#include "ui/classic/menus/menu_builders.h"

// Builds the print settings screens from the rows of print_option_table() and saves what is
// entered. The menu entry that is chosen pops the menu and opens the form of its section, whose
// fields and values are keyed by the option keys of the table. Accepting that form hands its whole
// value map, with the section name, to store_print_settings. The three functions each check the
// alter_company permission themselves, so a direct call to the form or to the save is checked just
// like one that came through the menu.
void print_settings(App& app)
{
    app.require_perm("alter_company");
    App* a = &app;
    auto entry = [a](const char* label, std::string section, std::string title) {
        return MenuEntry{label, [a, section, title] {
                             a->pop();
                             print_section(*a, section, title);
                         }};
    };
    std::vector<MenuEntry> entries = {
        {"#Vouchers", {}},
        entry("Invoice / voucher print", "invoice", "Invoice"),
        entry("Bank details and declaration", "bank", "Bank and Declaration"),
        {"#Reports", {}},
        entry("Ledger Account print", "ledger", "Ledger Account"),
        entry("Page size and reports", "report", "Page and Reports"),
    };
    app.push(make_menu(app, "Print Settings", entries, true));
}

void print_section(App& app, const std::string& section, const std::string& title)
{
    app.require_perm("alter_company");
    auto f = std::make_unique<FormEditor>();
    f->title_text = "Print Settings: " + title;
    f->popup = true;
    bool two_columns = false;
    for (const PrintOption& o : print_option_table()) {
        if (o.section != section)
            continue;
        // One option in column 1 is enough to give the whole form its wide two-column shape.
        two_columns = two_columns || o.column == 1;
        std::string value;
        // The logo field carries only a marker for a stored logo, so an untouched field comes back
        // on saving as "(kept)" and not as the logo itself.
        if (o.key == "logo")
            value = app.books.meta_get("prt.logo", "").empty() ? "" : "(kept)";
        else if (o.kind == 'y')
            value = print_flag(app.books, o.key) ? "Yes" : "No";
        else
            value = print_setting(app.books, o.key);
        f->values[o.key] = value;
        uint32_t kind = o.kind == 'y' ? CELL_YESNO : o.kind == 'c' ? CELL_LIST : CELL_TEXT;
        FormField& field = f->add(o.key, o.label, kind, uint32_t(o.column));
        field.hint = o.heading;
        field.width = o.kind == 't' ? 280 : o.kind == 'c' ? 120 : 70;
        if (o.kind == 'c') {
            std::vector<std::string> choices = print_option_choices(o.key);
            // The choices are captured by value because the field asks for its list long after
            // this loop pass has ended.
            field.list = [choices] { return choice_list(choices); };
            field.list_title = o.label;
        }
    }
    if (two_columns) {
        f->panel_width = 1040;
        f->label_width = 210;
        f->right_x = 540;
        f->right_label_width = 180;
    } else {
        f->panel_width = 700;
        f->label_width = 300;
    }
    if (section == "invoice")
        f->notes.push_back("The logo is stored inside the company, so it syncs to other computers with the books.");
    if (section == "report")
        f->notes.push_back(
            "On a printer, paper size and orientation are filled into the Print box (they can still be changed there).");
    f->show_notes = !f->notes.empty();
    App* a = &app;
    // The section name is copied into the action, as the caller's string may be gone when the form
    // is accepted.
    f->on_accept = [a, section](FormEditor& form) { save_print_settings(*a, section, form); };
    app.push(std::move(f));
}

void save_print_settings(App& app, const std::string& section, FormEditor& form)
{
    app.require_perm("alter_company");
    // Storing comes before the pop: if it throws, the form is still open with what was typed and
    // no success message appears.
    store_print_settings(app.books, section, form.values);
    app.pop();
    app.status("Print settings saved", false);
}
