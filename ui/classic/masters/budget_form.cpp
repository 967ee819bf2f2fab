// FIXME: see budget_form.h.
#include "ui/classic/masters/budget_form.h"

#include "core/books.h"
#include "core/db.h"
#include "ui/classic/masters/form_parts.h"

std::unique_ptr<FormEditor> budget_form(App& app, int64_t id, NameDone, const std::string& name)
{
    auto f = std::make_unique<FormEditor>();
    f->title_text = master_form_title("Budget", id);
    std::string stored = name;
    if (id != 0 && app.books.db.is_open()) {
        Stmt st(app.books.db, "SELECT name FROM budgets WHERE id=?");
        st.bind_int(id);
        if (!st.step()) throw std::runtime_error("This budget no longer exists");
        stored = st.column_text(0);
    }
    f->values["name"] = stored;
    f->add("name", "Name", CELL_TEXT, 0);
    f->on_accept = [](FormEditor&) { throw std::runtime_error("Budgets cannot be saved in this version"); };
    attach_delete(app, *f, "budget", id);
    return f;
}
