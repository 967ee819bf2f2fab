// The Classic side of the shell's own forms and menus (backup, restore, the data
// folder): the shell describes them as data (app/shell_forms.h); a FormEditor and
// a MenuScreen show them. main calls install_shell_forms before the program starts.
#pragma once
#include <memory>

#include "app/shell_forms.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/menu_screen.h"

class App;

// A FormEditor laid out from the description: one field per row, notes shown,
// the accept action given the form's values.
std::unique_ptr<FormEditor> make_shell_form(App& app, ShellForm form);

// A menu of the rows in order; each row's hotkey is the first letter of its label
// that no earlier row took.
std::unique_ptr<MenuScreen> make_shell_menu(App& app, ShellMenu menu);

// Sets the shell's form and menu makers to the two above.
void install_shell_forms();
