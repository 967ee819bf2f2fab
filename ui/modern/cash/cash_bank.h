// The Modern cash and bank accounts screen.
// FIXME: stand-in until the cash and bank accounts screen is built: a bare screen with the section's title.
#pragma once
#include "ui/modern/home/not_there_yet.h"

namespace mui {

class CashBank : public NotThereYet {};

}
