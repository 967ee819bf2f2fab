// Translation of window-system input into events: SDL events are pushed into
// the queue of a window under the offscreen driver, as the system would.
#include "platform/clipboard.h"
#include "platform/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using Kind = plat::Event::Kind;

class Input : public ::testing::Test {
protected:
    std::unique_ptr<plat::Window> w;

    void SetUp() override
    {
        w = plat::Window::create("input");
        while (w->poll_event().kind != Kind::None) {
        }
    }

    void key(SDL_Keycode sym, SDL_Scancode sc, Uint16 mod)
    {
        SDL_Event ev{};
        ev.type = SDL_KEYDOWN;
        ev.key.state = SDL_PRESSED;
        ev.key.keysym.sym = sym;
        ev.key.keysym.scancode = sc;
        ev.key.keysym.mod = mod;
        ev.key.timestamp = SDL_GetTicks();
        SDL_PushEvent(&ev);
    }

    void text(const char* utf8)
    {
        SDL_Event ev{};
        ev.type = SDL_TEXTINPUT;
        SDL_strlcpy(ev.text.text, utf8, sizeof ev.text.text);
        ev.text.timestamp = SDL_GetTicks();
        SDL_PushEvent(&ev);
    }

    // Every input event now ready (paints and timers left out).
    std::vector<plat::Event> take()
    {
        std::vector<plat::Event> out;
        for (;;) {
            plat::Event e = w->poll_event();
            if (e.kind == Kind::None)
                return out;
            if (e.kind != Kind::Paint)
                out.push_back(e);
        }
    }
};

TEST_F(Input, KeysAndTypedText)
{
    key(SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT);   // Shift+A: the key and the capital letter
    text("A");
    auto ev = take();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].kind, Kind::KeyDown);
    EXPECT_EQ(ev[0].vk, 'A');
    EXPECT_TRUE(ev[0].shift);
    EXPECT_EQ(ev[1].kind, Kind::Char);
    EXPECT_EQ(ev[1].ch, U'A');
    EXPECT_TRUE(ev[1].shift);

    key(SDLK_F10, SDL_SCANCODE_F10, KMOD_NONE);
    key(SDLK_s, SDL_SCANCODE_S, KMOD_LCTRL);
    ev = take();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].vk, 121);
    EXPECT_EQ(ev[1].vk, 'S');
    EXPECT_TRUE(ev[1].ctrl);
    EXPECT_FALSE(ev[1].alt);

    // Text of several code points gives one character each.
    text("\xe2\x82\xb9" "5\xf0\x9f\x99\x82");
    ev = take();
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].ch, U'\u20b9');
    EXPECT_EQ(ev[1].ch, U'5');
    EXPECT_EQ(ev[2].ch, U'\U0001F642');
}

TEST_F(Input, AltKeysTypeNothingAndAltF4Closes)
{
    key(SDLK_k, SDL_SCANCODE_K, KMOD_LALT);
    text("k");
    auto ev = take();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].vk, 'K');
    EXPECT_TRUE(ev[0].alt);
    EXPECT_FALSE(ev[0].ctrl);

    // Right Alt typing the key's own letter is a plain Alt.
    key(SDLK_k, SDL_SCANCODE_K, KMOD_RALT);
    text("k");
    ev = take();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_TRUE(ev[0].alt);
    EXPECT_FALSE(ev[0].ctrl);

    // Alt+F4 asks to close, as the window's close button does; the program may refuse.
    key(SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT);
    ev = take();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].kind, Kind::CloseRequest);
}

TEST_F(Input, ClosingTheWindowAsksEveryTimeWhileTheSessionsEndEndsTheLoop)
{
    auto window_close = [] {
        SDL_Event ev{};
        ev.type = SDL_WINDOWEVENT;
        ev.window.event = SDL_WINDOWEVENT_CLOSE;
        SDL_PushEvent(&ev);
    };
    // Each close of the window is its own request (an answered "No" does not swallow the next).
    for (int i = 0; i < 2; ++i) {
        window_close();
        auto ev = take();
        ASSERT_EQ(ev.size(), 1u);
        EXPECT_EQ(ev[0].kind, Kind::CloseRequest);
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    auto ev = take();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].kind, Kind::Close);
}

TEST_F(Input, AltGrReportsCtrlAndAlt)
{
    // A layout where right Alt with Q types "@".
    key(SDLK_q, SDL_SCANCODE_Q, KMOD_RALT);
    text("@");
    auto ev = take();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].vk, 'Q');
    EXPECT_TRUE(ev[0].ctrl && ev[0].alt);
    EXPECT_EQ(ev[1].kind, Kind::Char);
    EXPECT_EQ(ev[1].ch, U'@');
    EXPECT_TRUE(ev[1].ctrl && ev[1].alt);
}

TEST_F(Input, MouseClicksAndWheel)
{
    auto click = [](int clicks, Uint8 button) {
        SDL_Event ev{};
        ev.type = SDL_MOUSEBUTTONDOWN;
        ev.button.button = button;
        ev.button.clicks = Uint8(clicks);
        ev.button.x = 40;
        ev.button.y = 12;
        SDL_PushEvent(&ev);
    };
    click(1, SDL_BUTTON_LEFT);
    click(2, SDL_BUTTON_LEFT);
    click(3, SDL_BUTTON_LEFT);
    click(1, SDL_BUTTON_RIGHT);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -2;
    SDL_PushEvent(&wheel);
    wheel.wheel.y = 1;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_PushEvent(&wheel);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 7;
    motion.motion.y = 9;
    SDL_PushEvent(&motion);

    auto ev = take();
    ASSERT_EQ(ev.size(), 6u);
    EXPECT_EQ(ev[0].kind, Kind::MouseDown);
    EXPECT_EQ(ev[0].x, 40);
    EXPECT_EQ(ev[0].y, 12);
    EXPECT_EQ(ev[1].kind, Kind::DoubleClick);
    EXPECT_EQ(ev[2].kind, Kind::MouseDown);   // a third click starts again
    EXPECT_EQ(ev[3].kind, Kind::Wheel);
    EXPECT_EQ(ev[3].delta, -240);
    EXPECT_EQ(ev[4].delta, -120);
    EXPECT_EQ(ev[5].kind, Kind::MouseMove);
    EXPECT_EQ(ev[5].x, 7);
}

TEST_F(Input, ClipboardTextHeadless)
{
    EXPECT_TRUE(plat::set_clipboard_text("GSTIN 08ABCDE1234F1Z5"));
    EXPECT_EQ(plat::clipboard_text(), "GSTIN 08ABCDE1234F1Z5");
}

}
