// The preview of printed pages: one page at a time scaled to the window, with
// paging, zoom (0.5 to 3.0 in steps of 0.25), Print, Save PDF, Share PDF and
// Close. The screen knows nothing of what it shows: three function objects
// given at construction record the pages (once), print, and write the PDF.
// A page's picture is made from its recording when it is shown, the last few
// kept. Reports and other printouts come through the print code's
// show_preview, a saved document through preview_voucher. A long report's
// preview knows only its count of pages and draws each when it is shown,
// keeping the last few pictures. Home and End go to the first and last page,
// a page number typed and Enter to that page.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "print/device_page.h"
#include "ui/modern/framework/mscreen.h"

class App;

namespace mui {

class PreviewScr : public MScreen {
public:
    PreviewScr(App& app, const std::string& title, std::vector<PageShot> pages, std::function<void()> print,
               std::function<std::string()> make_pdf);
    ~PreviewScr() override;

    bool wheel(int delta) override;
    void draw(Painter& p, const Rect& area) override;
    bool on_key(const Key& k) override;
    bool modern_frame() const override { return true; }

    void share_pdf();
    void save_pdf();
    void run_print();
    void zoom_in();
    void zoom_out();
    void next_page();
    void previous_page();
    // Page n (from 0), within the pages there are.
    void go_to_page(int n);

    const std::vector<PageShot>& pages() const { return m_pages; }
    int page_count() const { return m_draw_page ? m_count : int(m_pages.size()); }
    // A long report's preview: `count` pages, each drawn by draw_page when shown.
    void draw_on_demand(int count, std::function<PageShot(int)> draw_page);
    int page() const { return m_page; }
    double zoom() const { return m_zoom; }
    // The page label of the toolbar: "2 / 5", or "0" without pages.
    std::string page_label() const;

private:
    // The page n: kept, or drawn now (null when drawing it failed).
    const PageShot* shot(int n);
    // The picture of page n, whose page is `page`: kept, or made now.
    const plat::Picture& picture(int n, const PageShot& page);

    std::vector<PageShot> m_pages;
    int m_count = 0;
    std::function<PageShot(int)> m_draw_page;
    std::deque<std::pair<int, PageShot>> m_drawn;
    std::deque<std::pair<int, plat::Picture>> m_pictures; // the pictures of pages last shown
    std::string m_failed; // why the shown page could not be drawn
    std::string m_goto;   // a page number being typed
    int m_page = 0;
    double m_zoom = 1.0;
    std::function<void()> m_print;
    std::function<std::string()> m_make_pdf;
};

// The preview screen, its pages recorded once now; the caller pushes it. An
// exception of render passes on and no screen is made.
std::unique_ptr<PreviewScr> open_preview(App& app, const std::string& title,
                                         const std::function<std::vector<PageShot>()>& render,
                                         std::function<void()> print, std::function<std::string()> make_pdf);

// The preview of a long report: its pages drawn one at a time as they are shown.
std::unique_ptr<PreviewScr> open_paged_preview(App& app, const std::string& title, int count,
                                               std::function<PageShot(int)> draw_page, std::function<void()> print,
                                               std::function<std::string()> make_pdf);

// Previews a saved voucher as it prints, under its type's name and number.
void preview_voucher(App& app, int64_t voucher);

// Puts the file on the clipboard as a file list, so that Ctrl+V attaches it in
// a mail or chat program; false when the clipboard did not take it.
bool copy_file_to_clipboard(const std::string& path);

}
