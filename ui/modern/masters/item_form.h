// The Modern item form: a stock item or a service with its unit, HSN, GST
// rate, prices, opening stock, low-stock level, cess and tracking; which of
// the optional fields it asks is the item section of the F12 configuration,
// and whether prices are typed with GST is read once when it opens.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "quick/masters.h"
#include "ui/modern/framework/mscreen.h"

class App;

namespace mui {

// Called with the saved item's id and name.
using ItemSaved = std::function<void(int64_t id, const std::string& name)>;

class ItemFormS : public MScreen {
public:
    ItemFormS(App& app, int64_t id, const std::string& name, ItemSaved saved);

    int64_t id = 0;
    ItemSaved saved;
    bool incl = true;
    quick::Item loaded{};
    // Several opening rows, another godown or a batch: shown, never written.
    bool opening_locked = false;

    void draw(Painter& p, const Rect& area) override;
    bool on_key(const Key& k) override;
    void save();
    void remove();
    // The record the fields describe.
    quick::Item record();
    // The hint under the sale price: "before GST ₹ 100.00" or "with GST ₹ 118.00".
    std::string price_hint();

private:
    std::map<std::string, std::string> m_opened;
};

// Opens item id (0: a new item named `name`).
void open_item_form(App& app, int64_t id, const std::string& name, ItemSaved saved);

}
