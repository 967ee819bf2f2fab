// The company features form ("Company Features - " + name): the accounting,
// inventory and statutory switches, the tax numbers and the charge and tax
// lines of every invoice. The switches are stored as meta "f_" + key and
// "inv_" + slot; the GST particulars are edited in a pop-up over the form
// and reach the books only when this form is accepted, all in one savepoint.
#pragma once
#include <functional>
#include <memory>

#include "ui/classic/framework/form_editor.h"

class App;

class FeatForm : public FormEditor {
public:
    // Run on every reload (the GST pop-up closing) before the Editor's own.
    std::function<void()> refresh;

    std::vector<KeyButton> side_buttons() const override { return {}; }
    void reload() override;
};

// The features form of the open company; owned by the caller, not yet pushed.
std::unique_ptr<FeatForm> make_features(App& app);
