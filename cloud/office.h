// The office actions the sync cycle calls: uploading changed documents and pulling the
// documents of the other copies.
// FIXME: stand-in until the office actions are built; the real file keeps these names.
#pragma once
#include "cloud/client.h"
#include "cloud/sync.h"
#include "util/json.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cloud {

// Calls one named action of the office endpoint; null for an empty reply body.
Json office_action(Client& client, std::string_view action, const Json& params);

// Uploads documents ("edit" or "import" mode); the reply read as an integer.
int64_t put_docs(Client& client, const std::string& company, const std::vector<docsync::Doc>& docs,
                 const std::string& mode);

// The documents changed since a revision, by pages of 1000; top_rev gets the highest seen.
std::vector<docsync::Doc> pull(Client& client, const std::string& company, int64_t since, int64_t& top_rev,
                               const std::function<void(size_t)>& progress = {});

}
