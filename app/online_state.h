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

#include "app/http.h"

namespace cloud {

struct Client {
    std::string base;       // server base address
    std::string api_key;
    std::string office_url;
    std::string office_key;
    // method, URL, headers, body -> status, reply, error
    std::function<HttpResult(std::string_view method, std::string_view url, const HttpHeaders& headers,
                             std::string_view body)>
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
