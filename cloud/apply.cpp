// FIXME: stand-in until applying pulled documents is built (see cloud/sync.h).
#include "cloud/sync.h"

namespace docsync {

ApplyResult apply_docs(Db&, const std::vector<Doc>& docs)
{
    ApplyResult r;
    for (const Doc& d : docs) r.problems.push_back(d.kind + " " + d.uid + ": not applied in this version");
    return r;
}

}
