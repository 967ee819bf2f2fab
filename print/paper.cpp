// The paper of the print settings.
#include "print/paper.h"

#include <algorithm>

#include "print/print_settings.h"

// Maps the paper setting to portrait points, which page_size turns for landscape reports and
// stores in the page.
PaperSize paper_points(const std::string& paper)
{
    if (paper == "A5")
        return {419.53, 595.28};
    if (paper == "Letter")
        return {612, 792};
    return {595.28, 841.89};
}

void page_size(Page& page, Books& books, bool report)
{
    if (page.fixed_size)
        return;
    PaperSize p = paper_points(print_setting(books, "paper"));
    bool landscape = report && print_setting(books, "rpt_orient") == "Landscape";
    // With the sides sorted, orientation alone decides the width: a landscape A5 report becomes
    // 595.28 across and 419.53 down.
    double shorter = std::min(p.width, p.height), longer = std::max(p.width, p.height);
    page.width = landscape ? longer : shorter;
    page.height = landscape ? shorter : longer;
}
