// The preview screen: drawing, zoom, paging and its three actions.
#include "ui/modern/preview/preview.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <limits>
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
// A slice of a layout's recording: the first one when the preview opens, then each
// later one, keys and paints coming between them.
constexpr int kFirstSliceMs = 40, kSliceMs = 40;

// A key that brings no character, with neither Ctrl nor Alt held. Shift is not looked at, so
// Shift+PgDn still turns the page.
bool bare(const Key& k) { return k.ch == 0 && !k.ctrl && !k.alt; }

}

PreviewScr::PreviewScr(App& owner, const std::string& title, std::vector<PageShot> pages,
                       std::function<void()> print, std::function<std::string()> make_pdf)
    : m_pages(std::move(pages)), m_print(std::move(print))
{
    // A make_pdf that returns its path is wrapped as a PdfWriter, so write_pdf knows one form
    // only. An empty path means there is no file to hand on, and `then` does not run. Without
    // make_pdf the writer stays empty until write_pdf_with sets one.
    if (make_pdf)
        m_write_pdf = [make_pdf = std::move(make_pdf)](std::function<void(const std::string&)> then) {
            std::string path = make_pdf();
            if (!path.empty())
                then(path);
        };
    app = &owner;
    form.app = &owner;
    title_text = "Preview - " + title;
}

PreviewScr::~PreviewScr()
{
    // A recording stops where it is before the pages go.
    m_recorder.reset();
    free_preview_bitmaps(m_pages);
}

// A number being typed comes before the page position. With 10 pages recorded and more coming, the
// third page reads "3 / 10+", and a wait for the last page reads "End / 10+".
std::string PreviewScr::page_label() const
{
    if (!m_goto.empty())
        return "Go to " + m_goto;
    if (recording())
        return (m_to_end ? std::string("End") : std::to_string(m_page + 1)) + " / " + std::to_string(page_count()) + "+";
    if (page_count() == 0)
        return "0";
    return std::to_string(m_page + 1) + " / " + std::to_string(page_count());
}

void PreviewScr::record(Layout layout)
{
    m_layout = std::move(layout);
    m_recorder = std::make_unique<PageRecorder>(m_layout);
    m_replaced = 0;
    // Without a window's loop no later slice comes: every page is recorded now.
    record_slice(app && app->window ? kFirstSliceMs : std::numeric_limits<int>::max() / 2, true);
}

// Runs the recorder for about ms milliseconds, then moves the pages it made into m_pages. The
// caller must expect m_page to change here, since the end of the recording settles a pending End
// or a page number beyond the last page.
void PreviewScr::record_slice(int ms, bool first)
{
    if (!m_recorder)
        return;
    std::string failure;
    try {
        m_recorder->record_for(std::chrono::milliseconds(ms));
    } catch (const std::exception& e) {
        // A failure in the first slice goes to the caller, so the opener fails and no screen
        // appears. Later slices run from the timer with the screen already showing, so their
        // failure goes to the status line, after the pages finished before it have been taken.
        if (first)
            throw;
        failure = e.what();
    } catch (...) {
        if (first)
            throw;
        failure = "Unexpected error";
    }
    // The pages made: in place of those of a recording started again, else added.
    std::vector<PageShot>& made = m_recorder->pages();
    for (PageShot& page : made) {
        // m_replaced is the index the next page goes to. If a reload came after 10 pages, the new
        // pages 0 to 9 overwrite the old ones and the next is appended. The kept picture of an
        // overwritten page is dropped, or the old drawing would stay on screen.
        if (m_replaced < m_pages.size()) {
            m_pages[m_replaced] = std::move(page);
            const int at = int(m_replaced);
            std::erase_if(m_pictures, [at](const auto& kept) { return kept.first == at; });
        } else {
            m_pages.push_back(std::move(page));
        }
        ++m_replaced;
    }
    // The list belongs to the recorder: emptied here, it gives the next slice only new pages. This
    // must come before the reset below, which destroys the recorder and the list with it.
    made.clear();
    if (m_recorder->finished()) {
        m_recorder.reset();
        // A recording started again can end with fewer pages than before: with 10 shown and 7
        // made, the last 3 are moved out, cut from m_pages and their bitmaps freed.
        if (m_replaced < m_pages.size()) {
            std::vector<PageShot> gone(std::make_move_iterator(m_pages.begin() + std::ptrdiff_t(m_replaced)),
                                       std::make_move_iterator(m_pages.end()));
            m_pages.resize(m_replaced);
            free_preview_bitmaps(gone);
            m_pictures.clear();
        }
        // End pressed during the recording can be settled only now that the count is final.
        if (m_to_end)
            m_page = page_count() - 1;
        m_to_end = false;
        // A page asked for in advance may not exist: page 50 of a layout that ends at 12 pages
        // becomes page 12. Without pages, m_page is 0.
        m_page = std::clamp(m_page, 0, std::max(page_count() - 1, 0));
    } else if (app) {
        // Each unfinished slice asks for the next through the timer, so the window can handle keys
        // and paints in between.
        app->set_timer(kTimerScreenWork, 1);
    }
    if (!failure.empty() && app)
        app->status(failure, true);
    if (app)
        app->repaint();
}

void PreviewScr::work_slice() { record_slice(kSliceMs, false); }

void PreviewScr::reload()
{
    // The books' masters may have been read again under a layout waiting halfway: it
    // starts again, its pages taking the places of those shown as they come.
    if (!m_recorder)
        return;
    // The pages already shown stay in m_pages, so the screen does not go blank; setting m_replaced
    // to 0 makes the new recording overwrite them from the first page on.
    m_recorder.reset();
    m_recorder = std::make_unique<PageRecorder>(m_layout);
    m_replaced = 0;
    if (app)
        app->set_timer(kTimerScreenWork, 1);
}

// Switches the screen to drawing pages by number: from here page_count gives m_count and shot
// calls draw_page. Both caches are keyed by page number, so they are emptied, or they could answer
// with pages of the former source.
void PreviewScr::draw_on_demand(int count, std::function<PageShot(int)> draw_page)
{
    free_preview_bitmaps(m_pages);
    m_count = std::max(count, 0);
    m_draw_page = std::move(draw_page);
    m_drawn.clear();
    m_pictures.clear();
    m_page = 0;
}

// The reference stays good only until a later call drops that entry. Finding a kept picture does
// not move it in the queue, so the picture made first is the first to go.
const plat::Picture& PreviewScr::picture(int n, const PageShot& page)
{
    for (const auto& [at, pic] : m_pictures)
        if (at == n)
            return pic;
    m_pictures.emplace_back(n, page.bitmap ? page.bitmap->picture() : plat::Picture{});
    if (m_pictures.size() > kPicturesKept)
        m_pictures.pop_front();
    // New entries go in at the back and old ones leave at the front, so the entry returned is
    // never the one just dropped.
    return m_pictures.back().second;
}

const PageShot* PreviewScr::shot(int n)
{
    // Recorded pages are all in memory. The caller must keep n within the page count, as draw does
    // by clamping m_page first.
    if (!m_draw_page)
        return &m_pages[size_t(n)];
    for (const auto& [at, picture] : m_drawn)
        if (at == n)
            return &picture;
    // Under a wait screen the books are the worker's: a page not drawn yet waits for its end.
    if (app && app->waiting()) {
        // With no reason left, draw writes an empty line here and not the error of an earlier
        // page.
        m_failed.clear();
        return nullptr;
    }
    // A page that fails is not kept, so the next paint tries it again. The reason stays in
    // m_failed for draw to show.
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
    // While pages are still coming there is no upper limit: with 10 recorded, asking for page 50
    // sets m_page to 49 and draw shows a waiting line until that page is made or the recording
    // ends.
    if (recording()) {
        // A page not recorded yet shows once it is.
        n = std::max(n, 0);
        if (n != m_page || m_to_end)
            scroll = 0;
        m_to_end = false;
        m_page = n;
        return;
    }
    if (page_count() == 0)
        return;
    n = std::clamp(n, 0, page_count() - 1);
    if (n != m_page)
        scroll = 0;
    m_page = n;
}

void PreviewScr::go_to_end()
{
    if (recording()) {
        // m_page keeps its old value while End is pending; record_slice moves it to the last page
        // when the recording finishes.
        m_to_end = true;
        scroll = 0;
        return;
    }
    go_to_page(page_count() - 1);
}

// The step of 0.25 is exact in a double, so the limits are met exactly: ten steps lead from 0.5 to
// 3.0.
void PreviewScr::zoom_in() { m_zoom = std::min(m_zoom + kZoomStep, kZoomMax); }

void PreviewScr::zoom_out()
{
    m_zoom = std::max(m_zoom - kZoomStep, kZoomMin);
    scroll = 0;
}

void PreviewScr::next_page()
{
    // Nothing follows the last page, so a pending End ignores this.
    if (m_to_end)
        return;
    if (m_page + 1 < page_count() || recording()) {
        ++m_page;
        scroll = 0;
    }
}

void PreviewScr::previous_page()
{
    // Going back from a pending End gives up the wait and shows the last page recorded so far:
    // with 10 recorded, page 10.
    if (m_to_end) {
        m_to_end = false;
        m_page = std::max(page_count() - 1, 0);
        scroll = 0;
        return;
    }
    if (m_page >= 1) {
        --m_page;
        scroll = 0;
    }
}

void PreviewScr::run_print()
{
    // The copy keeps the function object alive during the call, even if the call closes this
    // screen and destroys m_print.
    auto print = m_print;
    if (print)
        print();
}

// `then` may run before this returns or much later, depending on the writer, so it must not rely
// on this screen. The catch covers only what is raised during the call itself.
void PreviewScr::write_pdf(std::function<void(const std::string&)> then)
{
    try {
        if (m_write_pdf)
            m_write_pdf(std::move(then));
    } catch (const std::exception& e) {
        app->status(e.what(), true);
    }
}

// The path is handed on after the preview may have gone: only the App is kept.
void PreviewScr::share_pdf()
{
    App* a = app;
    write_pdf([a](const std::string& path) {
        if (copy_file_to_clipboard(path))
            a->status("PDF copied - press Ctrl+V in WhatsApp / mail to attach it", false);
        else
            show_in_explorer(path);
    });
}

void PreviewScr::save_pdf()
{
    App* a = app;
    write_pdf([a](const std::string& path) {
        shell_open_utf8(path);
        a->status("PDF saved: " + path, false);
    });
}

// Scrolling up stops at 0, so from 50 one notch gives 0 and not -30. Scrolling down has no limit
// here, because the page's height is known only in draw, which clamps scroll to max_scroll.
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

    // The toolbar's left edges from the right end; a window too narrow for it
    // (below 846 units) takes narrower buttons, so none falls off the left.
    struct Bar {
        // Each place is the distance from the window's right edge to a control's left edge; wide
        // is the width of the four named buttons. In the full set Print starts at 530 and is 120
        // wide, so it ends at 410, 10 units before Save PDF at 400. Changing one number means
        // checking its neighbours.
        int prev, label, next, minus, plus, print, save, share, close, wide;
    };
    constexpr Bar kFull{826, 782, 720, 676, 630, 530, 400, 270, 140, 120};
    constexpr Bar kNarrow{638, 594, 532, 488, 444, 396, 300, 204, 108, 88};
    const Bar& b = W < kFull.prev + 20 ? kNarrow : kFull;
    // The title in what the toolbar leaves, none when that is too little for it.
    const int title_w = std::min(W - 680, R - b.prev - 12 - (L + 20));
    if (title_w > 60)
        p.text(L + 20, T + 12, title_w, 36, title_text, Palette::text, kFontHeading, 'l');
    const int y = T + 12, h = 36;
    form.button(p, R - b.prev, y, 40, h, "<", kNeutral, [this] { previous_page(); });
    p.text(R - b.label, y, 62, h, page_label(), Palette::text_secondary, kFontSmallBold, 'c');
    const size_t count = size_t(page_count());
    form.button(p, R - b.next, y, 40, h, ">", kNeutral, [this] { next_page(); });
    form.button(p, R - b.minus, y, 40, h, "-", kNeutral, [this] { zoom_out(); });
    form.button(p, R - b.plus, y, 40, h, "+", kNeutral, [this] { zoom_in(); });
    form.button(p, R - b.print, y, b.wide, h, "Print", kPrimary, [this] { run_print(); });
    form.button(p, R - b.save, y, b.wide, h, "Save PDF", kAccentOutline, [this] { save_pdf(); });
    form.button(p, R - b.share, y, b.wide, h, "Share PDF", kGreen, [this] { share_pdf(); });
    form.button(p, R - b.close, y, b.wide, h, "Close", kNeutral, [this] { back(); });

    if (recording()) {
        // Slices go on from paint to paint, keys between them.
        if (app)
            app->set_timer(kTimerScreenWork, 1);
        // Returning here keeps m_page as it was asked for. The clamp further down would pull it
        // back to the last page recorded so far.
        if (m_to_end || m_page >= static_cast<int>(count)) {
            const std::string wait =
                m_to_end ? std::string("Preparing the last page...") : "Preparing page " + std::to_string(m_page + 1) + "...";
            p.text(L + 20, T + 82, W - 40, 30, wait, Palette::text_muted, kFontItalic, 'l');
            return;
        }
    }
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
    // The page area starts 62 units below the top, under the toolbar, and ends 12 above the
    // bottom.
    const int H0 = B - T - 74, W0 = W - 40;
    if (H0 <= 0 || W0 <= 0 || shot.pixel_width <= 0 || shot.pixel_height <= 0)
        return;
    // Zoom 1.0 fits the page's height to the area, and the width follows the page's shape. If that
    // is too wide, the width is cut to the window and the height worked out again. With H0 700, W0
    // 1000 and a page of 1000 x 1400 pixels, zoom 3 gives 2100 x 1500, cut to 1400 x 1000. The
    // products are taken in 64 bits so that they cannot overflow an int.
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
    // In that example max_scroll is 1400 - 700 = 700. This is where the unlimited additions of the
    // wheel and the Down key are brought back into range.
    max_scroll = std::max(0, ph - H0);
    scroll = std::clamp(scroll, 0, max_scroll);
    const int py = T + 62 - scroll;
    {
        // A scrolled page starts above the area, and without the clip it would be painted over the
        // toolbar.
        Painter::Clip clip(p, Rect{L, T + 62, R, B});
        p.fill(px + 4, py + 6, pw, ph, Palette::shadow);
        // A page without a usable bitmap is drawn as an empty sheet of the same size.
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
        // Nine digits at most: 999999999 still fits an int, so std::stoi below cannot overflow.
        // Further digits are swallowed.
        if (m_goto.size() < 9)
            m_goto += char(k.ch);
        return true;
    }
    // Backspace, Enter and Esc are taken here only while a number is being typed. Otherwise Esc
    // passes through this method and is reported as not handled.
    if (!m_goto.empty() && k.ch == 0 && !k.ctrl && !k.alt) {
        if (k.vk == VK_BACK) {
            m_goto.pop_back();
            return true;
        }
        if (k.vk == VK_RETURN || k.vk == VK_ESCAPE) {
            // People count pages from 1 and m_page from 0, so "7" goes to index 6. "0" gives -1,
            // which go_to_page raises to the first page.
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
        go_to_end();
        return true;
    }
    // The = sign is taken as well, since on many keyboards it is the + key without Shift.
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
    // Exactly one of Ctrl and Alt must be held, so Ctrl+P and Alt+P print, but AltGr, which
    // Windows reports as both together, does not.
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
    // render runs while the arguments are being prepared, so if it raises, no screen has been made
    // yet.
    return std::make_unique<PreviewScr>(app, title, render(), std::move(print), std::move(make_pdf));
}

std::unique_ptr<PreviewScr> open_layout_preview(App& app, const std::string& title, Layout layout,
                                                std::function<void()> print, PdfWriter write_pdf)
{
    auto screen = std::make_unique<PreviewScr>(app, title, std::vector<PageShot>{}, std::move(print), nullptr);
    screen->write_pdf_with(std::move(write_pdf));
    // Recording comes last because its first slice may raise; the unique_ptr then destroys the
    // screen, which was never pushed.
    screen->record(std::move(layout));
    return screen;
}

std::unique_ptr<PreviewScr> open_paged_preview(App& app, const std::string& title, int count,
                                               std::function<PageShot(int)> draw_page, std::function<void()> print,
                                               std::function<std::string()> make_pdf)
{
    auto screen = std::make_unique<PreviewScr>(app, title, std::vector<PageShot>{}, std::move(print), std::move(make_pdf));
    // No page is drawn yet: the first one is made when the screen is first painted, so opening
    // costs the same for any count.
    screen->draw_on_demand(count, std::move(draw_page));
    return screen;
}

void preview_voucher(App& app, int64_t voucher)
{
    // The loaded voucher serves only for the title. The three functions below carry the App
    // pointer and the voucher's id, so they do not depend on this local copy after the method
    // returns.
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
