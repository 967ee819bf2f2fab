// FIXME: the screen that stands where a screen of a later part will open: it
// names what will open there and goes back on Esc (or Ctrl+Q). It goes with
// the last of those stand-ins.
#pragma once
#include <memory>
#include <string>

#include "app/screen.h"

class PlaceholderScreen : public Screen {
public:
    PlaceholderScreen(std::string title, std::string line, bool modern = false)
        : m_title(std::move(title)), m_line(std::move(line)), m_modern(modern) {}

    std::string title() const override { return m_title; }
    bool is_modern() const override { return m_modern; }
    bool modern_frame() const override { return true; }
    void paint(Painter& p, const Rect& r) override;
    bool key(const Key& k) override;
    std::vector<KeyButton> key_bar() const override;

private:
    std::string m_title, m_line;
    bool m_modern;
};

std::unique_ptr<Screen> make_placeholder(const std::string& title, const std::string& line, bool modern = false);
