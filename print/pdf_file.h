// PDF files: every PDF the program writes comes from make_pdf (or write_pdf_file, which
// writes the same bytes into a file a page at a time). A layout is
// drawn on 150 dpi bitmaps and each page becomes one JPEG picture (PDF 1.4);
// when no page could be made that way the layout is drawn again on a PdfPage
// and written as vector pages with the standard Helvetica fonts.
#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "print/device_page.h"
#include "print/page.h"
#include "print/pdf_page.h"

// The bytes of a PDF file of the layout. An exception of the layout passes through.
std::string make_pdf(const Layout& layout);

// Replaces out with the vector file of a drawn PdfPage.
void write_vector_pdf(std::string& out, const PdfPage& page);

// The raster file of a drawn RasterPdf: one JPEG picture covering each page.
std::string write_raster_pdf(const RasterPdf& page);

// The preview's file action: make_pdf of the layout written into the exports
// folder as safe_file_name(title) + "-" + file_time_stamp() + ".pdf" (with
// "-2", "-3" ... when that name is taken, never replacing a file); returns
// the file's path. Raises "Cannot write ..." when the file cannot be written.
std::string save_preview_pdf(const std::string& exports_dir, const std::string& title, const Layout& layout);
// The name save_preview_pdf writes first: safe_file_name(title) + "-" + file_time_stamp()
// + ".pdf" in the exports folder.
std::string preview_pdf_path(const std::string& exports_dir, const std::string& title);

// The bytes make_pdf gives written as a new file at path (write_new_file's names, never
// replacing a file) a page at a time, so no more than a page of it is held: under a
// temporary name beside it (which start-up removes), taking its name once whole. Returns
// the name written; raises "Cannot write ..." when it cannot be written.
std::string write_pdf_file(const std::string& path, const Layout& layout);

class Slices;

// write_pdf_file made a slice at a time on the window's thread (Slices). Dropped before it
// finished, the layout unwinds and no file is left.
class PdfFileWork {
public:
    PdfFileWork(std::string path, Layout layout);
    ~PdfFileWork();
    PdfFileWork(const PdfFileWork&) = delete;
    PdfFileWork& operator=(const PdfFileWork&) = delete;

    // As Slices::run_for: an exception of the layout or the file passes on.
    void run_for(std::chrono::milliseconds budget);
    bool finished() const;
    // Pages written so far.
    int pages() const;
    // The name written, once finished well.
    const std::string& saved() const { return m_saved; }

private:
    std::string m_path;
    Layout m_layout;
    std::string m_saved;
    std::unique_ptr<Slices> m_slices;
};
