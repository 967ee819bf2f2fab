// The Classic screens over a company, for the master forms' tests: a form of a
// kind pushed with its first field focused, its accept action run, and the
// fields it lays out.
#pragma once
#include <exception>
#include <string>

#include "tests/ui/classic/menus_host.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/masters/master_form.h"

namespace test {

struct MasterFormHost : MenusHost {
    Books& books() { return app.books; }
    // Pushes the form of a kind and returns it.
    FormEditor* open_form(const std::string& kind, int64_t id = 0, NameDone done = nullptr,
                          const std::string& name = "")
    {
        app.push(make_master_form(app, kind, id, std::move(done), name));
        auto* f = top_as<FormEditor>();
        if (f) f->first_field();
        return f;
    }
    // Runs the form's accept action; "" when it went through, else the refusal.
    static std::string save(FormEditor& f)
    {
        try {
            f.on_accept(f);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
    // The keys of the fields laid out now.
    static std::string shown(FormEditor& f)
    {
        f.relayout();
        std::string s;
        for (const Cell& c : f.cells) s += (s.empty() ? "" : ",") + c.id;
        return s;
    }
};

}
