// A bare Modern screen showing its title and "Not there yet": what the Modern
// screens still to be built open in their place, so that every section and
// entry key already leads somewhere visible.
#pragma once
#include <cstdint>
#include <string>

#include "ui/modern/framework/mscreen.h"

namespace mui {

class NotThereYet : public MScreen {
public:
    // `opener` names what opened the screen ("doc", "money", ...) and `voucher`
    // the record it was opened for (0 for a new one).
    explicit NotThereYet(std::string title = {}, std::string opener = {}, int64_t voucher = 0);

    std::string opener;
    int64_t voucher = 0;
    // What a list built on this stand-in clears to be read again.
    bool stand_in_loaded = false;

    void draw(Painter& p, const Rect& area) override;
};

// Pushes a NotThereYet screen.
void push_not_there_yet(App& app, const std::string& title, const std::string& opener, int64_t voucher);

}
