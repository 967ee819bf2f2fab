// The Modern reports hub: the current period with a link to change it, then
// the Modern reports as cards in five named sections. A card opens its report
// over the application's current period in the Modern report screen; Party
// Statement first asks for the party.
#pragma once
#include <string>
#include <vector>

#include "ui/modern/framework/mscreen.h"

class App;

namespace mui {

class Reports : public MScreen {
public:
    // One card: title, report kind, argument (the voucher type of a register)
    // and a one-line description.
    struct Card {
        const char* title;
        const char* kind;
        const char* arg;
        const char* about;
    };
    struct Group {
        const char* name;
        std::vector<Card> cards;
    };

    Reports() = default;

    void draw(Painter& p, const Rect& area) override;
    // Opens one report; "party" asks for the party first.
    static void open_report(App& app, const std::string& kind, const std::string& arg);
    // "Reports for " and the application's current period.
    static std::string heading(const App& app);
    // The sections of cards, in order.
    static const std::vector<Group>& groups();
};

}
