// The Modern fixed assets screen.
// FIXME: stand-in until the fixed assets screen is built: a bare screen with the section's title.
#pragma once
#include "ui/modern/home/not_there_yet.h"

namespace mui {

class Assets : public NotThereYet {};

}
