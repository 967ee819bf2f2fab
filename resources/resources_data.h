// The table of embedded resources, generated at build time by embed.cpp.
#pragma once
#include <cstddef>

struct EmbeddedResource {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};

// Ends with an entry whose name is null.
extern const EmbeddedResource tamso_resource_table[];
