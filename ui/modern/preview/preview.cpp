// The preview screen: drawing, zoom, paging and its three actions.
#include "ui/modern/preview/preview.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string_view>

#include "app/app.h"
#include "app/painter.h"
#include "core/books.h"
#include "core/voucher_io.h"
#include "platform/desktop.h"
#include "print/printing.h"

namespace mui {
namespace {

constexpr double kZoomMin = 0.5, kZoomMax = 3.0, kZoomStep = 0.25;
constexpr int kScrollKey = 60, kScrollWheel = 80;
// Pages of a long report kept drawn (their records): the page shown and those just left.
constexpr size_t kPagesDrawn = 4;
// Pictures of pages kept (about 5.6 MB each on A4): the page shown and those just left.
constexpr size_t kPicturesKept = 3;

bool bare(const Key& k) { return k.ch == 0 && !k.ctrl && !k.alt; }

}

PreviewScr::PreviewScr(App& owner, const std::string& title, std::vector<PageShot> pages,
                       std::function<void()> print, std::function<std::string()> make_pdf)
    : m_pages(std::move(pages)), m_print(std::move(print)), m_make_pdf(std::move(make_pdf))
{
    app = &owner;
    form.app = &owner;
    title_text = "Preview - " + title;
}

PreviewScr::~PreviewScr() { free_preview_bitmaps(m_pages); }

std::string PreviewScr::page_label() const
{
    if (!m_goto.empty())
        return "Go to " + m_goto;
    if (page_count() == 0)
        return "0";
    return std::to_string(m_page + 1) + " / " + std::to_string(page_count());
}

void PreviewScr::draw_on_demand(int count, std::function<PageShot(int)> draw_page)
{
    free_preview_bitmaps(m_pages);
    m_count = std::max(count, 0);
    m_draw_page = std::move(draw_page);
    m_drawn.clear();
    m_pictures.clear();
    m_page = 0;
}

const plat::Picture& PreviewScr::picture(int n, const PageShot& page)
{
    for (const auto& [at, pic] : m_pictures)
        if (at == n)
            return pic;
    m_pictures.emplace_back(n, page.bitmap ? page.bitmap->picture() : plat::Picture{});
    if (m_pictures.size() > kPicturesKept)
        m_pictures.pop_front();
    return m_pictures.back().second;
}

const PageShot* PreviewScr::shot(int n)
{
    if (!m_draw_page)
        return &m_pages[size_t(n)];
    for (const auto& [at, picture] : m_drawn)
        if (at == n)
            return &picture;
    // Under a wait screen the books are the worker's: a page not drawn yet waits for its end.
    if (app && app->waiting()) {
        m_failed.clear();
        return nullptr;
    }
    try {
        m_drawn.emplace_back(n, m_draw_page(n));
    } catch (const std::exception& e) {
        m_failed = e.what();
        return nullptr;
    }
    m_failed.clear();
    if (m_drawn.size() > kPagesDrawn)
        m_drawn.pop_front();
    return &m_drawn.back().second;
}

void PreviewScr::go_to_page(int n)
{
    if (page_count() == 0)
        return;
    n = std::clamp(n, 0, page_count() - 1);
    if (n != m_page)
        scroll = 0;
    m_page = n;
}

void PreviewScr::zoom_in() { m_zoom = std::min(m_zoom + kZoomStep, kZoomMax); }

void PreviewScr::zoom_out()
{
    m_zoom = std::max(m_zoom - kZoomStep, kZoomMin);
    scroll = 0;
}

void PreviewScr::next_page()
{
    if (m_page + 1 < page_count()) {
        ++m_page;
        scroll = 0;
    }
}

void PreviewScr::previous_page()
{
    if (m_page >= 1) {
        --m_page;
        scroll = 0;
    }
}

void PreviewScr::run_print()
{
    auto print = m_print;
    if (print)
        print();
}

void PreviewScr::share_pdf()
{
    try {
        std::string path = m_make_pdf ? m_make_pdf() : std::string();
        if (path.empty())
            return;
        if (copy_file_to_clipboard(path))
            app->status("PDF copied - press Ctrl+V in WhatsApp / mail to attach it", false);
        else
            show_in_explorer(path);
    } catch (const std::exception& e) {
        app->status(e.what(), true);
    }
}

void PreviewScr::save_pdf()
{
    try {
        std::string path = m_make_pdf ? m_make_pdf() : std::string();
        if (path.empty())
            return;
        shell_open_utf8(path);
        app->status("PDF saved: " + path, false);
    } catch (const std::exception& e) {
        app->status(e.what(), true);
    }
}

bool PreviewScr::wheel(int delta)
{
    if (delta > 0)
        scroll = std::max(scroll - kScrollWheel, 0);
    else
        scroll += kScrollWheel;
    return true;
}

void PreviewScr::draw(Painter& p, const Rect& area)
{
    const int L = area.left, T = area.top, R = area.right, B = area.bottom, W = R - L;
    if (W - 680 > 0)
        p.text(L + 20, T + 12, W - 680, 36, title_text, Palette::text, kFontHeading, 'l');

    // The toolbar's left edges from the right end; a window too narrow for it
    // (below 846 units) takes narrower buttons, so none falls off the left.
    struct Bar {
        int prev, label, next, minus, plus, print, save, share, close, wide;
    };
    constexpr Bar kFull{826, 782, 720, 676, 630, 530, 400, 270, 140, 120};
    constexpr Bar kNarrow{638, 594, 532, 488, 444, 396, 300, 204, 108, 88};
    const Bar& b = W < kFull.prev + 20 ? kNarrow : kFull;
    const int y = T + 12, h = 36;
    form.button(p, R - b.prev, y, 40, h, "<", kNeutral, [this] { previous_page(); });
    p.text(R - b.label, y, 62, h, page_label(), Palette::text_secondary, kFontSmallBold, 'c');
    const size_t count = size_t(page_count());
    form.button(p, R - b.next, y, 40, h, ">", kNeutral, [this, count] {
        if (m_page + 1 < static_cast<int>(count)) {
            ++m_page;
            scroll = 0;
        }
    });
    form.button(p, R - b.minus, y, 40, h, "-", kNeutral, [this] { zoom_out(); });
    form.button(p, R - b.plus, y, 40, h, "+", kNeutral, [this] { zoom_in(); });
    form.button(p, R - b.print, y, b.wide, h, "Print", kPrimary, [this] { run_print(); });
    form.button(p, R - b.save, y, b.wide, h, "Save PDF", kAccentOutline, [this] { save_pdf(); });
    form.button(p, R - b.share, y, b.wide, h, "Share PDF", kGreen, [this] { share_pdf(); });
    form.button(p, R - b.close, y, b.wide, h, "Close", kNeutral, [this] { back(); });

    if (count == 0) {
        p.text(L + 20, T + 82, W - 40, 30, "Nothing to show", Palette::text_muted, kFontItalic, 'l');
        return;
    }
    m_page = std::clamp(m_page, 0, static_cast<int>(count) - 1);
    const PageShot* drawn = shot(m_page);
    if (!drawn) {
        p.text(L + 20, T + 82, W - 40, 30, m_failed, Palette::error, kFontItalic, 'l');
        return;
    }
    const PageShot& shot = *drawn;
    const int H0 = B - T - 74, W0 = W - 40;
    if (H0 <= 0 || W0 <= 0 || shot.pixel_width <= 0 || shot.pixel_height <= 0)
        return;
    int ph = static_cast<int>(H0 * m_zoom);
    int pw = static_cast<int>(static_cast<int64_t>(ph) * shot.pixel_width / shot.pixel_height);
    int px = 0;
    if (pw > W0) {
        pw = W0;
        px = L + 20;
        ph = static_cast<int>(static_cast<int64_t>(pw) * shot.pixel_height / shot.pixel_width);
    } else {
        px = L + 20 + ((W0 - pw) >> 1);
    }
    max_scroll = std::max(0, ph - H0);
    scroll = std::clamp(scroll, 0, max_scroll);
    const int py = T + 62 - scroll;
    {
        Painter::Clip clip(p, Rect{L, T + 62, R, B});
        p.fill(px + 4, py + 6, pw, ph, Palette::shadow);
        const plat::Picture* pic =
            shot.bitmap && shot.bitmap->w > 0 && shot.bitmap->h > 0 ? &picture(m_page, shot) : nullptr;
        if (pic && pic->w > 0 && pic->h > 0)
            p.canvas.image(*pic, p.px(px), p.px(py), p.px(pw), p.px(ph));
        else
            p.fill(px, py, pw, ph, Palette::panel);
    }
    // The hint lies over the page's foot: a band of the screen's colour keeps it readable in both sets.
    const std::string_view hint =
        m_draw_page ? "PgUp / PgDn / Home / End: page    number Enter: go to page    + / -: zoom    Ctrl+P: print    Esc: close"
                    : "PgUp / PgDn: page    + / -: zoom    Ctrl+P: print    Esc: close";
    const int hint_w = std::min(p.text_width(hint, kFontSmall) + 24, W - 40);
    p.round_rect(L + 20 + (W - 40 - hint_w) / 2, B - 22, hint_w, 20, 10, Palette::page);
    p.text(L + 20, B - 22, W - 40, 20, hint, Palette::text_muted, kFontSmall, 'c');
}

bool PreviewScr::on_key(const Key& k)
{
    // A page number typed: Enter goes there, Esc forgets it.
    if (k.ch >= u'0' && k.ch <= u'9' && !k.ctrl && !k.alt) {
        if (m_goto.size() < 9)
            m_goto += char(k.ch);
        return true;
    }
    if (!m_goto.empty() && k.ch == 0 && !k.ctrl && !k.alt) {
        if (k.vk == VK_BACK) {
            m_goto.pop_back();
            return true;
        }
        if (k.vk == VK_RETURN || k.vk == VK_ESCAPE) {
            if (k.vk == VK_RETURN)
                go_to_page(std::stoi(m_goto) - 1);
            m_goto.clear();
            return true;
        }
    }
    if (bare(k) && k.vk == VK_HOME) {
        go_to_page(0);
        return true;
    }
    if (bare(k) && k.vk == VK_END) {
        go_to_page(page_count() - 1);
        return true;
    }
    if (k.ch == u'+' || k.ch == u'=') {
        zoom_in();
        return true;
    }
    if (k.ch == u'-') {
        zoom_out();
        return true;
    }
    if (bare(k) && (k.vk == VK_NEXT || k.vk == VK_RIGHT)) {
        next_page();
        return true;
    }
    if (bare(k) && (k.vk == VK_PRIOR || k.vk == VK_LEFT)) {
        previous_page();
        return true;
    }
    if (bare(k) && k.vk == VK_DOWN) {
        scroll += kScrollKey;
        return true;
    }
    if (bare(k) && k.vk == VK_UP) {
        scroll = std::max(scroll - kScrollKey, 0);
        return true;
    }
    if (k.ch == 0 && k.vk == 'P' && k.ctrl != k.alt) {
        run_print();
        return true;
    }
    return false;
}

std::unique_ptr<PreviewScr> open_preview(App& app, const std::string& title,
                                         const std::function<std::vector<PageShot>()>& render,
                                         std::function<void()> print, std::function<std::string()> make_pdf)
{
    if (!render)
        throw std::logic_error("open_preview needs a render function");
    return std::make_unique<PreviewScr>(app, title, render(), std::move(print), std::move(make_pdf));
}

std::unique_ptr<PreviewScr> open_paged_preview(App& app, const std::string& title, int count,
                                               std::function<PageShot(int)> draw_page, std::function<void()> print,
                                               std::function<std::string()> make_pdf)
{
    auto screen = std::make_unique<PreviewScr>(app, title, std::vector<PageShot>{}, std::move(print), std::move(make_pdf));
    screen->draw_on_demand(count, std::move(draw_page));
    return screen;
}

void preview_voucher(App& app, int64_t voucher)
{
    Voucher v = load_voucher(app.books, voucher);
    const VoucherType* type = app.books.vtype_by_id(v.vtype);
    std::string title = (type ? type->name : std::string("Voucher")) + " " + v.number;
    App* a = &app;
    auto render = [a, voucher] { return a->ui->voucher_pages(*a, voucher); };
    auto print = [a, voucher] { a->ui->print_voucher_now(*a, voucher); };
    auto make_pdf = [a, voucher] { return a->ui->voucher_pdf(*a, voucher); };
    app.push(open_preview(app, title, render, print, make_pdf));
}

bool copy_file_to_clipboard(const std::string& path) { return plat::desktop().copy_file(path); }

}
