// The Modern F12 configuration pop-up: the optional questions of one entry
// form's section, with the section switchable through "Voucher type" (not for
// items). Save writes every shown answer in one savepoint, and only for a
// role that may alter the company.
#pragma once
#include <string>

#include "ui/modern/framework/form.h"
#include "ui/modern/framework/mscreen.h"

class App;

namespace mui {

class ConfigForm : public MScreen {
public:
    std::string section;

    // Recreates the fields for `section`: the voucher type (not for items),
    // then one per option of its table with the stored or default answer.
    void build();
    void draw(Painter& p, const Rect& area) override;
    bool on_key(const Key& k) override;
    void save();

private:
    RowWindow m_rows; // the options shown when the dialog holds fewer than all

    void scope_changed();
};

// Pushes the form for a section ("all" edits "sale"); a role that may not
// alter the company is refused with an error status.
void open_config_form(App& app, const std::string& section);

}
