// The GSTIN lookup form against a stand-in portal on 127.0.0.1: the captcha
// loading in the background, the checks made before anything is sent, a
// wrong captcha, a successful query filling the caller's form, leaving while
// a captcha loads, and the newest of two captcha loads winning.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/jobs.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "tests/kit/gst_portal_stub.h"
#include "tests/ui/classic/menus_host.h"
#include "ui/classic/gst/gstin_fetch.h"

namespace {

const std::string kGstin = "08AABCK1234F1Z5";

// The stub is a member and so outlives the destructor's body, where the remaining jobs are waited
// for; it can still answer them.
struct FetchHost : test::MenusHost {
    kit::GstPortalStub stub;

    FetchHost()
    {
        // Finished jobs deliver through a window's event queue, so one is needed even though
        // nothing is shown.
        app.window = plat::Window::offscreen(1366, 768, 1.0);
        plat::set_tick_source(nullptr);  // real time: the jobs' posts are waited for
    }
    ~FetchHost()
    {
        // Jobs must end before the application goes away; settle then runs what they posted last.
        pump([this] { return app.jobs_running() == 0; });
        settle();
    }

    // Runs what the finished jobs posted.
    void settle(int ms = 100)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // The condition turns true when the time is up, so events are handled for that long. More
        // than 5 s would be cut short by pump's own limit.
        pump([end] { return std::chrono::steady_clock::now() > end; });
    }

    // Runs the window's posted tasks and timers until `until` holds (5 s at most).
    bool pump(const std::function<bool()>& until)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The condition is tested before an event is taken, so one that already holds returns true
        // at once.
        while (!until()) {
            if (std::chrono::steady_clock::now() > end) return false;
            plat::Event e = app.window->poll_event();
            if (e.kind == plat::Event::Kind::Wake && e.data) {
                // The event carries a task that the receiver owns; the unique_ptr frees it even if
                // run throws.
                std::unique_ptr<PostedTask> task(static_cast<PostedTask*>(e.data));
                task->run(app);
            } else if (e.kind == plat::Event::Kind::Timer) {
                app.timer(e.timer);
            } else if (e.kind == plat::Event::Kind::None) {
                // A short rest while the queue is empty, so that waiting does not keep a processor
                // busy.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return true;
    }

    GstinFetch* open(const std::string& gstin, GstinCallback cb = {})
    {
        GstinFetch* f = open_gstin_fetch_at(app, gstin, std::move(cb), stub.root());
        // Ends on a picture or on a changed note, so a failed load stops the wait too. EXPECT is
        // used because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(pump([f] { return !f->captcha_png.empty() || f->captcha_note != "Loading captcha..."; }));
        return f;
    }

    void type(const std::string& text)
    {
        for (char c : text) key(test::ch(char16_t(c)));
    }
};

TEST(GstinFetch, OpensAndLoadsTheCaptcha)
{
    FetchHost h;
    // Not through open(), which would wait until the loading state checked below was over.
    GstinFetch* f = open_gstin_fetch_at(h.app, "", {}, h.stub.root());
    EXPECT_EQ(h.top_as<GstinFetch>(), f);
    EXPECT_EQ(f->title(), "Fetch Details Using GSTIN/UIN");
    h.paint(*f);  // the box says the captcha is loading
    EXPECT_EQ(f->focused_id, "gstin");
    // Certain however fast the stub answers, because the result is applied in pump and that has
    // not run yet.
    EXPECT_EQ(f->captcha_note, "Loading captcha...");
    ASSERT_TRUE(h.pump([f] { return !f->captcha_png.empty(); }));
    EXPECT_EQ(f->captcha_note, "");
    ASSERT_TRUE(f->picture);
    EXPECT_EQ(f->picture->w, 8);
    EXPECT_EQ(f->notes[0], "Details come from the GST portal (127.0.0.1) - an internet connection is needed.");
    ASSERT_EQ(f->side_buttons().size(), 1u);
    EXPECT_EQ(f->side_buttons()[0].caption, "New Captcha");
    h.paint(*f);  // the picture box with the picture

    GstinFetch* g = h.open(kGstin);
    // With the GSTIN given, the captcha is what remains to be typed, so the focus starts there.
    EXPECT_EQ(g->focused_id, "captcha");
}

TEST(GstinFetch, ChecksBeforeAnythingIsSent)
{
    FetchHost h;
    GstinFetch* f = h.open("");
    h.type("08aabck1234f1z");  // 14 characters, upper-cased as typed
    h.key(test::vk(VK_TAB));
    EXPECT_EQ(f->values["gstin"], "08AABCK1234F1Z");
    h.type("abc");
    h.key(test::vk('A', true));
    EXPECT_EQ(f->error_text, "GSTIN/UIN has 15 characters");
    // Captcha requests are expected; what must be missing is a query under "api/", which shows
    // that the length was checked first.
    EXPECT_TRUE(h.stub.seen("api/").empty());
    EXPECT_EQ(h.top_as<GstinFetch>(), f);

    f->values["gstin"] = kGstin;
    f->values["captcha"] = "";
    f->resume();
    h.key(test::vk('A', true));
    EXPECT_EQ(f->error_text, "Type the characters shown in the picture");
    EXPECT_EQ(f->focused_id, "captcha");

    h.stub.captcha(503, "down");
    h.key(test::vk(VK_F5));
    // F5 has to set the loading note before it returns, or this wait would end at once on the old
    // note.
    ASSERT_TRUE(h.pump([f] { return f->captcha_note != "Loading captcha..."; }));
    EXPECT_EQ(f->captcha_note,
              "GST portal is not answering (error 503) - it may be down for maintenance - F5 to try again");
    EXPECT_EQ(f->error_text, f->captcha_note);
    h.paint(*f);  // "No captcha"
    h.type("xyz");
    h.key(test::vk('A', true));
    // The first picture no longer counts after the failed reload, so typed characters alone are
    // not enough to send.
    EXPECT_EQ(f->error_text, "No captcha yet - press F5");
    EXPECT_TRUE(h.stub.seen("api/").empty());
}

TEST(GstinFetch, WrongCaptchaLoadsANewOne)
{
    FetchHost h;
    // The portal reports the wrong captcha in the body of a 200 answer, so the HTTP status alone
    // does not show success.
    h.stub.answer(200, "{\"errorCode\":\"SWEB_9000\"}");
    GstinFetch* f = h.open(kGstin);
    h.type("abc12");
    h.key(test::vk(VK_RETURN));  // Enter on the last field fetches
    // Waits for the error, the picture and the second captcha request together, since the error
    // text alone would not show that the new load had finished.
    ASSERT_TRUE(h.pump([&] { return !f->error_text.empty() && !f->captcha_png.empty() && h.stub.seen("captcha").size() == 2; }));
    EXPECT_EQ(f->error_text, "The captcha does not match - type the new one");
    EXPECT_EQ(f->values["captcha"], "");
    EXPECT_EQ(f->focused_id, "captcha");
    EXPECT_EQ(h.top_as<GstinFetch>(), f);
    // One query in total: the form waits for the new captcha and does not send again by itself.
    ASSERT_EQ(h.stub.seen("api/").size(), 1u);
    // The query carries the cookies of the session whose captcha was answered.
    EXPECT_EQ(h.stub.seen("api/")[0].header("Cookie"), "cap=C1; sid=S1");
}

TEST(GstinFetch, CancelledRegistrationFillsTheCaller)
{
    // Both statuses fill the caller alike; what differs is the status line.
    for (const char* status : {"Cancelled", "ACTIVE"}) {
        SCOPED_TRACE(status);
        FetchHost h;
        h.stub.answer(200, kit::taxpayer_json(kGstin, status));
        auto caller = std::make_unique<FormEditor>();
        FormEditor* c = caller.get();
        c->title_text = "Ledger Creation";
        c->add("name", "Name", CELL_TEXT, 0);
        h.app.push(std::move(caller));
        // The callback writes to the caller through a plain pointer, so that form has to stay on
        // the stack beneath the lookup until it has run.
        GstinFetch* f = h.open(kGstin, [c](const GstinDetails& d) {
            c->values["name"] = d.trade_name;
            c->values["state"] = d.state;
        });
        (void)f;
        h.type("abc12");
        h.key(test::vk('A', true));
        // The caller being on top again means that the lookup succeeded and closed itself.
        ASSERT_TRUE(h.pump([&] { return h.app.top() == c; }));
        EXPECT_EQ(c->values["name"], "Kumar Fans");
        EXPECT_EQ(c->values["state"], "Rajasthan");
        if (std::string(status) == "Cancelled") {
            EXPECT_EQ(h.app.status_line.text, "Details fetched: Kumar Fans  -  GSTIN status: Cancelled");
            EXPECT_TRUE(h.app.status_line.error);
        } else {
            EXPECT_EQ(h.app.status_line.text, "Details fetched: Kumar Fans");
            EXPECT_FALSE(h.app.status_line.error);
        }
    }
}

TEST(GstinFetch, LeavingWhileTheCaptchaLoads)
{
    FetchHost h;
    // The 300 ms delay keeps the load under way when Esc is pressed.
    h.stub.captcha_delays({300});
    GstinFetch* f = open_gstin_fetch_at(h.app, kGstin, {}, h.stub.root());
    h.key(test::vk(VK_ESCAPE));
    EXPECT_NE(h.app.top(), f);
    // Frees the closed form now, so that the late result arrives when its form no longer exists
    // and must be dropped without touching it.
    h.app.destroy_retired();
    ASSERT_TRUE(h.pump([&] { return h.app.jobs_running() == 0; }));
    h.settle();
    // An abandoned load reports nothing, not even an error.
    EXPECT_EQ(h.app.status_line.text, "");
}

TEST(GstinFetch, TheNewestCaptchaWins)
{
    FetchHost h;
    // Declared after h and so destroyed before it, which is why the jobs using it are waited for
    // within the test.
    kit::GstPortalStub slow;
    slow.captcha_delays({600});
    GstinFetch* f = open_gstin_fetch_at(h.app, kGstin, {}, slow.root());
    // Give the slow load time to reach its captcha request, then load again elsewhere.
    ASSERT_TRUE(h.pump([&] { return !slow.seen("searchtp").empty(); }));
    // The root is read when a load starts, so F5 goes to the quick stub while the first load still
    // talks to the slow one.
    f->portal_root = h.stub.root();
    h.key(test::vk(VK_F5));
    // The session stays null until a load has delivered, and the quick one does so first.
    ASSERT_TRUE(h.pump([&] { return f->session != nullptr; }));
    EXPECT_EQ(f->session->root(), h.stub.root());
    // The slow load finishes later and changes nothing.
    ASSERT_TRUE(h.pump([&] { return h.app.jobs_running() == 0; }));
    h.settle();
    // Proves that the slow load did reach its captcha, so there was a late result to ignore.
    ASSERT_EQ(slow.seen("captcha").size(), 1u);
    EXPECT_EQ(f->session->root(), h.stub.root());
    EXPECT_EQ(f->captcha_note, "");
}

}
