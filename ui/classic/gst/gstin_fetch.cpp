// FIXME: see gstin_fetch.h.
#include "ui/classic/gst/gstin_fetch.h"

#include "app/app.h"

void open_gstin_fetch(App& app, const std::string&, std::function<void(const GstinDetails&)>)
{
    app.status("Fetching details from the GST portal is not available in this version", true);
}
