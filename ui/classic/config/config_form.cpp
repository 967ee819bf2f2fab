// The F12 configuration form. Answers are written all together or not at all.
#include "ui/classic/config/config_form.h"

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
    f->notes.push_back("These settings apply to this screen in this company, on this PC.");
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
        Books& b = a->books;
        {
            Tx tx(b.db);
            for (const ConfigOpt& o : opts) b.meta_set("cfg." + prefix + "." + o.key, form.values[o.key]);
            tx.commit();
        }
        a->pop();
        screen->resume();
        a->status("Configuration saved", false);
    };
    return f;
}
