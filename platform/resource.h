// The files embedded in the program at build time (HSN/SAC list, pictures,
// icon), looked up by name.
#pragma once
#include <span>
#include <string_view>

namespace plat {

// The bytes of the named resource; empty when the program holds none by that name.
std::span<const unsigned char> resource(std::string_view name);

}
