// The F12 configuration form. Answers are written all together or not at all, and
// kept in the company only by a role that may alter it.
#include "ui/classic/config/config_form.h"

#include <map>
#include <stdexcept>

#include "app/app.h"
#include "core/books.h"
#include "core/db.h"
#include "ui/classic/framework/form_editor.h"

std::unique_ptr<Screen> make_config(App& app, Screen& of)
{
    const std::string prefix = of.options_prefix();
    const std::vector<ConfigOpt> opts = of.options();
    std::string title = of.title();
    static const std::string kVoucher = "voucher.";
    if (prefix.starts_with(kVoucher)) title = "Voucher type " + prefix.substr(kVoucher.size());

    auto f = std::make_unique<FormEditor>();
    f->title_text = "Configuration (F12): " + title;
    f->popup = true;
    f->panel_width = 760;
    f->label_width = 520; // the captions take what the boxes leave, whole; a narrow window narrows them
    f->notes.push_back("These settings apply to this screen in this company, on this PC.");
    f->show_notes = true;
    for (const ConfigOpt& o : opts) {
        FormField& field = f->add(o.key, o.label, o.choices.empty() ? CELL_YESNO : CELL_LIST, 0);
        field.width = 160;
        if (!o.choices.empty()) {
            const std::vector<std::string> choices = o.choices;
            field.list = [choices] { return choice_list(choices); };
        }
        f->values[o.key] = app.screen_option(prefix, o.key, o.def);
    }

    App* a = &app;
    Screen* screen = &of;
    f->on_accept = [a, screen, prefix, opts](FormEditor& form) {
        if (!a->company_open) throw std::runtime_error("Open a company first");
        // The company's meta travels with the books: only a role that may alter the
        // company keeps answers there; any other role's hold until the company closes.
        std::map<std::string, std::string>& held = a->company.session_options;
        if (!a->can("alter_company")) {
            for (const ConfigOpt& o : opts) held["cfg." + prefix + "." + o.key] = form.values[o.key];
            a->pop();
            screen->resume();
            a->status("Options applied for this session only (not kept for the company)", false);
            return;
        }
        Books& b = a->books;
        {
            Tx tx(b.db);
            for (const ConfigOpt& o : opts) b.meta_set("cfg." + prefix + "." + o.key, form.values[o.key]);
            tx.commit();
        }
        // Answers held for the session give way to the ones now kept.
        for (const ConfigOpt& o : opts) held.erase("cfg." + prefix + "." + o.key);
        a->pop();
        screen->resume();
        a->status("Configuration saved", false);
    };
    return f;
}
