// The Appearance form: three fields and an accept action that needs no "Accept?".
#include "ui/classic/company/appearance_form.h"

#include <exception>

#include "app/app.h"
#include "app/palette.h"
#include "ui/classic/framework/form_editor.h"

// Builds the form by turning three settings into the texts its fields show, and turns the texts
// back into settings on accept. The two directions must agree on the wording, so a changed list
// choice has to be changed in both. On accept the colours come first and the save last, which is
// why a failed save still leaves them applied.
std::unique_ptr<FormEditor> make_appearance_form(App& app)
{
    auto f = std::make_unique<FormEditor>();
    f->title_text = "Appearance";
    f->popup = true;
    f->panel_width = 520;
    f->label_width = 220;
    f->confirm_text.clear();
    f->values["theme"] = app.settings.theme == "Classic" ? "Classic (blue and amber)" : "Tamso (default)";
    f->values["mode"] = app.settings.dark ? "Dark" : "Light";
    f->values["snd"] = app.settings.sounds ? "Yes" : "No";

    FormField& theme = f->add("theme", "Colour theme", CELL_LIST, 0);
    theme.list = [] { return choice_list({"Tamso (default)", "Classic (blue and amber)"}); };
    theme.list_title = "Colour theme";
    FormField& mode = f->add("mode", "Mode", CELL_LIST, 0);
    mode.list = [] { return choice_list({"Light", "Dark"}); };
    mode.list_title = "Mode";
    f->add("snd", "Sounds (popup, error, delete)", CELL_YESNO, 0);

    // The accept action runs after this function has returned, so it keeps a pointer to the App,
    // which must outlive the form.
    App* a = &app;
    f->on_accept = [a](FormEditor& form) {
        // Just the start of the text is tested: "Classic (blue and amber)" is stored as "Classic",
        // and any other choice as "Tamso".
        a->settings.theme = form.values["theme"].rfind("Classic", 0) == 0 ? "Classic" : "Tamso";
        a->settings.dark = form.values["mode"] == "Dark";
        a->settings.sounds = form.values["snd"] == "Yes";
        apply_theme(a->settings.theme, a->settings.dark);
        a->pop();
        try {
            a->save_settings();
            a->status("Appearance saved", false);
        } catch (const std::exception& e) {
            a->status(std::string("Applied for now; ") + e.what(), true);
        }
    };
    return f;
}
