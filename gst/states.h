// The GST state tables, kept with the utilities so the books' own place-of-supply rule
// reads them too.
#pragma once
#include "util/gst_states.h"
