// FIXME: the online account is not reachable from this build yet.
#include "cloud/client.h"

namespace cloud {

void load_profile(Client&) { throw Error("The online account is not available yet", 0); }

std::vector<Company> my_companies(Client&) { throw Error("The online account is not available yet", 0); }

}
