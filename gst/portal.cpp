// The GST portal search client: requests, the cookie jar, and reading the
// taxpayer answer into GstinDetails.
#include "gst/portal.h"

#include <algorithm>
#include <stdexcept>

#include "gst/states.h"
#include "platform/clock.h"
#include "util/json.h"
#include "util/text.h"

namespace {

// Looks up a GSTIN through three requests on one session: the search page, a captcha picture, then
// a query with the typed characters. Each request sends the jar's cookies and stores those of the
// reply, so the captcha and its query must share a PortalSession. The captcha is checked as a PNG
// before it is handed over; the query's reply is parsed and checked for error codes and the GSTIN
// asked before it fills the details. Captcha failures come back as text, query failures as
// exceptions.
const char* const kUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Safari/537.36";

// A captcha is a small picture; anything far larger is not one.
constexpr int kCaptchaMaxSide = 1000;

// The colon or slash closing each prefix ends the host name, so a longer name that merely begins
// with localhost does not match.
bool loopback_http(std::string_view root)
{
    for (std::string_view host : {"http://127.0.0.1:", "http://127.0.0.1/", "http://localhost:", "http://localhost/"})
        if (root.substr(0, host.size()) == host) return true;
    return false;
}

std::string upper_ascii(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// Where several table names share the key, the alphabetically first wins, so the result does not
// depend on the table's order. With no key or no match, the first two characters of the GSTIN
// decide: 27 gives Maharashtra.
std::string state_label(std::string_view stcd, const std::string& gstin)
{
    std::string key = state_key(stcd);
    if (!key.empty()) {
        std::string best;
        for (const GstState& s : gst_state_table()) {
            std::string name(s.name);
            if (state_key(name) == key && (best.empty() || name < best)) best = name;
        }
        if (!best.empty()) return best;
    }
    return gstin_state_name(gstin);
}

// Joins the parts in the listed order and leaves out one whose text, ignoring case, is already in
// the address: bno 12, st MG Road and loc MG ROAD give "12, MG Road". The single adr text serves
// only when no part had anything.
std::string address_of(const Json& pradr)
{
    const Json& addr = pradr.get("addr");
    std::string out;
    for (const char* part : {"bno", "flno", "bnm", "st", "locality", "loc", "landMark"}) {
        std::string text = trim(addr.get(part).str());
        if (text.empty() || lower(out).find(lower(text)) != std::string::npos) continue;
        if (!out.empty()) out += ", ";
        out += text;
    }
    if (out.empty()) out = trim(pradr.get("adr").str());
    return out;
}

// For a reply whose body is not JSON, where the HTTP status is all there is to report. Being
// noreturn, it keeps the caller from going on with an empty value.
[[noreturn]] void answered_badly(int32_t status)
{
    throw std::runtime_error("GST portal answered with error " + std::to_string(status) +
                             " - it may be down for maintenance, try later");
}

}

// The checks read m_root because root has already been moved from. The closing slash is required
// since request and portal_headers append their paths directly to the root.
PortalSession::PortalSession(std::string root) : m_root(std::move(root))
{
    const bool https = m_root.rfind("https://", 0) == 0;
    if (!https && !loopback_http(m_root))
        throw std::invalid_argument("The GST portal is reached over https only");
    if (m_root.empty() || m_root.back() != '/') throw std::invalid_argument("The GST portal's address must end in /");
}

std::string PortalSession::origin() const
{
    size_t start = m_root.find("://");
    // For https the scheme's colon is at 5, so the search starts at 8, past the scheme's own two
    // slashes; a port stays in the result.
    size_t slash = m_root.find('/', start == std::string::npos ? 0 : start + 3);
    return m_root.substr(0, slash);
}

std::string PortalSession::host() const
{
    std::string o = origin();
    size_t start = o.find("://");
    std::string h = start == std::string::npos ? o : o.substr(start + 3);
    size_t colon = h.find(':');
    return colon == std::string::npos ? h : h.substr(0, colon);
}

std::string PortalSession::cookie_header() const
{
    // The mutex is not recursive: request calls this and keep_cookies without holding it, which
    // also leaves the jar free during the network wait.
    std::lock_guard<std::mutex> hold(m_mutex);
    std::string out;
    for (const auto& [name, value] : m_cookies) {
        if (!out.empty()) out += "; ";
        out += name + "=" + value;
    }
    return out;
}

void PortalSession::keep_cookies(const HttpHeaders& reply_headers)
{
    std::lock_guard<std::mutex> hold(m_mutex);
    for (const auto& [name, value] : reply_headers) {
        if (lower(name) != "set-cookie") continue;
        // Only the part before the first semicolon is stored, split at its first equals sign:
        // "A=b=c; Path=/" gives the name A and the value b=c.
        std::string pair = value.substr(0, value.find(';'));
        size_t eq = pair.find('=');
        if (eq == std::string::npos) continue;
        std::string n = trim(pair.substr(0, eq)), v = trim(pair.substr(eq + 1));
        if (n.empty() || n.find_first_of(" \t,;") != std::string::npos) continue;
        std::string attrs = lower(value);
        // An empty value or a zero age is how a server removes a cookie.
        if (v.empty() || attrs.find("max-age=0") != std::string::npos)
            m_cookies.erase(n);
        else if (m_cookies.size() < 50 || m_cookies.count(n))
            m_cookies[n] = v;
    }
}

HttpResult PortalSession::request(std::string_view method, std::string_view path, std::string_view accept,
                                  std::string_view body, int32_t receive_timeout_ms, size_t max_reply)
{
    HttpHeaders headers = portal_headers(*this, accept);
    if (method == "POST") headers.emplace_back("Content-Type", "application/json;charset=UTF-8");
    std::string cookies = cookie_header();
    if (!cookies.empty()) headers.emplace_back("Cookie", cookies);
    HttpResult r = http_request(method, m_root + std::string(path), headers, body, receive_timeout_ms, max_reply);
    keep_cookies(r.headers);
    return r;
}

HttpHeaders portal_headers(const PortalSession& session, std::string_view accept)
{
    return {{"User-Agent", kUserAgent},
            {"Accept", std::string(accept)},
            {"Referer", session.root() + "searchtp"},
            {"Origin", session.origin()}};
}

bool png_size(std::string_view bytes, int& width, int& height)
{
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    // 24 bytes reach to the end of the height: 8 of signature, 4 of chunk length, 4 of IHDR, then
    // the width at 16 and the height at 20, both big-endian. Bytes 00 00 01 2C read as 300.
    if (bytes.size() < 24 || bytes.substr(0, 8) != std::string_view(kSignature, 8) || bytes.substr(12, 4) != "IHDR")
        return false;
    auto be32 = [&bytes](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    uint32_t w = be32(16), h = be32(20);
    // Larger values would not fit an int. Zero passes here, so fetch_captcha tests for it itself.
    if (w > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;
    width = int(w);
    height = int(h);
    return true;
}

void fetch_captcha(PortalSession& session, std::string& picture, std::string& error)
{
    // The search page sets the cookies the captcha and the query are tied to;
    // its answer counts for nothing else.
    (void)session.request("GET", "searchtp", "text/html,*/*", {}, 20000, gst_answer_max_bytes * 8);
    uint32_t rnd = static_cast<uint32_t>(plat::tick_ms());
    HttpResult r = session.request("GET", "captcha?rnd=" + std::to_string(rnd), "image/png,image/*,*/*", {}, 20000,
                                   gst_captcha_max_bytes);
    if (r.error == "reply too large") {
        error = "GST portal sent a captcha picture too large to show";
        return;
    }
    if (!r.error.empty()) {
        error = "GST portal not reachable (" + r.error + ")";
        return;
    }
    // Seven bytes or fewer cannot even hold the 8-byte PNG signature.
    if (r.status != 200 || r.body.size() <= 7) {
        error = "GST portal is not answering (error " + std::to_string(r.status) + ") - it may be down for maintenance";
        return;
    }
    int w = 0, h = 0;
    if (!png_size(r.body, w, h) || w <= 0 || h <= 0 || w > kCaptchaMaxSide || h > kCaptchaMaxSide) {
        error = "GST portal sent a captcha that is not a picture this program shows";
        return;
    }
    picture = std::move(r.body);
}

void fetch_taxpayer(PortalSession& session, const std::string& gstin, const std::string& captcha, GstinDetails& out)
{
    Json q = Json::make_object();
    q.set("gstin", Json::make_string(gstin));
    q.set("captcha", Json::make_string(captcha));
    HttpResult r = session.request("POST", "api/search/taxpayerDetails", "application/json, text/plain, */*",
                                   json_dump(q), 30000, gst_answer_max_bytes);
    if (r.error == "reply too large") throw std::runtime_error("GST portal sent an answer too large to read");
    if (!r.error.empty()) throw std::runtime_error("GST portal not reachable (" + r.error + ")");

    Json v;
    // The status is not tested first, so an error reply with a JSON body still gets to the
    // errorCode messages below.
    try {
        v = json_read(r.body);  // one value and nothing after it
    } catch (const std::exception&) {
        answered_badly(r.status);
    }

    // Walks the members rather than reading errorCode by name, so its presence alone means
    // failure, even with an empty value.
    for (const auto& [key, value] : v.members) {
        if (key != "errorCode") continue;
        std::string code = value.str();
        std::string message = v.get("message").str();
        if (code == "SWEB_9000") throw std::runtime_error("The captcha does not match - type the new one");
        if (code == "SWEB_9035" || code == "FO8000" || code == "SWEB_9036")
            throw std::runtime_error("No taxpayer is registered with this GSTIN/UIN");
        throw std::runtime_error("GST portal: " + (message.empty() ? code : message));
    }
    if (v.get("lgnm").str().empty() && v.get("tradeNam").str().empty())
        throw std::runtime_error("GST portal sent no details for this GSTIN/UIN");

    // Built aside and moved to out at the end, so a throw on the way leaves the caller's details
    // untouched.
    GstinDetails d;
    d.gstin = v.get("gstin").str(gstin);
    // The form that asked fills itself from this answer: it must be about the GSTIN asked for.
    if (upper_ascii(trim(d.gstin)) != upper_ascii(trim(gstin)))
        throw std::runtime_error("GST portal answered about another GSTIN/UIN (" + d.gstin + ")");
    d.legal_name = trim(v.get("lgnm").str());
    d.trade_name = trim(v.get("tradeNam").str());
    d.status = v.get("sts").str();
    d.taxpayer_type = v.get("dty").str();
    d.constitution = v.get("ctb").str();
    d.registration_date = v.get("rgdt").str();
    const Json& pradr = v.get("pradr");
    const Json& addr = pradr.get("addr");
    d.address = address_of(pradr);
    d.district = trim(addr.get("dst").str());
    d.city = trim(addr.get("city").str());
    if (d.city.empty()) d.city = d.district;
    d.pin = trim(addr.get("pncd").str());
    d.state = state_label(addr.get("stcd").str(), d.gstin);
    out = std::move(d);
}
