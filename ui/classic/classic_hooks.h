// Installs the Classic screens into the shell's hooks: menus, the company
// list, the Gateway, the company, features and period forms, key help, the
// go-to box, the voucher screen, and the company login with its users menu.
// main calls it before the App is built; tests call it on their own App.
#pragma once

struct ScreenHooks;

void install_classic_screens(ScreenHooks& hooks);
