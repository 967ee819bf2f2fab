// The program's entry point: the screen libraries install their screens into
// the shell's hooks and makers (the app library cannot depend on them), then
// everything happens in app/.
#include "app/app.h"
#include "ui/classic/classic_hooks.h"
#include "ui/classic/company_select.h"
#include "ui/classic/menu_builders.h"
#include "ui/classic/shell_forms.h"

namespace {

std::unique_ptr<Screen> classic_company_select(App& app) { return classic::make_company_select(app); }

}

int main(int argc, char** argv)
{
    company_select_maker = classic_company_select;
    install_classic_screens(installed_screen_hooks());
    install_shell_forms();
    install_company_screens(installed_screen_hooks());
    return app_main(argc, argv);
}
