#include "core/profit.h"

#include <string>

#include "core/books.h"
#include "util/typed_values.h"

double profit_percent(Books& b, int64_t item)
{
    if (b.meta_get("profit_mode", "same") == "item") {
        const std::string own = b.meta_get("profit_i_" + std::to_string(item), "");
        if (!own.empty()) return leading_number(own);
    }
    return leading_number(b.meta_get("profit_margin", "10"));
}
