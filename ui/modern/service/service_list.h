// The Modern service jobs list.
// FIXME: stand-in until the service jobs list is built: a bare screen with the section's title.
#pragma once
#include "ui/modern/home/not_there_yet.h"

namespace mui {

class ServiceList : public NotThereYet {};

}
