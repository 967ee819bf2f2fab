// The screens a bench of the Modern mode runs with: the Classic ones, with the Modern
// sections and entry keys, and no icons drawn.
#pragma once
#include <memory>
#include <string>

#include "app/app.h"
#include "ui/classic/classic_screens.h"
#include "ui/modern/home/entry_keys.h"
#include "ui/modern/home/sections.h"

class ModernScreens : public ClassicScreens {
public:
    std::unique_ptr<Screen> open_section(App& app, const std::string& key) override
    {
        return mui::open_section(app, key);
    }
    bool modern_vkey(App& app, const Key& k) override { return mui::modern_vkey(app, k); }
    bool icon(Painter&, int, int, int, char16_t, Colour) override { return false; }
};
