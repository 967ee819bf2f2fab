// The Modern settings page: cards under six headings (Business, Sections,
// Security, Appearance, Data, Company), built afresh from the App and the
// company's meta at every paint; a click on a card opens a form, flips a
// switch or asks a question. What changes the company is refused to a role
// that may not alter it.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "ui/modern/framework/mscreen.h"

class App;

namespace mui {

struct SettingsRow {
    std::string label;
    std::string detail;
    std::function<void()> action;
};

struct SettingsSection {
    std::string title;
    std::vector<SettingsRow> rows;
};

class Settings : public MScreen {
public:
    Settings() = default;

    void draw(Painter& p, const Rect& area) override;

private:
    std::vector<SettingsSection> sections();
};

// The section switch "qsec." + key: exactly "No" becomes "Yes", anything else
// (nothing stored included) "No". Refused to a role that may not alter the company.
void flip_section_switch(App& app, const std::string& key);

}
