// Looks resources up in the table generated at build time.
#include "platform/resource.h"

#include "resources/resources_data.h"

namespace plat {

std::span<const unsigned char> resource(std::string_view name)
{
    for (const EmbeddedResource* r = tamso_resource_table; r->name; ++r) {
        if (name == r->name)
            return {r->data, r->size};
    }
    return {};
}

}
