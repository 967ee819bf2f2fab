// Showing the shell's own forms and menus through the makers of the Classic
// framework.
#include "app/shell_forms.h"

#include <stdexcept>

#include "app/app.h"

std::unique_ptr<Screen> make_form_screen(App& app, ShellForm form)
{
    if (!shell_form_maker) throw std::runtime_error("Forms are not available");
    return shell_form_maker(app, std::move(form));
}

std::unique_ptr<Screen> make_menu_screen(App& app, ShellMenu menu)
{
    if (!shell_menu_maker) throw std::runtime_error("Menus are not available");
    return shell_menu_maker(app, std::move(menu));
}

void push_form(App& app, ShellForm form) { app.push(make_form_screen(app, std::move(form))); }

void push_menu(App& app, ShellMenu menu) { app.push(make_menu_screen(app, std::move(menu))); }
