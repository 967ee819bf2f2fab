// A document of the shared-company exchange as pulled from the server.
// FIXME: the least the shell holds until the document exchange is built.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "util/json.h"

class Db;

namespace docsync {

struct Doc {
    std::string kind;
    std::string uid;
    bool deleted = false;
    Json data;
    int64_t rev = 0;
};

struct ApplyResult {
    int32_t applied = 0;
    int32_t deleted = 0;
    std::vector<std::string> problems;
};

// FIXME: stand-in until applying pulled documents is built: applies nothing and
// names every document as a problem.
ApplyResult apply_docs(Db& db, const std::vector<Doc>& docs);

}
