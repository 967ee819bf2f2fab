// The two services of the master forms that the Editor calls: the creation
// form of a master kind (Alt+C and the Create row of a pick list) and
// opening a master by name (Ctrl+Enter).
// FIXME: stand-ins until the Classic master forms are built; they keep these
// names and signatures and are replaced by the real forms then.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class App;
class FormEditor;

// The creation form of `kind` (id 0) with `name` filled in, or the alteration
// form of master `id`; `done` receives the saved name after the form closed.
std::unique_ptr<FormEditor> make_master_form(App& app, const std::string& kind, int64_t id,
                                             std::function<void(const std::string&)> done,
                                             const std::string& name);

// Pushes the alteration form of the master of `kind` named `name`.
void open_master_by_name(App& app, const std::string& kind, const std::string& name);
