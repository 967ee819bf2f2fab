// "Fetch Details Using GSTIN/UIN": the portal's captcha picture, the GSTIN and
// the characters typed from the picture; the query runs behind a wait screen
// and, when it succeeds, the form leaves and hands the details to the form
// that opened it.
//
// Captcha loads run in the background without the application lock. Each
// load has its own portal session (its cookies tie the picture to the query)
// and a sequence number: only the newest load's completion shows its picture
// and becomes the session the query uses. Every background job holds a share
// of `alive` and looks at it before it touches the form.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "gst/portal.h"
#include "platform/canvas.h"
#include "ui/classic/framework/form_editor.h"

class App;

using GstinCallback = std::function<void(const GstinDetails&)>;

class GstinFetch : public FormEditor {
public:
    ~GstinFetch() override;

    std::string captcha_png;   // the picture as received; empty while there is none
    std::string captcha_note;  // "Loading captcha...", "" once shown, or the failure and " - F5 to try again"
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    GstinCallback on_fetched;
    std::string portal_root = std::string(gst_portal_root);
    std::shared_ptr<PortalSession> session;  // the newest shown captcha's session
    uint64_t captcha_serial = 0;             // the newest load's number
    std::optional<plat::Picture> picture;    // captcha_png decoded

    std::vector<KeyButton> side_buttons() const override;
    std::vector<KeyButton> key_bar() const override;
    void layout(std::vector<Cell>& cells) override;
    void paint_body(Painter& p, const Rect& r) override;
    void accept() override;
    bool extra_key(const Key& k) override;

    // Drops the picture and starts loading a new one.
    void load_captcha();
    // Checks the fields and starts the query; throws the message when a check fails.
    void fetch();
};

// Pushes the form over the caller's, starts the first captcha; on_fetched (may
// be empty) runs on the window's thread after a successful query.
void open_gstin_fetch(App& app, const std::string& gstin, GstinCallback on_fetched);
// The same against another portal root (a stand-in server on this machine).
GstinFetch* open_gstin_fetch_at(App& app, const std::string& gstin, GstinCallback on_fetched,
                                const std::string& portal_root);
