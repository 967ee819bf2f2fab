// The GSTIN lookup form. Positions are unscaled units as on every form; the
// captcha box sits in the input column under the GSTIN, the captcha's cell
// moved below it.
#include "ui/classic/gst/gstin_fetch.h"

#include <cmath>
#include <stdexcept>

#include "app/app.h"
#include "app/painter.h"
#include "app/palette.h"
#include "platform/picture_file.h"
#include "util/text.h"

namespace {

// Besides being shown, this text marks a state: paint_body compares captcha_note with it to tell a
// load still running from one that failed.
constexpr const char* kLoading = "Loading captcha...";

// Lowers A to Z only and leaves every other byte as it is, whatever the locale.
std::string lower_ascii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// The picture of a PNG captcha; its size is read from the header before any
// pixel is decoded, and anything but PNG is not decoded at all.
std::optional<plat::Picture> decode_captcha(const std::string& bytes)
{
    int w = 0, h = 0;
    if (!png_size(bytes, w, h) || w <= 0 || h <= 0 || w > 1000 || h > 1000) return std::nullopt;
    return plat::decode_picture(bytes);
}

}

// The background callbacks hold their own share of the flag, so they can still read false from it
// after the form's memory is gone.
GstinFetch::~GstinFetch() { *alive = false; }

std::vector<KeyButton> GstinFetch::side_buttons() const { return {KeyButton{"F5", "New Captcha", VK_F5}}; }

std::vector<KeyButton> GstinFetch::key_bar() const
{
    return {KeyButton{"Esc", "Back", VK_ESCAPE}, KeyButton{"Ctrl+A", "Fetch", 'A', true}};
}

void GstinFetch::layout(std::vector<Cell>& out)
{
    FormEditor::layout(out);
    for (Cell& c : out)
        if (c.id == "captcha") c.y += 90;
}

void GstinFetch::paint_body(Painter& p, const Rect& r)
{
    FormEditor::paint_body(p, r);
    const int px = left_margin();
    const int py = r.top + top_offset();
    const int xi = px + label_width + 24;
    // The portal's picture is drawn for a white page; the notes without one sit on the set's own fill.
    const bool shown = picture && picture->w > 0 && picture->h > 0;
    p.fill(xi, py + 68, 240, 70, shown ? rgb(255, 255, 255) : Palette::soft);
    p.frame(xi, py + 68, 240, 70, Palette::border);
    if (shown) {
        // The smaller ratio fits the picture inside the box with a margin of 4 units and keeps its
        // proportions. A 200 by 50 picture gives min(1.16, 1.24) = 1.16, so it is drawn 232 by 58
        // and moved down 2 more units to sit centred in the height of 62.
        const double s = std::min(232.0 / picture->w, 62.0 / picture->h);
        const double w = picture->w * s, h = picture->h * s;
        const double y = py + 72 + (62 - h) / 2;
        // The canvas is called directly here, so the units are multiplied by the painter's scale
        // and rounded to whole pixels first.
        p.canvas.image(*picture, int(std::lround((xi + 4) * p.scale)), int(std::lround(y * p.scale)),
                       int(std::lround(w * p.scale)), int(std::lround(h * p.scale)));
    } else if (captcha_png.empty() && (captcha_note.empty() || captcha_note == kLoading)) {
        p.text(xi + 8, py + 68, 224, 70, kLoading, Palette::text_secondary, kFontSmall, 'c');
    } else if (captcha_png.empty()) {
        p.text(xi + 8, py + 76, 224, 18, "No captcha", Palette::error, kFontSmallBold, 'c');
        p.text(xi + 8, py + 98, 224, 18, "Check the internet, then F5", Palette::text_secondary, kFontSmall, 'c');
    }
    p.text(px + 24, py + 68, label_width - 8, 22, "Captcha", Palette::text_secondary, kFontBody, 'l');
}

void GstinFetch::accept()
{
    // A check that fails in fetch throws; the message lands on the form, which stays open with its
    // values.
    try {
        fetch();
    } catch (const std::exception& e) {
        error_text = e.what();
        if (app) app->repaint();
    }
}

bool GstinFetch::extra_key(const Key& k)
{
    if (k.vk == VK_F5 && k.ch == 0 && !k.ctrl && !k.alt) {
        load_captcha();
        if (app) app->repaint();
        return true;
    }
    return FormEditor::extra_key(k);
}

void GstinFetch::load_captcha()
{
    // The old session stays in place while the new load runs, but fetch refuses as long as
    // captcha_png is empty, so it can't be paired with characters from a dropped picture.
    captcha_png.clear();
    picture.reset();
    captcha_note = kLoading;
    values["captcha"].clear();
    if (focused_id == "captcha") focus("captcha");  // the edit text goes too

    // With two quick loads numbered 1 and 2, the callback of load 1 finds captcha_serial at 2 and
    // returns, whichever finishes first.
    const uint64_t serial = ++captcha_serial;
    // The worker writes only to these shared objects, never to the form, so it can finish even if
    // the form has closed meanwhile.
    auto fresh = std::make_shared<PortalSession>(portal_root);
    auto png = std::make_shared<std::string>();
    auto error = std::make_shared<std::string>();
    std::shared_ptr<bool> live = alive;
    App* a = app;
    a->run_bg([fresh, png, error] { fetch_captcha(*fresh, *png, *error); },
              [this, a, live, serial, fresh, png, error](const std::string& failure) {
                  // A load that a newer one has overtaken shows nothing: the
                  // portal answers only to the captcha it issued last.
                  if (!*live || serial != captcha_serial) return;
                  // A failure arrives either as the job's own message or in the string
                  // fetch_captcha filled; the job's message wins.
                  std::string err = !failure.empty() ? failure : *error;
                  if (err.empty()) {
                      captcha_png = *png;
                      picture = decode_captcha(captcha_png);
                      captcha_note.clear();
                      // Set together with the picture, so a query goes out in the session that the
                      // picture on screen came from.
                      session = fresh;
                  } else {
                      captcha_note = err + " - F5 to try again";
                      error_text = captcha_note;
                  }
                  a->repaint();
              },
              false);
}

void GstinFetch::fetch()
{
    const std::string gstin = trim(values["gstin"]);
    const std::string captcha = trim(values["captcha"]);
    if (gstin.size() != 15) throw std::runtime_error("GSTIN/UIN has 15 characters");
    if (captcha.empty()) {
        focus("captcha");
        throw std::runtime_error("Type the characters shown in the picture");
    }
    if (captcha_png.empty() || !session) throw std::runtime_error("No captcha yet - press F5");

    // The callbacks get copies of the session, the flag and on_fetched, because the form may be
    // gone by the time they run.
    auto details = std::make_shared<GstinDetails>();
    std::shared_ptr<PortalSession> s = session;
    std::shared_ptr<bool> live = alive;
    GstinCallback done_cb = on_fetched;
    App* a = app;
    a->busy(
        "Fetching details from the GST portal...", [s, gstin, captcha, details] { fetch_taxpayer(*s, gstin, captcha, *details); },
        [this, a, live, details, done_cb] {
            if (*live) {
                // Off the stack wherever it stands, destroyed before the next
                // key; the caller's form reloads after it has been filled.
                for (auto it = a->screens.begin(); it != a->screens.end(); ++it) {
                    if (it->get() != this) continue;
                    // Moving the pointer to the retired list keeps the form alive while this
                    // callback finishes. The erase invalidates the iterator, so the loop must end
                    // right after it.
                    a->retired.push_back(std::move(*it));
                    a->screens.erase(it);
                    break;
                }
            }
            if (done_cb) done_cb(*details);
            if (!a->screens.empty()) a->screens.back()->reload();
            std::string line = "Details fetched: " + (details->trade_name.empty() ? details->legal_name : details->trade_name);
            // The comparison ignores case, so "ACTIVE" adds nothing to the line, and an empty
            // status isn't reported as inactive.
            const bool inactive = !details->status.empty() && lower_ascii(details->status) != "active";
            if (inactive) line += "  -  GSTIN status: " + details->status;
            a->status(line, inactive);
            a->repaint();
        },
        [this, a, live](const std::string& message) {
            if (!*live) {
                a->status(message, true);
                return;
            }
            error_text = message;
            // A failed query also costs the captcha: this clears the typed characters and starts
            // another picture. The query's message stays in error_text unless that load fails too
            // and replaces it.
            load_captcha();
            relayout();
            focus("captcha");
            a->repaint();
        });
}

GstinFetch* open_gstin_fetch_at(App& app, const std::string& gstin, GstinCallback on_fetched,
                                const std::string& portal_root)
{
    auto form = std::make_unique<GstinFetch>();
    GstinFetch* f = form.get();
    f->portal_root = portal_root;
    f->title_text = "Fetch Details Using GSTIN/UIN";
    f->confirm_text.clear();
    f->popup = true;
    f->panel_width = 560;
    f->label_width = 200;
    f->extra_height = 100;
    f->values["gstin"] = gstin;
    f->values["captcha"] = "";
    f->add("gstin", "GSTIN/UIN", CELL_TEXT, 0).width = 220;
    f->add("captcha", "Enter the captcha", CELL_TEXT, 0).width = 220;
    std::string host = portal_root;
    try {
        // This session serves only to get the host name for the note; if the root can't be used,
        // the note shows it unchanged.
        host = PortalSession(portal_root).host();
    } catch (const std::exception&) {
    }
    f->notes = {"Details come from the GST portal (" + host + ") - an internet connection is needed.",
                "F5: new captcha.   Enter on the captcha (or Ctrl+A) fetches and fills the form."};
    f->show_notes = true;
    f->captcha_note = kLoading;
    f->on_fetched = std::move(on_fetched);
    // The app owns the form from here on, and f is only a borrowed pointer. The first load comes
    // after the push because load_captcha works through the form's app pointer, which isn't set in
    // this function.
    app.push(std::move(form));
    // With a GSTIN already filled in, typing can start at the captcha.
    if (!trim(gstin).empty()) {
        f->relayout();
        f->focus("captcha");
    }
    f->load_captcha();
    return f;
}

void open_gstin_fetch(App& app, const std::string& gstin, GstinCallback on_fetched)
{
    // A portal root set in the app takes precedence over the built-in one.
    const std::string root = app.gst_portal.empty() ? std::string(gst_portal_root) : app.gst_portal;
    open_gstin_fetch_at(app, gstin, std::move(on_fetched), root);
}
