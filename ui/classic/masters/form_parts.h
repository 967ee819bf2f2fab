// Small pieces the master form builders share: the title of a creation or
// alteration form, the delete action of an alteration, and the parent named
// in an Under field.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

#include "app/app.h"
#include "core/delete_masters.h"
#include "ui/classic/framework/form_editor.h"

// caption + " Creation" for a new master (id 0), else caption + " Alteration".
inline std::string master_form_title(const std::string& caption, int64_t id)
{
    return caption + (id == 0 ? " Creation" : " Alteration");
}

// An alteration form (id not 0) deletes its master as `word` with Alt+D.
inline void attach_delete(App& app, FormEditor& form, const std::string& word, int64_t id)
{
    if (id == 0) return;
    App* a = &app;
    form.on_delete = [a, word, id] { delete_master(a->books, word, id); };
}

// The parent id of an Under value: 0 for "Primary" or nothing, else the id of
// the master found by that name; one that is gone by now is refused.
template <class T> int64_t under_id(const std::string& under, const T* found)
{
    if (under.empty() || under == "Primary") return 0;
    if (!found) throw std::runtime_error("'" + under + "' is not in the list. Choose Under again.");
    return found->id;
}

// The date a typed date without month or year takes them from: the company's.
inline int typed_date_default(const App& app) { return app.books.today != 0 ? app.books.today : app.books.info.books_from; }
