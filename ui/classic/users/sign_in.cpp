/*
 * Signs the user in to the online office in one or two steps. The first form sends the e-mail and
 * password; if a second factor is asked for, the code form replaces it. Both paths end in
 * finish_sign_in, which loads the profile and companies, saves the session and replaces the whole
 * screen stack with the company selection. Secrets are taken out of the forms before the
 * background step starts, and show_on reports a failed step.
 */
#include "ui/classic/users/sign_in.h"

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/online.h"
#include "cloud/office.h"
#include "ui/classic/framework/form_editor.h"
#include "util/text.h"

namespace {

// The form's error line, when the form is still on the stack.
std::function<void(const std::string&)> show_on(App* a, FormEditor* form)
{
    return [a, form](const std::string& text) {
        // The form may be closed before the error arrives, so its address is looked up first. If
        // it is gone, or was null, the text goes to the status line instead.
        bool there = false;
        for (const auto& s : a->screens) there = there || s.get() == form;
        if (form && there) {
            form->error_text = text;
        } else {
            a->status(text, true);
        }
        a->repaint();
    };
}

// Overwrites a secret before its memory is let go.
void wipe(std::string& s)
{
    // Clearing alone need not touch the old characters, so they are overwritten while the size
    // still covers them.
    for (char& c : s) c = '\0';
    s.clear();
}

}

std::unique_ptr<FormEditor> make_sign_in(App& app)
{
    auto f = std::make_unique<FormEditor>();
    f->title_text = "Sign in";
    f->popup = true;
    f->panel_width = 680;
    f->confirm_text = "";
    f->add("email", "Login e-mail", CELL_TEXT, 0).width = 300;
    FormField& pw = f->add("pw", "Password", CELL_TEXT, 0);
    pw.width = 300;
    pw.masked = true;
    f->notes = {"Not used in Tamso ERP.",
                "Forgot the password? Use 'Forgot password' in the office software or ask the office administrator."};
    App* a = &app;
    f->on_accept = [a](FormEditor& form) {
        const std::string email = trim(form.value("email"));
        // Shared so that copies of the work step refer to the same string, and one wipe reaches
        // the password they all use.
        auto password = std::make_shared<std::string>(form.value("pw"));
        // The password leaves the form at once: it lives only as long as the step.
        wipe(form.value("pw"));
        if (email.empty() || password->empty()) {
            wipe(*password);
            throw std::runtime_error("Enter e-mail and password");
        }
        FormEditor* me = &form;
        a->busy(
            "Signing in",
            [a, email, password] {
                // Wipes on both ways out: here before the error is passed on, and below after
                // success.
                try {
                    cloud::sign_in(a->cloud, email, *password);
                } catch (...) {
                    wipe(*password);
                    throw;
                }
                wipe(*password);
            },
            [a, me] {
                // An empty factor_id means no second step is needed. Otherwise this form is closed
                // before the code form opens, so Esc there does not return to a used password
                // form.
                if (a->cloud.factor_id.empty()) {
                    finish_sign_in(a, me);
                    return;
                }
                a->pop();
                a->push(make_code_form(*a));
            },
            show_on(a, me));
    };
    return f;
}

std::unique_ptr<FormEditor> make_code_form(App& app)
{
    auto f = std::make_unique<FormEditor>();
    f->title_text = "Two-step verification";
    f->popup = true;
    f->panel_width = 620;
    f->confirm_text = "";
    FormField& code = f->add("code", "6-digit code", CELL_TEXT, 0);
    code.width = 120;
    code.masked = true;  // a code typed is never written down, crash.log included
    f->notes = {"Open your authenticator app (the same one you use for the office software) and type the current code."};
    App* a = &app;
    f->on_accept = [a](FormEditor& form) {
        std::string code;
        // Keeps digits only, so "123 456" is accepted as 123456, while "12-34" leaves four digits
        // and is refused.
        for (char c : form.value("code"))
            if (c >= '0' && c <= '9') code += c;
        wipe(form.value("code"));
        if (code.size() != 6) throw std::runtime_error("Type the 6 digits shown in the authenticator app");
        FormEditor* me = &form;
        a->busy(
            "Checking the code", [a, code] { cloud::verify_factor(a->cloud, code); },
            [a, me] { finish_sign_in(a, me); }, show_on(a, me));
    };
    return f;
}

void finish_sign_in(App* app, FormEditor* form)
{
    App* a = app;
    auto list = std::make_shared<std::vector<cloud::Company>>();
    a->busy(
        "Opening your companies",
        [a, list] {
            try {
                cloud::load_profile(a->cloud);
                *list = cloud::my_companies(a->cloud);
            } catch (...) {
                // The sign-in itself has succeeded by now, but without a profile and company list
                // it is of no use. Dropping both tokens keeps a half-finished session from
                // counting as signed in.
                a->cloud.access_token.clear();
                a->cloud.refresh_token.clear();
                throw;
            }
        },
        [a, list] {
            a->account.companies = *list;
            ++a->account.companies_version;
            a->account.pending = false;
            a->snapshot_session();
            // A session that cannot be saved does not undo the sign-in; the user goes on to the
            // company selection.
            try {
                save_session(*a);
            } catch (const std::exception& e) {
                a->status(e.what(), true);
            }
            // This also closes the form that started the sign-in, so the finishing step does not
            // capture it.
            a->pop_all();
            a->push(a->ui->make_company_select(*a));
            a->snapshot_session();
            std::string who = a->account.name.empty() ? a->account.email : a->account.name;
            if (a->account.admin) who += " (office administrator)";
            a->status("Signed in as " + who, false);
        },
        show_on(a, form));
}
