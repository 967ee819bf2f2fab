// Showing the shell's own forms through the maker of the Classic framework.
#include "app/shell_forms.h"

#include <stdexcept>

#include "app/app.h"

void push_form(App& app, ShellForm form)
{
    if (!shell_form_maker) throw std::runtime_error("Forms are not available");
    app.push(shell_form_maker(app, std::move(form)));
}
