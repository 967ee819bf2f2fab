// The entry of the PDF text reader: every page of a file with its size and the
// text drawn on it in pieces (a glyph, or the glyphs of one string that lie end
// to end on a line), each placed by its left and right edge, its baseline and
// its size in points from the page's top-left corner. Only text is followed:
// paths, images and colours are skipped. Password-protected files open with
// the user's or the owner's password.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "import/pdf/decrypt.h"
#include "import/pdf/document.h"
#include "import/pdf/font.h"

namespace pdf {

struct TextPiece {
    double x = 0;        // left edge, from the page's left edge
    double x_right = 0;  // pen position after the glyph
    double y = 0;        // baseline, down from the page's top edge
    double size = 0;     // rendered font size
    std::string text;    // UTF-8
    bool after_blank = false;   // drawn right after a space glyph of its own: a blank, however narrow
    bool blank_after = false;   // a space glyph drawn right after it ends its line: a blank cut after it
    double first_w = 0;         // the advance of its first glyph (0 when not known)
};

struct PageText {
    double width = 0;
    double height = 0;
    std::vector<TextPiece> pieces;
    std::uint64_t unread = 0;   // codes shown whose text is not known (no font, or a font that maps them to none)
};

struct PageRef {
    Obj* media_box = nullptr;
    Obj* resources = nullptr;
    Obj* page = nullptr;
    Obj* rotate = nullptr;   // the page's Rotate, own or inherited
};

struct PageContext {
    Document& doc;
    PageText& out;
    double top = 0;
    int depth = 0;
    std::vector<const Obj*> forms;   // the forms on the current Do chain
    // The last space glyph drawn, until the next glyph: where it began and ended, its baseline and size.
    bool blank = false;
    double blank_x = 0, blank_end = 0, blank_y = 0, blank_size = 0;
    // The piece that space glyph followed, until a glyph is drawn after it on its line.
    std::size_t blank_piece = static_cast<std::size_t>(-1);
};

struct TextState {
    double char_spacing = 0;
    double word_spacing = 0;
    double h_scale = 1;
    double leading = 0;
    double rise = 0;
    double font_size = 0;
    FontPtr font;
};

// Walks the page tree; a node already walked is not walked again. Throws
// TooManyPages past max_pages pages. resources, media_box and rotate are what
// the node inherits.
void collect_pages(Document& doc, Obj* node, Obj* resources, Obj* media_box, Obj* rotate, std::vector<PageRef>& pages,
                   int depth, std::set<const Obj*>& visited);
void run_content(PageContext& ctx, std::string_view content, Obj* resources, const Matrix& ctm);
void show_text(TextState& ts, Matrix& tm, const Matrix& ctm, PageContext& ctx, std::string_view bytes);

}

// The pages of a PDF file, each as it is shown: a page whose Rotate turns it
// is read turned, its width and height those shown and its pieces placed from
// the shown top-left corner, so text drawn turned the other way is upright
// (a page that shows no upright text so is read as stored). password is
// empty when none was typed. Throws
// "This is not a PDF file", "This is not a PDF file, or it is damaged", the
// certificate message, "This PDF is too large to read", pdf::TooManyPages (as
// soon as the page tree's root says so) or pdf::NeedPassword.
std::vector<pdf::PageText> read_pdf(const std::string& bytes, std::string_view password);
// The same pages handed to on_page one at a time as each is read, the page
// not kept after: a long file is read without holding every page's text.
void read_pdf_pages(const std::string& bytes, std::string_view password,
                    const std::function<void(pdf::PageText&)>& on_page);
