// Reading a file into pages of positioned text: the page tree, the content
// streams with their text operators, the CTM and form XObjects.
#include "import/pdf/page_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "import/pdf/filters.h"

namespace pdf {

namespace {

constexpr std::size_t max_operands = 64;
constexpr int max_run_depth = 12;
constexpr int max_tree_depth = 40;
constexpr std::size_t max_saved = 4096;

// What a text holds outside itself.
std::size_t heap_bytes(const std::string& s)
{
    return s.capacity() > 15 ? s.capacity() : 0;
}

Matrix translate(double tx, double ty)
{
    return Matrix{1, 0, 0, 1, tx, ty};
}

Matrix matrix_of(const std::vector<ObjPtr>& items)
{
    return Matrix{number_at(items, 0), number_at(items, 1), number_at(items, 2),
                  number_at(items, 3), number_at(items, 4), number_at(items, 5)};
}

// Past an inline image: the "EI" after its "ID" that stands between white space.
bool skip_inline_image(Lexer& lex)
{
    const std::string_view d = lex.data;
    std::size_t id = d.find("ID", lex.pos);
    if (id == std::string_view::npos) return false;
    for (std::size_t p = d.find("EI", id + 2); p != std::string_view::npos; p = d.find("EI", p + 1)) {
        if ((p == 0 || is_space(d[p - 1])) && (p + 2 >= d.size() || is_space(d[p + 2]))) {
            lex.pos = p + 2;
            return true;
        }
    }
    lex.pos = d.size();
    return true;
}

void run_form(PageContext& ctx, Obj* xobjects, const Obj& name, Obj* resources, const Matrix& ctm)
{
    Obj* form = lookup(ctx.doc, xobjects, name.text);
    if (!form || form->kind != kind_dict || !form->has_stream || lookup_text(ctx.doc, form, "Subtype") != "Form") return;
    // A form already being drawn further up is not drawn again inside itself.
    for (const Obj* f : ctx.forms)
        if (f == form) return;
    Matrix m;
    if (Obj* mo = lookup(ctx.doc, form, "Matrix"); mo && mo->kind == kind_array && mo->items.size() > 5)
        m = matrix_of(mo->items);
    Obj* res = lookup(ctx.doc, form, "Resources");
    if (!res) res = resources;
    std::string data = decode_stream(ctx.doc, form);
    const HeldWhile hold(ctx.doc.budget, data.size());
    ctx.forms.push_back(form);
    try {
        run_content(ctx, data, res, matrix_multiply(m, ctm));
    } catch (...) {
        ctx.forms.pop_back();
        throw;
    }
    ctx.forms.pop_back();
}

// The page count the root of the page tree declares. A root stored on its own
// is read without building its Kids, so a tree of a million pages is refused
// before they are listed.
double declared_pages(Document& doc, Obj* root)
{
    XrefEntry e;
    if (root && root->kind == kind_ref && !doc.cache.count(root->ref_num) && doc.xref.find(root->ref_num, e) &&
        e.type == 1) {
        ObjPtr node = read_object_at(doc, e.offset, nullptr, nullptr, 1);
        return lookup_number(doc, node.get(), "Count", 0);
    }
    return lookup_number(doc, resolve(doc, root), "Count", 0);
}

// A page found by scanning, with what it inherits as the walk of the tree
// would give it: the nearest Resources and MediaBox up its Parent chain, which
// is followed no further than the walk goes deep and never through a node twice.
PageRef scanned_page(Document& doc, Obj* page)
{
    PageRef ref{nullptr, nullptr, page, nullptr};
    std::set<const Obj*> seen;
    for (Obj* node = page; node && node->kind == kind_dict && seen.size() <= max_tree_depth && seen.insert(node).second;
         node = lookup(doc, node, "Parent")) {
        if (!ref.resources) ref.resources = lookup(doc, node, "Resources");
        if (!ref.media_box) ref.media_box = lookup(doc, node, "MediaBox");
        if (!ref.rotate) ref.rotate = lookup(doc, node, "Rotate");
        if (ref.resources && ref.media_box && ref.rotate) break;
    }
    return ref;
}

// The quarter turns clockwise a viewer shows the page turned by: a Rotate
// that is no multiple of 90 is none.
int quarter_turns(const Obj* rotate)
{
    if (!rotate || rotate->kind != kind_number || !(std::fabs(rotate->number) < 1e6)) return 0;
    const double r = std::round(rotate->number);
    if (std::fabs(rotate->number - r) > 1e-6) return 0;
    const long long deg = static_cast<long long>(r);
    if (deg % 90 != 0) return 0;
    return static_cast<int>(((deg / 90) % 4 + 4) % 4);
}

void read_page(Document& doc, const PageRef& ref, PageText& page)
{
    double x0 = 0, y0 = 0, x1 = 612, y1 = 792;
    if (ref.media_box && ref.media_box->kind == kind_array && ref.media_box->items.size() >= 4) {
        double v[4];
        bool ok = true;
        for (int i = 0; i < 4; ++i) {
            Obj* o = resolve(doc, ref.media_box->items[i].get());
            ok = ok && o && o->kind == kind_number;
            v[i] = ok ? o->number : 0;
        }
        if (ok) {
            x0 = v[0];
            y0 = v[1];
            x1 = v[2];
            y1 = v[3];
        }
    }
    // The decoded content is held while the page is read.
    std::string content;
    HeldWhile hold(doc.budget);
    try {
        Obj* c = lookup(doc, ref.page, "Contents");
        if (c && c->kind == kind_dict && c->has_stream) {
            content = decode_stream(doc, c);
            hold.set(content.size());
        } else if (c && c->kind == kind_array) {
            for (const auto& item : c->items) {
                Obj* s = resolve(doc, item.get());
                if (!s || s->kind != kind_dict || !s->has_stream) continue;
                const std::string part = decode_stream(doc, s);
                if (part.size() + 1 > max_page_content - std::min(max_page_content, content.size())) throw TooLarge();
                hold.set(content.size() + part.size());
                content += part;
                content += '\n';
            }
            hold.set(content.size());
        }
    } catch (const TooLarge&) {
        throw;
    } catch (...) {
        page.width = x1 - x0;
        page.height = y1 - y0;
        return;   // content that cannot be decoded: an empty page, the others still read
    }
    // The page as shown: the media box turned clockwise by the quarter turns,
    // its shown bottom-left corner the origin; y becomes a distance from the
    // shown top when pieces are made.
    auto run = [&](int turns) {
        const double w = x1 - x0, h = y1 - y0;
        Matrix shown = translate(-x0, -y0);
        switch (turns) {
        case 1: shown = Matrix{0, -1, 1, 0, -y0, x1}; break;
        case 2: shown = Matrix{-1, 0, 0, -1, x1, y1}; break;
        case 3: shown = Matrix{0, 1, -1, 0, y1, -x0}; break;
        default: break;
        }
        page.width = turns % 2 ? h : w;
        page.height = turns % 2 ? w : h;
        PageContext ctx{doc, page, page.height, 0, {}};
        try {
            run_content(ctx, content, ref.resources, shown);
        } catch (const TooLarge&) {
            throw;
        } catch (...) {
        }
    };
    const int turns = quarter_turns(resolve(doc, ref.rotate));
    run(turns);
    if (turns != 0 && page.pieces.empty()) {
        // Nothing upright as shown: the page is read as it is stored.
        page.unread = 0;
        run(0);
    }
}
}

void collect_pages(Document& doc, Obj* node, Obj* resources, Obj* media_box, Obj* rotate, std::vector<PageRef>& pages,
                   int depth, std::set<const Obj*>& visited)
{
    // Only a dictionary is a node; one already walked is not walked again.
    if (!node || node->kind != kind_dict || depth > max_tree_depth || !visited.insert(node).second) return;
    Obj* res = lookup(doc, node, "Resources");
    Obj* box = lookup(doc, node, "MediaBox");
    Obj* turn = lookup(doc, node, "Rotate");
    Obj* kids = lookup(doc, node, "Kids");
    if (!res) res = resources;
    if (!box) box = media_box;
    if (!turn) turn = rotate;
    if (kids && kids->kind == kind_array) {
        for (const auto& kid : kids->items)
            collect_pages(doc, resolve(doc, kid.get()), res, box, turn, pages, depth + 1, visited);
        return;
    }
    if (pages.size() >= max_pages) throw TooManyPages();
    pages.push_back(PageRef{box, res, node, turn});
}

void run_content(PageContext& ctx, std::string_view content, Obj* resources, const Matrix& ctm_in)
{
    if (ctx.depth >= max_run_depth) return;
    ++ctx.depth;
    struct DepthGuard {
        int& d;
        ~DepthGuard() { --d; }
    } guard{ctx.depth};
    Document& doc = ctx.doc;
    TextState ts;
    Matrix ctm = ctm_in, tm, tlm;
    std::vector<Matrix> saved;
    std::size_t saved_lost = 0;
    std::vector<ObjPtr> ops;
    Obj* fonts = lookup(doc, resources, "Font");
    Obj* xobjects = lookup(doc, resources, "XObject");
    Lexer lex{content, 0, &doc.budget};
    lex.part_limit = max_operand_parts;
    auto next_line = [&] {
        tlm = matrix_multiply(translate(0, -ts.leading), tlm);
        tm = tlm;
    };
    auto last_is = [&](std::uint32_t kind) { return !ops.empty() && ops.back()->kind == kind; };
    for (;;) {
        ObjPtr o;
        try {
            o = parse_object(lex);
        } catch (const TooLarge&) {
            throw;
        } catch (...) {
            break;
        }
        if (!o) break;
        if (o->kind != kind_keyword) {
            ops.push_back(std::move(o));
            if (ops.size() > max_operands) ops.erase(ops.begin());
            continue;
        }
        if (++doc.budget.operators > max_operators) throw TooLarge();
        const std::string& op = o->text;
        const std::size_t n = ops.size();
        if (op == "BI") {
            if (!skip_inline_image(lex)) break;
        } else if (op == "q") {
            if (saved.size() < max_saved) saved.push_back(ctm);
            else ++saved_lost;
        } else if (op == "Q") {
            if (saved_lost > 0) {
                --saved_lost;
            } else if (!saved.empty()) {
                ctm = saved.back();
                saved.pop_back();
            }
        } else if (op == "cm") {
            if (n > 5) ctm = matrix_multiply(matrix_of(ops), ctm);
        } else if (op == "BT") {
            tm = tlm = Matrix{};
        } else if (op == "Tf") {
            if (n >= 2) {
                ts.font_size = number_at(ops, 1);
                ts.font = nullptr;
                if (ops[0]->kind == kind_name) {
                    if (Obj* fd = lookup(doc, fonts, ops[0]->text)) {
                        FontPtr& f = doc.fonts[fd];
                        if (!f) f = load_font(doc, fd);
                        ts.font = f;
                    }
                }
            }
        } else if (op == "Tc") {
            ts.char_spacing = number_at(ops, 0);
        } else if (op == "Tw") {
            ts.word_spacing = number_at(ops, 0);
        } else if (op == "Tz") {
            ts.h_scale = number_at(ops, 0) / 100;
        } else if (op == "TL") {
            ts.leading = number_at(ops, 0);
        } else if (op == "Ts") {
            ts.rise = number_at(ops, 0);
        } else if (op == "Td" || op == "TD") {
            if (op == "TD") ts.leading = -number_at(ops, 1);
            tlm = matrix_multiply(translate(number_at(ops, 0), number_at(ops, 1)), tlm);
            tm = tlm;
        } else if (op == "Tm") {
            if (n > 5) tm = tlm = matrix_of(ops);
        } else if (op == "T*") {
            next_line();
        } else if (op == "Tj") {
            if (last_is(kind_string)) show_text(ts, tm, ctm, ctx, ops.back()->text);
        } else if (op == "'") {
            if (last_is(kind_string)) {
                next_line();
                show_text(ts, tm, ctm, ctx, ops.back()->text);
            }
        } else if (op == "\"") {
            if (last_is(kind_string)) {
                if (n > 2) {
                    ts.word_spacing = number_at(ops, 0);
                    ts.char_spacing = number_at(ops, 1);
                }
                next_line();
                show_text(ts, tm, ctm, ctx, ops.back()->text);
            }
        } else if (op == "TJ") {
            if (last_is(kind_array)) {
                for (const auto& e : ops.back()->items) {
                    if (e->kind == kind_string) {
                        show_text(ts, tm, ctm, ctx, e->text);
                    } else if (e->kind == kind_number) {
                        const double tx = -e->number / 1000 * ts.font_size * ts.h_scale;
                        tm = matrix_multiply(translate(tx, 0), tm);
                    }
                }
            }
        } else if (op == "Do") {
            if (n >= 1 && ops[0]->kind == kind_name) run_form(ctx, xobjects, *ops[0], resources, ctm);
        }
        ops.clear();
        lex.parts = 0;
    }
}

void show_text(TextState& ts, Matrix& tm, const Matrix& ctm, PageContext& ctx, std::string_view bytes)
{
    if (!ts.font) {
        ctx.out.unread += bytes.size();
        return;
    }
    // The glyphs of one string lie end to end: those shown one after another
    // on the same line make one piece, as the rows would join them anyway.
    TextPiece* run = nullptr;
    Budget& budget = ctx.doc.budget;
    Glyph g;
    for (std::size_t i = 0; decode_code(*ts.font, bytes, i, g);) {
        if (g.text.empty() || g.text[0] == '\0') ++ctx.out.unread;
        const Matrix at = matrix_multiply(tm, ctm);
        const Matrix trm = matrix_multiply(Matrix{ts.font_size * ts.h_scale, 0, 0, ts.font_size, 0, ts.rise}, at);
        const double tx = (g.width * ts.font_size + ts.char_spacing + (g.one_byte_space ? ts.word_spacing : 0)) * ts.h_scale;
        const Matrix end = matrix_multiply(translate(tx, 0), at);
        const double size = std::sqrt(trm.c * trm.c + trm.d * trm.d);
        const double a = std::fabs(trm.a);
        const bool horizontal = a > 1 ? std::fabs(trm.b) < 0.01 * a : std::fabs(trm.b) < 0.01;
        const double y = ctx.top - trm.f;
        const double near = 0.01 * size;
        if (horizontal && trm.a > 0 && trm.d > 0 && g.text == " " && size > 0.5) {
            if (run && std::fabs(run->x_right - trm.e) < near && std::fabs(run->y - y) < near) {
                run->blank_after = true;
                ctx.blank_piece = static_cast<std::size_t>(run - ctx.out.pieces.data());
            }
            ctx.blank = true;
            ctx.blank_x = trm.e;
            ctx.blank_end = end.e;
            ctx.blank_y = y;
            ctx.blank_size = size;
            run = nullptr;
        } else if (horizontal && trm.a > 0 && trm.d > 0 && !g.text.empty() && g.text != " " && g.text[0] != '\0' &&
                   size > 0.5) {
            // The glyph drawn next after a space glyph, further on the same line:
            // kerning may pull it back over the space, justification push it on.
            const bool after_blank = ctx.blank && std::fabs(ctx.blank_y - y) < near && trm.e > ctx.blank_x + near &&
                                     trm.e < ctx.blank_end + 6 * ctx.blank_size;
            // A glyph a few blanks on along the blank's line: the blank did not
            // end it (one in another column far off tells nothing).
            if (ctx.blank_piece < ctx.out.pieces.size()) {
                TextPiece& before = ctx.out.pieces[ctx.blank_piece];
                if (std::fabs(before.y - y) < near && trm.e > before.x_right && trm.e < ctx.blank_end + 6 * ctx.blank_size)
                    before.blank_after = false;
            }
            ctx.blank_piece = static_cast<std::size_t>(-1);
            ctx.blank = false;
            if (!after_blank && run && run->size == size && std::fabs(run->x_right - trm.e) < near &&
                std::fabs(run->y - y) < near) {
                const std::size_t had = heap_bytes(run->text);
                run->text += g.text;
                run->x_right = end.e;
                budget.add_held(heap_bytes(run->text) - had);
            } else {
                if (++budget.pieces > max_pieces) throw TooLarge();
                budget.add_held(piece_cost + heap_bytes(g.text));
                ctx.out.pieces.push_back(TextPiece{trm.e, end.e, y, size, g.text, after_blank});
                run = &ctx.out.pieces.back();
                run->first_w = end.e - trm.e;
            }
        } else {
            run = nullptr;
        }
        tm = matrix_multiply(translate(tx, 0), tm);
    }
}

}

std::vector<pdf::PageText> read_pdf(const std::string& bytes, std::string_view password)
{
    std::vector<pdf::PageText> pages;
    read_pdf_pages(bytes, password, [&](pdf::PageText& page) { pages.push_back(std::move(page)); });
    return pages;
}

void read_pdf_pages(const std::string& bytes, std::string_view password,
                    const std::function<void(pdf::PageText&)>& on_page)
{
    using namespace pdf;
    if (bytes.size() < 8) throw std::runtime_error("This is not a PDF file");
    std::size_t header = bytes.find("%PDF");
    if (header == std::string::npos || header > 1024) throw std::runtime_error("This is not a PDF file");
    Document doc(bytes);
    load_xref(doc);
    setup_decryption(doc, password);
    std::vector<PageRef> refs;
    {
        std::set<const Obj*> visited;
        Obj* catalog = resolve(doc, dict_get(doc.trailer.get(), "Root"));
        Obj* root = dict_get(catalog, "Pages");
        if (declared_pages(doc, root) > static_cast<double>(max_pages)) throw TooManyPages();
        collect_pages(doc, resolve(doc, root), nullptr, nullptr, nullptr, refs, 0, visited);
    }
    if (refs.empty()) {
        rebuild_xref(doc);
        for (int num : doc.xref.numbers()) {
            // Only the pages are kept: each object is looked at without building its lists first.
            XrefEntry e;
            if (doc.xref.find(num, e) && e.type == 1) {
                ObjPtr peek = read_object_at(doc, e.offset, nullptr, nullptr, 1);
                if (!peek || peek->kind != kind_dict || lookup_text(doc, peek.get(), "Type") != "Page") continue;
            }
            Obj* o = doc.get_object(num).get();
            if (o && o->kind == kind_dict && lookup_text(doc, o, "Type") == "Page") {
                if (refs.size() >= max_pages) throw TooManyPages();
                refs.push_back(scanned_page(doc, o));
            }
        }
    }
    for (const PageRef& ref : refs) {
        PageText page;
        read_page(doc, ref, page);
        on_page(page);
    }
}
