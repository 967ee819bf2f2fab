// The small pop-up that creates an expense head or a fixed-asset ledger while
// an entry is made: the name, the group it goes under, whether GST applies and,
// for an asset, a yearly depreciation rate. The new ledger's id goes back to
// the form that opened it, after this one has left the screen stack.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "ui/modern/framework/mscreen.h"

class App;

namespace mui {

using HeadCreated = std::function<void(int64_t ledger)>;

class HeadForm : public MScreen {
public:
    HeadForm(App& app, bool asset, const std::string& name, HeadCreated created);

    // Creates the ledger; a failure stays in the form's toast, nothing made.
    void save();

    void draw(Painter& p, const Rect& area) override;
    bool on_key(const Key& k) override;

    bool asset = false;
    HeadCreated on_created;
};

// A rate field's text as a decimal number, read without the locale; text that
// is not a number reads as 0.
double rate_of(const std::string& text);

// Pushes the head form with the typed name.
void open_head_form(App& app, bool asset, const std::string& name, HeadCreated created);

}
