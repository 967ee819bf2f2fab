// The Classic screens without the Modern ones, for benchmarks that time Classic screens.
#pragma once
#include <memory>
#include <string>

#include "ui/classic/classic_screens.h"

class ClassicOnly : public ClassicScreens {
public:
    std::unique_ptr<Screen> open_section(App&, const std::string&) override { return nullptr; }
    bool modern_vkey(App&, const Key&) override { return false; }
    bool icon(Painter&, int, int, int, char16_t, Colour) override { return false; }
};
