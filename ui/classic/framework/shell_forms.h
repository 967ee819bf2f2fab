// The Classic side of the shell's own forms (backup, restore, the data folder):
// the shell describes them as data (app/shell_forms.h) and a FormEditor shows
// them (ClassicScreens::make_form).
#pragma once
#include <memory>

#include "app/shell_forms.h"
#include "ui/classic/framework/form_editor.h"

class App;

// A FormEditor laid out from the description: one field per row, notes shown,
// the accept action given the form's values.
std::unique_ptr<FormEditor> make_shell_form(App& app, ShellForm form);

