// The office actions: one endpoint taking named actions as JSON bodies, and the
// records their answers fill. Every call goes through office_request.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cloud/client.h"
#include "cloud/sync.h"

namespace cloud {

struct Member {
    std::string user_id;
    std::string email;
    std::string full_name;
    std::string role;  // "admin", "accountant", "data_entry" or "viewer"
};

struct Staff {
    std::string id;
    std::string email;
    std::string full_name;
    std::string role;  // "admin" marks an administrator of the whole office
};

// The body {"action":name, ...params} sent with office_request; null for an empty reply.
Json office_action(Client& client, const std::string& action, const Json& params);

// (load_profile and my_companies are declared in cloud/client.h.)
std::vector<Staff> office_staff(Client& client);
std::vector<Member> company_users(Client& client, const std::string& company_id);
void add_member(Client& client, const std::string& company_id, const std::string& email, const std::string& role_key);
void remove_member(Client& client, const std::string& company_id, const std::string& user_id);
Company create_company(Client& client, const std::string& name, const Json& details);
// Sends the documents of one batch; mode "edit" or "import". The reply read as an integer.
int64_t put_docs(Client& client, const std::string& company_id, const std::vector<docsync::Doc>& docs,
                 const std::string& mode);
// Every document after `since`, in pages of 1000; highest_rev gets the highest
// revision seen (since when none came). A full page that does not raise the
// revision fails rather than asking again for ever.
std::vector<docsync::Doc> pull(Client& client, const std::string& company_id, int64_t since, int64_t& highest_rev,
                               const std::function<void(size_t)>& progress = nullptr);

}
