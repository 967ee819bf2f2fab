// FIXME: stand-in for the office actions: the least the sync cycle needs, sent straight
// through the client's transport. The office actions replace this file.
#include "cloud/office.h"

#include <charconv>

namespace cloud {

namespace {

std::string send(Client& client, const std::string& body)
{
    HttpHeaders headers = {{"Content-Type", "application/json"}};
    if (!client.office_key.empty()) headers.push_back({"apikey", client.office_key});
    if (!client.transport) throw Error("No online account is set up for this program (OnlineServer= in TamsoERPModern.ini)", 0);
    HttpResult r = client.transport("POST", client.office_url, headers, body);
    if (r.status == 0) throw Error("No internet connection to the server (" + r.error + ")", 0);
    if (r.status < 200 || r.status > 299) {
        std::string message = r.body;
        try {
            Json j = json_read(r.body);
            if (j.get("message").kind == Json::Kind::String) message = j.get("message").text;
        } catch (...) {
        }
        throw Error(message, r.status);
    }
    return r.body;
}

bool flag(const Json& v)
{
    if (v.kind == Json::Kind::Bool) return v.b;
    if (v.kind == Json::Kind::Number) {
        double d = 0;
        std::from_chars(v.text.data(), v.text.data() + v.text.size(), d);
        return d >= 1 || d <= -1;
    }
    return v.kind == Json::Kind::String && !v.text.empty();
}

int64_t integer(const Json& v)
{
    int64_t n = 0;
    std::from_chars(v.text.data(), v.text.data() + v.text.size(), n);
    return n;
}

}

Json office_action(Client& client, std::string_view action, const Json& params)
{
    Json body = Json::make_object();
    body.set("action", Json::make_string(std::string(action)));
    for (const auto& m : params.members) body.members.push_back(m);
    const std::string reply = send(client, json_dump(body));
    return reply.empty() ? Json{} : json_read(reply);
}

int64_t put_docs(Client& client, const std::string& company, const std::vector<docsync::Doc>& docs,
                 const std::string& mode)
{
    std::string b = "{\"action\":\"put_docs\",\"p_company\":";
    json_quote(b, company);
    b += ",\"p_mode\":";
    json_quote(b, mode);
    b += ",\"p_docs\":[";
    for (size_t i = 0; i < docs.size(); ++i) {
        const docsync::Doc& d = docs[i];
        if (i) b += ',';
        b += "{\"kind\":";
        json_quote(b, d.kind);
        b += ",\"uid\":";
        json_quote(b, d.uid);
        b += d.deleted ? ",\"deleted\":true,\"data\":" : ",\"deleted\":false,\"data\":";
        if (d.data.kind == Json::Kind::Null) b += "{}";
        else json_dump(b, d.data);
        b += '}';
    }
    b += "]}";
    const std::string reply = send(client, b);
    return reply.empty() ? 0 : integer(json_read(reply));
}

std::vector<docsync::Doc> pull(Client& client, const std::string& company, int64_t since, int64_t& top_rev,
                               const std::function<void(size_t)>& progress)
{
    std::vector<docsync::Doc> out;
    top_rev = since;
    for (;;) {
        Json p = Json::make_object();
        p.set("p_company", Json::make_string(company));
        p.set("since", Json::make_number(std::to_string(top_rev)));
        p.set("limit", Json::make_number("1000"));
        const int64_t before = top_rev;
        Json reply = office_action(client, "pull", p);
        for (Json& e : reply.items) {
            docsync::Doc d;
            d.kind = e.get("kind").str();
            d.uid = e.get("uid").str();
            d.deleted = flag(e.get("deleted"));
            d.rev = integer(e.get("rev"));
            d.data = e.get("data");
            if (d.rev > top_rev) top_rev = d.rev;
            out.push_back(std::move(d));
        }
        if (progress) progress(out.size());
        if (reply.items.size() < 1000) break;
        if (top_rev <= before) throw Error("The server sent a full page of changes without a newer revision", 0);
    }
    return out;
}

}
