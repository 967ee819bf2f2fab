// The online-account state that App holds at start-up: the client's four
// connection texts and its two hooks, an online company record and a pulled
// document. FIXME: stand-ins until the online-account client and document
// exchange are built; they keep these names and fields.
#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace cloud {

// What the transport hook hands back for one HTTP request.
struct HttpResult {
    int status = 0;
    std::string reply;
    std::string error;
};

struct Client {
    std::string base;       // server base address
    std::string api_key;
    std::string office_url;
    std::string office_key;
    // method, URL, headers, body -> status, reply, error
    std::function<HttpResult(const std::string& method, const std::string& url,
                             const std::vector<std::string>& headers, const std::string& body)>
        transport;
    // Seconds since 1970.
    std::function<int64_t()> clock;
};

struct Company {
    std::string id;
    int64_t number = 0;
    std::string name;
    std::string role;
    int64_t rev = 0;
    std::set<std::string> perms;
};

}

namespace docsync {

struct Doc {
    std::string kind;
    std::string uid;
    bool deleted = false;
    std::string data;
    int64_t rev = 0;
};

}
