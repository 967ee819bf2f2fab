// The Appearance form of the company list (F12): colour theme, light or dark,
// and sounds. Accepting applies the colours at once and saves the settings
// file; when the file cannot be written the choice holds for this run.
#pragma once
#include <memory>

class App;
class FormEditor;

// The form, filled from the App's theme, dark and sounds switches, not yet pushed.
std::unique_ptr<FormEditor> make_appearance_form(App& app);
