// A stand-in for the GST portal's public search on 127.0.0.1, started by a
// test: the search page sets a session cookie, each captcha a cookie of its
// own and an 8 x 4 PNG picture, and the taxpayer query gets the answer the
// test set. Every request is recorded.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "tests/kit/loopback_http.h"

namespace kit {

// An 8 x 4 red PNG file.
std::string tiny_png();

class GstPortalStub {
public:
    GstPortalStub();

    // The service root, as PortalSession takes it.
    std::string root() const { return m_server.url("/services/"); }
    std::vector<SeenRequest> seen() const { return m_server.seen(); }
    // The requests whose target starts with the path under the root.
    std::vector<SeenRequest> seen(const std::string& path) const;

    // What the query answers (status and body).
    void answer(int status, const std::string& body);
    // What the captcha request answers (status and body).
    void captcha(int status, const std::string& body);
    // Milliseconds the captcha answer waits for each load in turn (then 0).
    void captcha_delays(std::vector<int> ms);

private:
    LoopbackAnswer reply(const SeenRequest& r);

    mutable std::mutex m_mutex;
    int m_status = 200;
    std::string m_body = "{}";
    int m_captcha_status = 200;
    std::string m_captcha;
    std::vector<int> m_delays;
    int m_captchas = 0;
    LoopbackHttp m_server;
};

// A taxpayer answer of the portal: Active, with a full address in Rajasthan.
std::string taxpayer_json(const std::string& gstin, const std::string& status = "Active");

}
