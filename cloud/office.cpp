// The office actions and the records their replies fill.
#include "cloud/office.h"

namespace cloud {

namespace {

// Each office action becomes a JSON request sent through office_request, and the reply's members
// are copied into plain records. The callers go through office_action, which adds the action name
// and parses the answer, except put_docs, which writes its own body text. List replies are read
// through elements, so a reply that is not an array gives an empty list. Only pull repeats its
// request, carrying the highest revision seen from one page to the next.
Json none() { return Json::make_object(); }

Json params_of(std::initializer_list<std::pair<const char*, std::string>> members)
{
    Json p = Json::make_object();
    for (const auto& [k, v] : members) p.set(k, Json::make_string(v));
    return p;
}

// The elements of an array reply (none for anything else); v must outlive them.
const std::vector<Json>& elements(const Json& v)
{
    // Static, so that a reference to it stays valid after the return.
    static const std::vector<Json> empty;
    return v.kind == Json::Kind::Array ? v.items : empty;
}

// create_company grants these without asking the server, while my_companies reads the list from
// the reply. A permission added on the server must be added here too, or a newly created company
// lacks it until the companies are fetched again.
const char* const kAllPerms[] = {"view_reports",  "enter_vouchers", "alter_vouchers", "delete_vouchers",
                                 "manage_masters", "import_data",   "restore_data",   "backup_data",
                                 "manage_users",  "alter_company"};

}

Json office_action(Client& client, const std::string& action, const Json& params)
{
    Json body = Json::make_object();
    body.set("action", Json::make_string(action));
    // Members are appended without looking for an existing key, so params must not hold an
    // "action" of its own: the body would carry it twice.
    for (const auto& [k, v] : params.members) body.members.emplace_back(k, v);
    const HttpReply r = office_request(client, json_dump(body));
    if (r.body.empty()) return Json();
    return parse_reply(r.body);
}

void load_profile(Client& client)
{
    // Fetched before the first assignment, so a request that throws leaves these four fields as
    // they were.
    const Json me = office_action(client, "me", none());
    client.user_id = json_text(me.get("user_id"));
    client.email = json_text(me.get("email"));
    client.full_name = json_text(me.get("full_name"));
    client.is_admin = json_flag(me.get("is_admin"));
}

std::vector<Company> my_companies(Client& client)
{
    std::vector<Company> out;
    // Kept in a named local because elements returns a reference into it, which the loop goes on
    // reading.
    const Json reply = office_action(client, "my_companies", none());
    for (const Json& o : elements(reply)) {
        Company c;
        c.id = json_text(o.get("id"));
        c.number = json_int(o.get("number"));
        c.name = json_text(o.get("name"));
        c.role = json_text(o.get("role"));
        c.last_rev = json_int(o.get("last_rev"));
        c.info = o.get("info");
        for (const Json& p : elements(o.get("perms"))) c.perms.insert(json_text(p));
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<Staff> office_staff(Client& client)
{
    std::vector<Staff> out;
    const Json reply = office_action(client, "office_staff", none());
    for (const Json& o : elements(reply))
        out.push_back(
            {json_text(o.get("id")), json_text(o.get("email")), json_text(o.get("full_name")), json_text(o.get("role"))});
    return out;
}

std::vector<Member> company_users(Client& client, const std::string& company_id)
{
    std::vector<Member> out;
    const Json reply = office_action(client, "company_users", params_of({{"p_company", company_id}}));
    for (const Json& o : elements(reply))
        out.push_back({json_text(o.get("user_id")), json_text(o.get("email")), json_text(o.get("full_name")),
                       json_text(o.get("role"))});
    return out;
}

void add_member(Client& client, const std::string& company_id, const std::string& email, const std::string& role_key)
{
    // The reply is dropped, so a caller showing the members has to call company_users again.
    office_action(client, "add_member",
                  params_of({{"p_company", company_id}, {"p_email", email}, {"p_role", role_key}}));
}

void remove_member(Client& client, const std::string& company_id, const std::string& user_id)
{
    office_action(client, "remove_member", params_of({{"p_company", company_id}, {"p_user", user_id}}));
}

Company create_company(Client& client, const std::string& name, const Json& details)
{
    Json p = Json::make_object();
    p.set("p_name", Json::make_string(name));
    // Details that are not an object, null included, go as {} so that p_info is always an object.
    p.set("p_info", details.kind == Json::Kind::Object ? details : Json::make_object());
    const Json r = office_action(client, "create_company", p);
    Company c;
    c.id = json_text(r.get("id"));
    c.number = json_int(r.get("number"));
    c.name = json_text(r.get("name"));
    // Role, revision and permissions are set here, not read from the reply; last_rev 0 means
    // nothing has been pulled yet.
    c.role = "owner";
    c.last_rev = 0;
    for (const char* perm : kAllPerms) c.perms.insert(perm);
    return c;
}

int64_t put_docs(Client& client, const std::string& company_id, const std::vector<docsync::Doc>& docs,
                 const std::string& mode)
{
    std::string body = "{\"action\":\"put_docs\",\"p_company\":";
    json_quote(body, company_id);
    body += ",\"p_mode\":";
    json_quote(body, mode);
    body += ",\"p_docs\":[";
    for (size_t i = 0; i < docs.size(); ++i) {
        const docsync::Doc& d = docs[i];
        if (i) body += ',';
        body += "{\"kind\":";
        json_quote(body, d.kind);
        body += ",\"uid\":";
        json_quote(body, d.uid);
        body += d.deleted ? ",\"deleted\":true,\"data\":" : ",\"deleted\":false,\"data\":";
        // A Doc whose data was never filled holds null; it is sent as {}, the same form a deletion
        // has.
        if (d.data.kind == Json::Kind::Null)
            body += "{}";
        else
            json_dump(body, d.data);
        body += '}';
    }
    body += "]}";
    const HttpReply r = office_request(client, body);
    // A result of 0 can therefore also mean that the reply was empty.
    if (r.body.empty()) return 0;
    return json_int(parse_reply(r.body));
}

std::vector<docsync::Doc> pull(Client& client, const std::string& company_id, int64_t since, int64_t& highest_rev,
                               const std::function<void(size_t)>& progress)
{
    constexpr size_t kPage = 1000;
    std::vector<docsync::Doc> out;
    // The caller's variable moves as pages are read. If a later page throws, it has already
    // advanced although the documents are lost, so it must not be stored after an exception.
    highest_rev = since;
    for (;;) {
        const int64_t asked = highest_rev;
        Json p = Json::make_object();
        p.set("p_company", Json::make_string(company_id));
        p.set("since", Json::make_number(std::to_string(asked)));
        p.set("limit", Json::make_number(std::to_string(kPage)));
        Json reply = office_action(client, "pull", p);
        // Anything but an array counts as an empty page, which ends the loop with what came
        // before.
        if (reply.kind != Json::Kind::Array) reply.items.clear();
        for (Json& o : reply.items) {
            docsync::Doc d;
            d.kind = json_text(o.get("kind"));
            d.uid = json_text(o.get("uid"));
            d.deleted = json_flag(o.get("deleted"));
            d.rev = json_int(o.get("rev"));
            // The page goes when the loop ends: its data moves rather than copies.
            for (auto& [key, value] : o.members)
                if (key == "data") {
                    d.data = std::move(value);
                    break;
                }
            // The maximum is kept, so the order of documents within a page does not matter.
            if (d.rev > highest_rev) highest_rev = d.rev;
            out.push_back(std::move(d));
        }
        if (progress) progress(out.size());
        // A short page is the last one. With full pages from the server, 2500 changes take three
        // requests (1000, 1000, 500), and 2000 also take three, the last one empty.
        if (reply.items.size() < kPage) return out;
        // Asking again from the same place would bring the same page for ever.
        if (highest_rev <= asked)
            throw Error("The server sent a full page of changes without moving on; try again later", 0);
    }
}

}
