// The base of every Modern screen: a form of fields, the click areas its
// drawing registers, the common paint frame (page or dimmed pop-up panel, the
// view badge, the open list, the error toast), the key routing (field editing,
// the screen's keys, Alt+F5, the Modern function keys, Esc), the Save step
// after the last field and the read-only view mode with its guarded edit step.
// A screen class draws its content (`draw`) and may add keys (`on_key`).
#pragma once
#include <functional>
#include <string>

#include "app/screen.h"
#include "ui/modern/framework/form.h"

class App;

namespace mui {

// The top of a form's message box (34 high) over a paint area ending at
// `bottom`: clear of the status line while that is shown.
int toast_top(int bottom, bool status_shown);

class MScreen : public Screen {
public:
    MScreen() = default;
    ~MScreen() override = default;

    Form form;
    bool home = false;
    bool popup = false;
    int dialog_w = 640, dialog_h = 480;
    bool unsaved = false;
    std::string title_text;
    bool save_focus = false;
    std::function<void()> save_action;
    int scroll = 0;
    int max_scroll = 0;
    // The permission the edit step of view_first needs.
    std::string edit_perm = "alter_vouchers";

    // Gives the screen a Save step after its last field.
    void want_save(std::function<void()> save);
    // Shows an existing record read-only; E, Enter or the Edit button leave
    // view mode when the role holds `perm` ("alter_vouchers" for entries,
    // "manage_masters" for masters).
    void view_first(const std::string& perm = "alter_vouchers");
    // The pop-up panel's rectangle relative to the body.
    Rect dialog_rect() const;

    std::string title() const override { return title_text; }
    void paint(Painter& p, const Rect& area) override;
    bool key(const Key& k) override;
    bool is_popup() const override { return popup; }
    bool click(int x, int y) override;
    bool double_click(int x, int y) override;
    bool editing() const override { return unsaved && !form.view_mode; }
    bool is_home() const override { return home; }
    bool is_modern() const override { return true; }
    bool hover(int x, int y) override;
    bool wheel(int delta) override;
    bool masked_input() const override;
    bool labelled_point(const std::string& label, int& x, int& y) const override;
    // No background job holds the books and no wait shows: a screen reads its data only
    // then, and otherwise paints what it has. Kept figures left stale in bulk are worked
    // out behind the wait screen first (false meanwhile).
    bool can_load() const;

    // The screen's content, drawn inside the paint rectangle.
    virtual void draw(Painter& p, const Rect& area) = 0;
    virtual bool on_key(const Key& k);
    // Leaves the screen: a section screen asks to quit on home or goes home;
    // another screen with unsaved changes asks first.
    void back();

private:
    void edit_step();
    void leave_save_step();
};

// Ctrl+S or Ctrl+A, the save keys of the Modern forms.
inline bool is_save_key(const Key& k) { return (k.vk == 'S' || k.vk == 'A') && k.ctrl && !k.alt && k.ch == 0; }

// The keys every entry form takes alike: a save key saves an entry being edited (nothing
// while it is only viewed, or when `locked`: already posted), Ctrl+Q closes the form
// without asking. True when the key was one of them.
bool entry_form_keys(MScreen& s, const Key& k, bool locked, const std::function<void()>& save);

// The Modern function keys F4 to F9 (ui/modern/home/entry_keys.cpp).
bool modern_vkey(App& app, const Key& k);

}
