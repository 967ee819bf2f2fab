// Stand-ins for the Classic form and menu screens in the shell's own tests: they
// hold the form or menu the shell asked for, accept a form on Ctrl+A (a refusal
// goes to `message`, the form stays) and run a menu row on Enter.
#pragma once
#include <exception>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/shell_forms.h"

namespace host {

class Form : public Screen {
public:
    explicit Form(ShellForm f) : form(std::move(f)) {}
    ShellForm form;
    std::string message;  // the form's message line

    std::string title() const override { return form.title; }
    void paint(Painter&, const Rect&) override {}
    bool is_popup() const override { return form.popup; }
    bool key(const Key& k) override
    {
        if (k.vk == 'A' && k.ctrl && !k.alt) accept();
        return true;
    }
    void accept()
    {
        try {
            auto run = form.accept;  // the action may retire this form
            run(form.values);
        } catch (const std::exception& e) {
            message = e.what();
        }
    }
};

class Menu : public Screen {
public:
    explicit Menu(ShellMenu m) : menu(std::move(m)) {}
    ShellMenu menu;
    size_t selected = 0;

    std::string title() const override { return menu.title; }
    void paint(Painter&, const Rect&) override {}
    bool key(const Key& k) override
    {
        if (k.vk == VK_RETURN && selected < menu.rows.size()) {
            auto run = menu.rows[selected].action;  // the action may retire this menu
            run();
        } else if (k.vk == VK_ESCAPE) {
            app->pop();
        }
        return true;
    }
};

inline void install()
{
    shell_form_maker = [](App&, ShellForm f) -> std::unique_ptr<Screen> { return std::make_unique<Form>(std::move(f)); };
    shell_menu_maker = [](App&, ShellMenu m) -> std::unique_ptr<Screen> { return std::make_unique<Menu>(std::move(m)); };
}

inline Form* top_form(App& app) { return dynamic_cast<Form*>(app.top()); }
inline Menu* top_menu(App& app) { return dynamic_cast<Menu*>(app.top()); }

}
