// A document of the shared-company exchange as pulled from the server.
// FIXME: the least the shell holds until the document exchange is built.
#pragma once
#include <cstdint>
#include <string>

namespace docsync {

struct Doc {
    std::string kind;
    std::string uid;
    bool deleted = false;
    std::string data;
    int64_t rev = 0;
};

}
