// The page every printed document is drawn on. A layout (invoice, voucher,
// ledger account, report, the GST forms) receives a Page and draws only
// through these operations, so one layout makes printer output, PDF files and
// the preview alike. Geometry is in points (1/72 inch) from the top-left
// corner of the paper, y downwards; text is placed by its baseline; greys run
// from 0 (black) to 255 (white).
//
// Back-ends: PdfPage (vector PDF operators, print/pdf_page.h) and the device
// pages GdiPage, RasterPdf and ShotPages (print/device_page.h).
#pragma once
#include <functional>
#include <string>

class Page {
public:
    Page() = default;
    virtual ~Page() = default;
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // The paper in points; page_size sets them before the first page.
    double width = 595;
    double height = 842;
    // The device dictated the paper (a printer): page_size leaves it alone.
    bool fixed_size = false;

    // Starts a new blank page.
    virtual void begin_page() = 0;
    // Finishes the current page; pages come out in the order they were ended.
    virtual void end_page() = 0;
    // One line of black text: left edge at x, baseline at y, `size` points.
    virtual void text(double x, double y, const std::string& text, bool bold, double size, bool italic) = 0;
    // A black straight line `width` points wide.
    virtual void line(double x1, double y1, double x2, double y2, double width) = 0;
    // Fills the rectangle whose top-left corner is (x, y) with the grey.
    virtual void fill_rect(double x, double y, double w, double h, int grey) = 0;
    // The advance width in points of the text drawn with these arguments (italic off).
    virtual double text_width(const std::string& text, bool bold, double size) = 0;
    // An encoded picture (a PNG or JPEG file's bytes) inside the box, aspect kept.
    virtual void image(double x, double y, double w, double h, const std::string& bytes) = 0;
};

// A document: draws all its pages on the Page, calling begin_page and end_page itself.
using Layout = std::function<void(Page&)>;
