/*
 * Serves a small imitation of the portal's search from a loopback server, with answers that a test
 * can change while it runs. The server's thread calls reply for each request, while the test calls
 * the setters from its own thread; both sides take m_mutex. A setter therefore affects the
 * requests handled after it, not an answer already given. Requests are recorded by the server
 * itself, and seen only filters that record.
 */
#include "tests/kit/gst_portal_stub.h"

namespace kit {

std::string tiny_png()
{
    static const unsigned char bytes[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
        0x08, 0x00, 0x00, 0x00, 0x04, 0x08, 0x02, 0x00, 0x00, 0x00, 0x3c, 0xaf, 0xe9, 0xa7, 0x00, 0x00, 0x00, 0x11, 0x49,
        0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x38, 0x21, 0x27, 0x87, 0x15, 0x31, 0x50, 0x4f, 0x02, 0x00, 0x6e, 0xfe, 0x20,
        0x81, 0x40, 0x47, 0x2a, 0x01, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    // The length is passed because the data contains zero bytes, at which a string made from the
    // pointer alone would end.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// m_server is the last member, so the answers and the mutex exist before its thread can call
// reply, and the thread is joined before they are destroyed. It must stay last.
GstPortalStub::GstPortalStub()
    : m_captcha(tiny_png()), m_server([this](const SeenRequest& r) { return reply(r); }, 60000)
{
}

std::vector<SeenRequest> GstPortalStub::seen(const std::string& path) const
{
    std::vector<SeenRequest> out;
    // The server hands out a copy of its record, so moving requests out of it leaves the record
    // whole for the next call.
    for (SeenRequest& r : m_server.seen())
        if (r.target.rfind("/services/" + path, 0) == 0) out.push_back(std::move(r));
    return out;
}

void GstPortalStub::answer(int status, const std::string& body)
{
    std::lock_guard<std::mutex> hold(m_mutex);
    m_status = status;
    m_body = body;
}

void GstPortalStub::captcha(int status, const std::string& body)
{
    std::lock_guard<std::mutex> hold(m_mutex);
    m_captcha_status = status;
    m_captcha = body;
}

void GstPortalStub::captcha_delays(std::vector<int> ms)
{
    std::lock_guard<std::mutex> hold(m_mutex);
    m_delays = std::move(ms);
}

LoopbackAnswer GstPortalStub::reply(const SeenRequest& r)
{
    std::lock_guard<std::mutex> hold(m_mutex);
    if (r.target == "/services/searchtp")
        return {http_response(200, "<html>search</html>", "Set-Cookie: sid=S1; Path=/; HttpOnly\r\n")};
    if (r.target.rfind("/services/captcha?rnd=", 0) == 0) {
        int n = ++m_captchas;
        LoopbackAnswer a{http_response(m_captcha_status, m_captcha,
                                       "Content-Type: image/png\r\nSet-Cookie: cap=C" + std::to_string(n) + "; Path=/\r\n")};
        // Captchas are numbered from 1 since the stub was made, and setting new delays does not
        // restart the count. With delays {300, 50} the first load waits 300 ms, the second 50 and
        // the third none.
        if (size_t(n) <= m_delays.size()) a.stall_ms = m_delays[size_t(n) - 1];
        return a;
    }
    if (r.target == "/services/api/search/taxpayerDetails" && r.method == "POST")
        return {http_response(m_status, m_body, "Content-Type: application/json\r\n")};
    return {http_response(404, "not here")};
}

// The arguments go into the JSON as they are, without escaping, so they must hold no quotes or
// backslashes. The spaces around the legal name and the empty address parts are there for the
// reader of the answer to handle.
std::string taxpayer_json(const std::string& gstin, const std::string& status)
{
    return "{\"gstin\":\"" + gstin + "\",\"lgnm\":\" Ramesh Kumar \",\"tradeNam\":\"Kumar Fans\",\"sts\":\"" + status +
           "\",\"dty\":\"Regular\",\"ctb\":\"Proprietorship\",\"rgdt\":\"01/07/2017\",\"pradr\":{\"addr\":{\"bno\":\"12\","
           "\"flno\":\"\",\"bnm\":\"Shree Tower\",\"st\":\"MG Road\",\"locality\":\"Tower\",\"loc\":\"mg road\","
           "\"landMark\":\"Near Park\",\"city\":\"\",\"dst\":\"Jaipur\",\"stcd\":\"Rajasthan\",\"pncd\":\"302001\"}}}";
}

}
