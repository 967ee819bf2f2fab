// FIXME: see config_form.h.
#include "ui/classic/config/config_form.h"

#include "ui/classic/framework/placeholder.h"

std::unique_ptr<Screen> make_config(App&, Screen& of)
{
    return make_placeholder("Configuration (F12): " + of.title(), "Not available in this version.", of.is_modern());
}
