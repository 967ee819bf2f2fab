// The parties and items list of the Modern mode.
// FIXME: stand-in until the parties and items list is built: a bare screen
// with the section's title.
#pragma once
#include "ui/modern/home/not_there_yet.h"

namespace mui {

class Master : public NotThereYet {
public:
    explicit Master(bool items_view) : items(items_view) {}
    bool items = false;
};

}
