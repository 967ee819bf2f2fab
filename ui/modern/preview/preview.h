// The preview of printed pages: one page at a time scaled to the window, with
// paging, zoom (0.5 to 3.0 in steps of 0.25), Print, Save PDF, Share PDF and
// Close. The screen knows nothing of what it shows: three function objects
// given at construction record the pages (once), print, and write the PDF.
// A page's picture is made from its recording when it is shown, the last few
// kept. Reports and other printouts come through the print code's
// show_preview, a saved document through preview_voucher. A long report's
// preview knows only its count of pages and draws each when it is shown,
// keeping the last few pictures. Home and End go to the first and last page,
// a page number typed and Enter to that page. A layout's preview records its
// pages a slice at a time while it shows (the count growing): a page not
// recorded yet, End's among them, shows once it is.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "print/device_page.h"
#include "print/page.h"
#include "ui/modern/framework/mscreen.h"

class App;
class PageRecorder;

namespace mui {

// Writes a preview's PDF, then hands its path to `then`: at once, or after a wait of its
// own. A failure raises; a failure or stop after the wait is its own to show, and `then`
// does not run.
using PdfWriter = std::function<void(std::function<void(const std::string& path)> then)>;

class PreviewScr : public MScreen {
public:
    PreviewScr(App& app, const std::string& title, std::vector<PageShot> pages, std::function<void()> print,
               std::function<std::string()> make_pdf);
    ~PreviewScr() override;

    bool wheel(int delta) override;
    // Records the next slice of a layout's pages.
    void work_slice() override;
    // The books changed underneath: a recording not finished starts again.
    void reload() override;
    void resume() override {}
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
    // Page n (from 0), within the pages there are (while pages are recorded, also one to come).
    void go_to_page(int n);
    // The last page (while pages are recorded, once it is).
    void go_to_end();

    const std::vector<PageShot>& pages() const { return m_pages; }
    int page_count() const { return m_draw_page ? m_count : int(m_pages.size()); }
    // A long report's preview: `count` pages, each drawn by draw_page when shown.
    void draw_on_demand(int count, std::function<PageShot(int)> draw_page);
    // A layout's preview: its pages recorded now for a first slice, the rest at the
    // screen's later slices. An exception of the first slice passes on.
    void record(Layout layout);
    // Pages are still being recorded.
    bool recording() const { return m_recorder != nullptr; }
    int page() const { return m_page; }
    double zoom() const { return m_zoom; }
    // The page label of the toolbar: "2 / 5", or "0" without pages.
    std::string page_label() const;
    // Save PDF and Share PDF write through this in place of the make_pdf given.
    void write_pdf_with(PdfWriter write) { m_write_pdf = std::move(write); }

private:
    // One slice of the recording: the pages it made added, its end or failure taken.
    void record_slice(int ms, bool first);
    // The PDF written, then `then` with its path; a failure on the status line.
    void write_pdf(std::function<void(const std::string&)> then);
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
    PdfWriter m_write_pdf;
    Layout m_layout;                          // what is being recorded
    std::unique_ptr<PageRecorder> m_recorder; // while pages are still coming
    bool m_to_end = false;                    // End was pressed before the last page came
    size_t m_replaced = 0;                    // pages the recording has made (or made again)
};

// The preview screen, its pages recorded once now; the caller pushes it. An
// exception of render passes on and no screen is made.
std::unique_ptr<PreviewScr> open_preview(App& app, const std::string& title,
                                         const std::function<std::vector<PageShot>()>& render,
                                         std::function<void()> print, std::function<std::string()> make_pdf);

// The preview of a layout: its first pages recorded now, the rest while it shows. An
// exception of the layout before its first page passes on and no screen is made.
std::unique_ptr<PreviewScr> open_layout_preview(App& app, const std::string& title, Layout layout,
                                                std::function<void()> print, PdfWriter write_pdf);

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
