// FIXME: see multi_master.h.
#include "ui/classic/masters/multi_master.h"

#include "app/app.h"

void make_multi_master(App& app, const std::string&, bool)
{
    app.status("Entering many masters at once is not available in this version", true);
}
