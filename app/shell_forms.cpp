// Showing the shell's own forms through the installed screens.
#include "app/shell_forms.h"

#include "app/app.h"
#include "app/shell_screens.h"

void push_form(App& app, ShellForm form)
{
    app.push(app.ui->make_form(app, std::move(form)));
}
