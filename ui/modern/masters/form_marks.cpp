#include "ui/modern/masters/form_marks.h"

#include "app/app.h"

namespace mui {

void mark_changes(MScreen& screen, std::map<std::string, std::string>& opened)
{
    MScreen* s = &screen;
    std::map<std::string, std::string>* o = &opened;
    for (Field& f : screen.form.fields) {
        opened[f.key] = f.value;
        auto before = f.on_change;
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

}
