// A stand-in for the Classic form screen in the shell's own tests: it holds the
// form the shell asked for and accepts it on Ctrl+A (a refusal goes to
// `message`, the form stays).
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

inline void install()
{
    shell_form_maker = [](App&, ShellForm f) -> std::unique_ptr<Screen> { return std::make_unique<Form>(std::move(f)); };
}

inline Form* top_form(App& app) { return dynamic_cast<Form*>(app.top()); }

}
