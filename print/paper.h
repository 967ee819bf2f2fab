// Paper sizes: the page size a layout draws on, from the company's print
// settings ("paper": "A4", "A5" or "Letter"; "rpt_orient" for reports).
#pragma once
#include <string>

#include "print/page.h"

class Books;

struct PaperSize {
    double width = 595.28;   // points, portrait
    double height = 841.89;
};

// Exactly "A5" is 419.53 x 595.28 points, exactly "Letter" 612 x 792, anything else A4.
PaperSize paper_points(const std::string& paper);

// Sets the page's width and height from the print settings before a layout's
// first page, unless the page's size is fixed (a printer's sheet). Only a
// report reads the orientation: "Landscape" puts the longer side across.
void page_size(Page& page, Books& books, bool report);
