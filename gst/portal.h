// The GST portal's public taxpayer search: a captcha picture, then the
// registered details of a GSTIN with the characters typed from it. The three
// requests of one lookup (search page, captcha, query) go through one
// PortalSession, whose cookie jar carries the cookies the portal sets from one
// request to the next. Both operations block and run on worker threads.
//
// The service is reached over https only; a loopback http address is taken
// too, for a stand-in server on this machine. Answers are capped (a captcha
// at 1 MiB, a JSON answer at 256 KiB), a captcha must be a PNG picture of a
// sensible size, and an answer about another GSTIN than the one asked for is
// refused.
#pragma once
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/http_client.h"

// The service root of the portal's public search.
inline constexpr std::string_view gst_portal_root = "https://services.gst.gov.in/services/";

inline constexpr size_t gst_captcha_max_bytes = size_t(1) << 20;
inline constexpr size_t gst_answer_max_bytes = size_t(256) << 10;

// A taxpayer's details as the portal gave them.
struct GstinDetails {
    std::string gstin, legal_name, trade_name, status, taxpayer_type, constitution, registration_date, address, city,
        district, state, pin;
};

class PortalSession {
public:
    // Raises std::invalid_argument for a root that is not https (loopback aside)
    // or does not end in "/".
    explicit PortalSession(std::string root = std::string(gst_portal_root));

    const std::string& root() const { return m_root; }
    // Scheme and host (and port) of the root, without a path.
    std::string origin() const;
    // The host name alone.
    std::string host() const;

    // One request to root + path with the portal's headers and the jar's
    // cookies; the cookies of the answer go into the jar.
    HttpResult request(std::string_view method, std::string_view path, std::string_view accept, std::string_view body,
                       int32_t receive_timeout_ms, size_t max_reply);

    // The jar as sent: "name=value; name=value" ("" when empty).
    std::string cookie_header() const;

private:
    void keep_cookies(const HttpHeaders& reply_headers);

    std::string m_root;
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_cookies;
};

// User-Agent, Accept, Referer and Origin, in that order.
HttpHeaders portal_headers(const PortalSession& session, std::string_view accept);

// Opens the search page, then loads a captcha picture. Success fills picture
// (a PNG file's bytes) and leaves error empty; a failure fills error only.
// Never throws.
void fetch_captcha(PortalSession& session, std::string& picture, std::string& error);

// Queries the details of a trimmed GSTIN with the typed captcha; out is filled
// only on success. Failures are thrown as std::runtime_error with the text to show.
void fetch_taxpayer(PortalSession& session, const std::string& gstin, const std::string& captcha, GstinDetails& out);

// The width and height of a PNG file from its header; false when the bytes
// are not a PNG file.
bool png_size(std::string_view bytes, int& width, int& height);
