// The online-account client: its four connection texts and its two hooks, an
// online company record, the account's errors and the calls the company list
// makes. FIXME: stand-ins until the online-account client is built; they keep
// these names and fields.
#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/http_client.h"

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

struct Error : std::runtime_error {
    Error(const std::string& message, int http_status) : std::runtime_error(message), status(http_status) {}
    int status = 0;
};

// The account is never reachable yet: both raise Error.
void load_profile(Client& client);
std::vector<Company> my_companies(Client& client);

}
