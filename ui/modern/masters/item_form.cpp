// FIXME: see item_form.h.
#include "ui/modern/masters/item_form.h"

#include "ui/modern/home/not_there_yet.h"

namespace mui {

void open_item_form(App& app, int64_t id, const std::string&, ItemSaved)
{
    push_not_there_yet(app, id == 0 ? "New Item" : "Item", "item", id);
}

}
