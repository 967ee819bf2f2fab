// PdfPage: the vector back-end. Each operation appends one line of PDF
// content-stream operators to the page being drawn, using the four standard
// Helvetica fonts (F1 plain, F2 bold, F3 italic, F4 bold italic), which every
// PDF reader has. Their text is one-byte ASCII: the rupee sign is written
// "Rs." and any other non-ASCII character "?". Pictures are left out.
// write_vector_pdf (print/pdf_file.h) turns the pages into a file.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "print/page.h"

class PdfPage : public Page {
public:
    PdfPage();

    std::vector<std::string> pages;  // finished content streams, in order
    std::string current;             // the page being drawn

    void begin_page() override;
    void end_page() override;
    void text(double x, double y, const std::string& text, bool bold, double size, bool italic) override;
    void line(double x1, double y1, double x2, double y2, double width) override;
    void fill_rect(double x, double y, double w, double h, int grey) override;
    double text_width(const std::string& text, bool bold, double size) override;
    void image(double x, double y, double w, double h, const std::string& bytes) override;
};

// UTF-8 as one-byte text: ASCII copied, the rupee sign as "Rs.", every other
// character (or stray or cut-short byte sequence) as one "?".
std::string to_pdf_text(std::string_view utf8);

// A number as the PDF writers give it: two decimals, a point, no locale.
std::string pdf_number(double v);
