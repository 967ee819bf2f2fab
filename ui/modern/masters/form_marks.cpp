/*
 * Gives the master forms one shared way to notice edits, report a failed save and delete their
 * record, working on the form passed in.
 */
#include "ui/modern/masters/form_marks.h"

#include "app/app.h"
#include "core/delete_masters.h"

namespace mui {

void mark_changes(MScreen& screen, std::map<std::string, std::string>& opened)
{
    MScreen* s = &screen;
    std::map<std::string, std::string>* o = &opened;
    for (Field& f : screen.form.fields) {
        opened[f.key] = f.value;
        auto before = f.on_change;
        // The hook keeps raw pointers, so the screen and the map of opening values must outlive
        // the fields. It only sets the flag: typing the opening value back does not clear it.
        f.on_change = [s, o, before](Field& field) {
            if (before) before(field);
            auto it = o->find(field.key);
            if (it == o->end() || it->second != field.value) s->unsaved = true;
        };
    }
}

void save_failed(MScreen& screen, const std::string& message)
{
    screen.form.toast = message;
    if (screen.app) screen.app->sound(1);
}

void delete_from_form(MScreen& screen, const std::string& question, const char* kind, int64_t id,
                      const std::string& done)
{
    App* a = screen.app;
    MScreen* form = &screen; // below the question box until it answers
    a->confirm(question, [a, form, kind, id, done] {
        try {
            delete_master(a->books, kind, id);
        } catch (const std::exception& e) {
            save_failed(*form, e.what());
            return;
        }
        // Reached only when delete_master did not throw; the pop closes the form that asked.
        a->pop();
        a->status(done, false);
    }, nullptr);
}

}
