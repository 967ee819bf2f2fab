// FIXME: see party_form.h.
#include "ui/modern/masters/party_form.h"

#include "ui/modern/home/not_there_yet.h"

namespace mui {

void open_party_form(App& app, int64_t id, const std::string&, PartySaved, int)
{
    push_not_there_yet(app, id == 0 ? "New Party" : "Party", "party", id);
}

}
