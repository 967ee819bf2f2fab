// FIXME: see choices.h.
#include "ui/modern/entry/choices.h"

namespace mui {

ChoiceList party_choices(App&) { return {}; }
ChoiceList expense_head_choices(App&) { return {}; }
ChoiceList staff_choices(App&) { return {}; }

}
