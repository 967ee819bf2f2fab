// The one way to a master's Classic form: make_master_form picks the form of a
// kind and dresses it alike for every kind (the F12 show/hide options, the
// GST fields hidden without GST, the name and alias checks); every save ends
// with after_master_save; make_master_display turns an alteration form into a
// display; open_master_by_name is the Ctrl+Enter of a pick field.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/classic/masters/master_kinds.h"

class App;
class FormEditor;
class Screen;

using NameDone = std::function<void(const std::string&)>;

// The creation form of `kind` (id 0, `name` filled in) or the alteration form
// of master `id`; the caller pushes it. `done`, when set, receives the saved
// name after the form closed, in place of "Created: " and the next creation
// form. A kind word outside the twelve gives the key help screen.
std::unique_ptr<Screen> make_master_form(App& app, const std::string& kind, int64_t id, NameDone done,
                                         const std::string& name);

// The alteration form of master `id`, display-only: no accept, no delete,
// " Alteration" in the title become " Display".
std::unique_ptr<Screen> make_master_display(App& app, const std::string& kind, int64_t id);

// Pushes the alteration form of the master of `kind` named `name` (its display
// when the logged-in role may not manage masters); "Select a master first" on
// the status line when there is none.
void open_master_by_name(App& app, const std::string& kind, const std::string& name);

// What every master save runs after its saver succeeded: pops the form, then
// done(name) when given; else "Created: " / "Altered: " + name and, after a
// creation, a fresh creation form of the kind.
void after_master_save(App& app, const std::string& kind, bool created, const std::string& name, NameDone done);

// One F12 show/hide option of a master form and the fields it hides.
struct MasterGate {
    std::string key;
    std::string label;
    std::string def;
    std::vector<std::string> fields;
};
// The options of the group, ledger and stock item forms, by kind.
const std::map<std::string, std::vector<MasterGate>>& master_gates();
// Gives a built form the kind's options (prefix "master." + kind) and wraps the
// show-if of every field an option lists; nothing for a kind without options.
void apply_gates(App& app, FormEditor& form, const std::string& kind);

// The three steps make_master_form runs on every built form: the options of the
// kind (none for a pay head), the GST fields hidden while the company has GST
// off, and the name check on "name" and "alias".
void dress_master_form(App& app, FormEditor& form, const std::string& kind, int64_t id);

// The group the last ledger (or pay head) was created under, by kind; lives
// as long as the program.
std::map<std::string, std::string>& last_ledger_under();
