// FIXME: the least of the later subsystems' screens that the shell opens,
// used while no screen library has installed its own (app/screen_hooks.h):
// a plain pop-up menu, a Classic home menu, a Modern section screen, and a
// placeholder for each form the shell's keys and menus open. Each goes when
// its subsystem installs the real screen.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/screen_hooks.h"
#include "app/shell_menus.h"

// A menu: header rows ("#"), hotkeys (the first letter of a label that no
// earlier row took), Up/Down, Enter and the hotkey run a copy of the row's
// action, Esc retires the menu.
class StandInMenu : public Screen {
public:
    StandInMenu(std::string title, std::vector<MenuEntry> entries, bool popup);

    std::string title() const override { return m_title; }
    void paint(Painter& p, const Rect& area) override;
    bool key(const Key& k) override;
    bool click(int x, int y) override;
    std::vector<KeyButton> key_bar() const override;
    bool is_popup() const override { return m_popup; }
    bool modern_frame() const override { return true; }

    const std::vector<MenuEntry>& entries() const { return m_entries; }
    // The hotkey of each row (0 for headers and rows left without one).
    const std::vector<char>& hotkeys() const { return m_hotkeys; }
    int selected() const { return m_selected; }

private:
    void run(int row);
    void step(int by);
    Rect box(const Rect& area) const;

    std::string m_title;
    std::vector<MenuEntry> m_entries;
    std::vector<char> m_hotkeys;
    bool m_popup;
    int m_selected = -1;
    Rect m_last_area;
};

std::unique_ptr<Screen> standin_gateway(App& app);
std::unique_ptr<Screen> standin_section(App& app, const std::string& key);
// A screen that names what will open here; Esc goes back.
std::unique_ptr<Screen> standin_placeholder(const std::string& title, bool modern = false);
void standin_switch_company(App& app);
