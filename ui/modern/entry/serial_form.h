// The serial-number pop-up of a document row: one field per piece, the
// numbers in stock offered when the pieces go out, and the accepted numbers
// handed back joined by ", ".
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "ui/modern/framework/mscreen.h"

class App;

namespace mui {

class SerialForm : public MScreen {
public:
    // `serials`: the row's text so far; `from_stock`: a sale or purchase return.
    SerialForm(App& app, int64_t item, int count, const std::string& serials, bool from_stock,
               std::function<void(const std::string&)> on_done);

    int64_t item = 0;
    int count = 0;
    bool from_stock = false;
    std::function<void(const std::string&)> on_done;
    RowWindow grid; // the rows of three pieces shown

    // The batches of the item in stock, less those another field holds.
    ChoiceList serial_choices(int piece);
    // Checks every field (none empty, none twice), closes and hands the text on.
    void accept();

    void draw(Painter& p, const Rect& area) override;
    bool on_key(const Key& k) override;
};

}
