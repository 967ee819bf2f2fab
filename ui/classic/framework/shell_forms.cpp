// Builds the Classic form screen of a form the shell describes as data.
#include "ui/classic/framework/shell_forms.h"

#include "app/app.h"
#include "ui/classic/framework/picklist.h"

// Turns a form described as data into a FormEditor, moving its values, notes and callbacks across
// so that the editor does not refer back to the description.
std::unique_ptr<FormEditor> make_shell_form(App&, ShellForm form) {
    auto f = std::make_unique<FormEditor>();
    f->title_text = form.title;
    f->values = std::move(form.values);
    f->confirm_text = form.confirm_text;
    f->notes = std::move(form.notes);
    f->show_notes = !f->notes.empty();
    f->popup = form.popup;
    f->panel_width = form.panel_width;
    for (ShellField& field : form.fields) {
        FormField& ff = f->add(field.key, field.label, field.kind, 0);
        ff.width = field.width;
        ff.list_title = field.list_title;
        // The callback owns the field's list producer and calls it whenever the editor asks for
        // rows, not once at build time.
        if (field.list) ff.list = [choices = std::move(field.list)] { return choice_list(choices()); };
    }
    // The adapter passes on the editor's values as they stand at acceptance. Without an accept
    // action, on_accept is left unset.
    if (form.accept) f->on_accept = [accept = std::move(form.accept)](FormEditor& fe) { accept(fe.values); };
    return f;
}
