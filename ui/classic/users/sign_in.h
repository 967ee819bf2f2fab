// The online account's sign-in form and its two-step code form. Accepting
// either runs its step in the background and shows a failure on the form's
// own error line; a complete sign-in loads the profile and the online
// companies and ends on the company list.
#pragma once
#include <memory>

class App;
class FormEditor;

std::unique_ptr<FormEditor> make_sign_in(App& app);
std::unique_ptr<FormEditor> make_code_form(App& app);
// Loads the profile and the companies, then shows the company list; a failure
// undoes the sign-in and goes to `form`'s error line (the status line without one).
void finish_sign_in(App* app, FormEditor* form);
