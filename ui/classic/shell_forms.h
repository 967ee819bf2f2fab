// The Classic side of the shell's own forms (backup, restore, the data folder):
// the shell describes them as data (app/shell_forms.h) and a FormEditor shows
// them. main calls install_shell_forms before the program starts.
#pragma once
#include <memory>

#include "app/shell_forms.h"
#include "ui/classic/form_editor.h"

class App;

// A FormEditor laid out from the description: one field per row, notes shown,
// the accept action given the form's values.
std::unique_ptr<FormEditor> make_shell_form(App& app, ShellForm form);

// Sets the shell's form maker to make_shell_form.
void install_shell_forms();
