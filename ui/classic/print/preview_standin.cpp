// FIXME: the stand-in preview screen (see preview_standin.h).
#include "ui/classic/print/preview_standin.h"

#include <algorithm>
#include <exception>

#include "app/app.h"
#include "app/painter.h"
#include "print/printing.h"

// Shows rendered page pictures one at a time and offers printing and PDF saving through the
// caller's callbacks. The constructor renders the pages once and the destructor frees their
// bitmaps, so paging just moves m_page and asks for a repaint. run_print and save_pdf turn a
// standard exception into an error on the status line, while one thrown by render leaves the
// constructor.
PreviewScr::PreviewScr(std::string title, std::function<std::vector<PageShot>()> render,
                       std::function<void()> print, std::function<std::string()> make_pdf)
    : m_title(std::move(title)), m_print(std::move(print)), m_make_pdf(std::move(make_pdf))
{
    if (render)
        m_shots = render();
}

PreviewScr::~PreviewScr() { free_preview_bitmaps(m_shots); }

void PreviewScr::paint(Painter& p, const Rect& area)
{
    p.fill(area.left, area.top, area.width(), area.height(), Palette::page);
    // m_page counts from 0, so page 0 of three shots reads "Page 1 of 3".
    std::string caption = m_shots.empty() ? "No pages"
                                          : "Page " + std::to_string(m_page + 1) + " of " +
                                                std::to_string(m_shots.size());
    p.text(area.left + 16, area.top + 8, area.width() - 32, 24, caption, Palette::text_secondary, kFontSmall, 'l');
    // The empty test must come first, as m_page is 0 even without pages. A page without a bitmap
    // shows its caption alone.
    if (m_shots.empty() || !m_shots[size_t(m_page)].bitmap)
        return;
    const plat::Picture& pic = *m_shots[size_t(m_page)].bitmap;
    // Keeps the divisions for the zoom away from zero.
    if (pic.w <= 0 || pic.h <= 0)
        return;
    // The page fitted into the area below the caption, centred across.
    int top = area.top + 40, avail_w = area.width() - 32, avail_h = area.bottom - top - 8;
    if (avail_w <= 0 || avail_h <= 0)
        return;
    // The smaller ratio keeps the whole page visible in its proportions: a 1000 x 1400 picture in
    // 600 x 700 gets min(0.6, 0.5) = 0.5 and becomes 500 x 700.
    double zoom = std::min(double(avail_w) / pic.w, double(avail_h) / pic.h);
    int w = int(pic.w * zoom), h = int(pic.h * zoom);
    int left = area.left + (area.width() - w) / 2;
    // The frame lies one unit outside the picture, so the image drawn next does not cover it.
    p.frame(left - 1, top - 1, w + 2, h + 2, Palette::border);
    p.canvas.image(pic, p.px(left), p.px(top), p.px(w), p.px(h));
}

void PreviewScr::run_print()
{
    try {
        if (m_print)
            m_print();
    } catch (const std::exception& e) {
        app->status(e.what(), true);
    }
}

void PreviewScr::save_pdf()
{
    try {
        if (!m_make_pdf)
            return;
        std::string path = m_make_pdf();
        shell_open_utf8(path);
        app->status("PDF saved: " + path, false);
    } catch (const std::exception& e) {
        app->status(e.what(), true);
    }
}

bool PreviewScr::key(const Key& k)
{
    if (k.ch == 0 && k.vk == 'P' && (k.ctrl || k.alt)) {
        run_print();
        return true;
    }
    if (k.ch == 0 && k.vk == 'S' && k.ctrl && !k.alt) {
        save_pdf();
        return true;
    }
    if (k.ch == 0 && (k.vk == VK_NEXT || k.vk == VK_RIGHT)) {
        // With no pages the last index would be -1; the inner max lifts it to 0, so m_page never
        // goes negative.
        m_page = std::min(m_page + 1, std::max(int(m_shots.size()) - 1, 0));
        app->repaint();
        return true;
    }
    if (k.ch == 0 && (k.vk == VK_PRIOR || k.vk == VK_LEFT)) {
        m_page = std::max(m_page - 1, 0);
        app->repaint();
        return true;
    }
    if (k.ch == 0 && k.vk == VK_ESCAPE) {
        app->pop();
        return true;
    }
    return false;
}

std::vector<KeyButton> PreviewScr::key_bar() const
{
    // The two flags are Ctrl, then Alt. key() also takes Ctrl+P, which the bar does not list.
    return {KeyButton{"Alt+P", "Print", 'P', false, true}, KeyButton{"Ctrl+S", "Save PDF", 'S', true, false},
            KeyButton{"PgDn", "Next page", VK_NEXT}, KeyButton{"PgUp", "Previous page", VK_PRIOR},
            KeyButton{"Esc", "Back", VK_ESCAPE}};
}

std::unique_ptr<Screen> open_preview(App&, const std::string& title, std::function<std::vector<PageShot>()> render,
                                     std::function<void()> print, std::function<std::string()> make_pdf)
{
    return std::make_unique<PreviewScr>(title, std::move(render), std::move(print), std::move(make_pdf));
}
