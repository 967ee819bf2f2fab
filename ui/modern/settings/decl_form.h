// The invoice declaration pop-up: whether sale invoices print a declaration
// and its four lines, kept in meta as "prt.decl_show" and "prt.decl1" to
// "prt.decl4". Blank lines 1 and 2 print the standard GST declaration.
#pragma once
#include "ui/modern/framework/mscreen.h"

class App;

namespace mui {

class DeclForm : public MScreen {
public:
    explicit DeclForm(App& app);

    void draw(Painter& p, const Rect& area) override;
    bool on_key(const Key& k) override;
    // All five values in one savepoint, for a role that may alter the company.
    void save();
};

}
