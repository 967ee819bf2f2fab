// FIXME: stand-ins for the Classic master forms (see master_form.h). The
// creation form only asks the name and hands it to the caller's done action;
// it saves nothing. Opening a master by name says it is not available yet.
#include "ui/classic/masters/master_form.h"

#include "app/app.h"
#include "ui/classic/framework/form_editor.h"
#include "util/text.h"

#include <stdexcept>

std::unique_ptr<FormEditor> make_master_form(App& app, const std::string& kind, int64_t id,
                                             std::function<void(const std::string&)> done,
                                             const std::string& name) {
    (void)id;
    auto form = std::make_unique<FormEditor>();
    form->title_text = "Master Creation (" + kind + ")";
    form->popup = true;
    form->values["name"] = name;
    form->add("name", "Name", CELL_TEXT, 2);
    App* a = &app;
    form->on_accept = [a, done, kind](FormEditor& f) {
        std::string n = trim(f.values["name"]);
        if (n.empty()) throw std::runtime_error("Name cannot be blank");
        a->pop();
        if (done)
            done(n);
        else
            a->status("Creating " + kind + " masters is not available yet", true);
    };
    return form;
}

void open_master_by_name(App& app, const std::string& kind, const std::string& name) {
    app.status("Opening " + kind + " " + name + " is not available yet", true);
}
