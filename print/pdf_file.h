// PDF files: every PDF the program writes comes from make_pdf. A layout is
// drawn on 150 dpi bitmaps and each page becomes one JPEG picture (PDF 1.4);
// when no page could be made that way the layout is drawn again on a PdfPage
// and written as vector pages with the standard Helvetica fonts.
#pragma once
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
