// FIXME: stand-in lookup of the print settings (see print/print_settings.h).
#include "print/print_settings.h"

#include "core/books.h"

std::string print_setting(Books& books, const std::string& key)
{
    std::string v = books.meta_get("prt." + key, "");
    if (!v.empty())
        return v;
    if (key == "paper")
        return "A4";
    if (key == "rpt_orient")
        return "Portrait";
    return "";
}
