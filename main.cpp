// The program's entry point: the screen libraries install their screens into
// the shell's hooks, then everything happens in app/.
#include "app/app.h"
#include "ui/classic/login_screen.h"

int main(int argc, char** argv)
{
    install_login_screens(installed_screen_hooks());
    return app_main(argc, argv);
}
