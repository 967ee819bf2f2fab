// The voucher print form and the direct voucher print actions.
#include "ui/classic/print/print_voucher.h"

#include <memory>

#include "app/app.h"
#include "core/books.h"
#include "core/voucher.h"
#include "core/voucher_io.h"
#include "print/invoice_layout.h"
#include "print/printing.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/print/print_destination.h"
#include "ui/classic/print/print_pages.h"

namespace {

// A pop-up form with the one "Print to" field; `send` runs with its value after the form has left.
std::unique_ptr<FormEditor> print_to_form(App& app, const std::string& title,
                                          std::function<void(const std::string&)> send)
{
    auto f = std::make_unique<FormEditor>();
    f->title_text = "Print: " + title;
    f->popup = true;
    f->panel_width = 720;
    f->confirm_text.clear();
    f->values["to"] = "Printer";
    FormField& to = f->add("to", "Print to", CELL_LIST, 0);
    to.list = print_to_choices;
    to.list_title = "Print to";
    App* a = &app;
    f->on_accept = [a, send = std::move(send)](FormEditor& form) {
        // The value and the action are copied before the pop, so what is printed does not depend
        // on the form once it has left the stack.
        std::string chosen = form.values["to"];
        auto action = send;
        a->pop();
        guarded_print(*a, [&] { action(chosen); });
    };
    return f;
}

Layout saved_vouchers_layout(Books& books, std::vector<int64_t> ids)
{
    // Only the ids are captured, so each voucher is looked up when the layout runs, not when the
    // form opens. The books are held by pointer and must outlive the layout.
    Books* b = &books;
    return [b, ids](Page& p) {
        for (int64_t id : ids)
            print_saved_voucher(p, *b, id);
    };
}

}

std::string voucher_print_title(Books& books, const Voucher& v)
{
    const VoucherType* t = books.vtype_by_id(v.vtype);
    // A type id that is not found still gives a usable title: number 12 becomes "Voucher 12".
    return (t ? t->name : std::string("Voucher")) + " " + v.number;
}

void print_voucher_by_id(App& app, int64_t voucher_id) { print_voucher_obj(app, load_voucher(app.books, voucher_id)); }

// The voucher is copied into the form's action and from there into the layout, so the caller may
// change or drop its own while the form is open. The layout itself is built only on accepting.
void print_voucher_obj(App& app, const Voucher& v)
{
    std::string title = voucher_print_title(app.books, v);
    App* a = &app;
    app.push(print_to_form(app, title, [a, v, title](const std::string& to) {
        Books* b = &a->books;
        Layout layout = [b, v](Page& p) { print_copies(p, *b, v); };
        send_print(*a, to, title, layout, false);
    }));
}

void print_vouchers(App& app, const std::vector<int64_t>& ids)
{
    // An empty list opens no form and only explains how to select. A single id goes to the
    // one-voucher form, titled with that voucher's name, so the counted title below starts at "2
    // vouchers".
    if (ids.empty()) {
        app.status("Select vouchers first (Space on a line, Ctrl+Space for all)", true);
        return;
    }
    if (ids.size() == 1) {
        print_voucher_by_id(app, ids.front());
        return;
    }
    std::string title = std::to_string(ids.size()) + " vouchers";
    App* a = &app;
    auto f = print_to_form(app, title, [a, ids, title](const std::string& to) {
        send_print(*a, to, title, saved_vouchers_layout(a->books, ids), false, "Vouchers");
    });
    f->notes.push_back("Each voucher prints on its own page, in the order of the report.");
    f->show_notes = true;
    app.push(std::move(f));
}

// Unlike the functions above, this asks no "Print to" question. The voucher is loaded here and
// captured by value, so the layout does not depend on this call's locals.
void print_voucher_now(App& app, int64_t voucher_id)
{
    Voucher v = load_voucher(app.books, voucher_id);
    Books* b = &app.books;
    print_pages(app, voucher_print_title(app.books, v), [b, v](Page& p) { print_copies(p, *b, v); }, false);
}

// The load comes before the file is begun, so a load that throws ends the call with nothing
// written.
std::string voucher_pdf(App& app, int64_t voucher_id)
{
    Voucher v = load_voucher(app.books, voucher_id);
    Books* b = &app.books;
    return write_pdf_file(app, voucher_print_title(app.books, v), [b, v](Page& p) { print_copies(p, *b, v); });
}

// Uses the same print_copies layout as printing and the PDF, so the pictures follow the same code
// path as the paper.
std::vector<PageShot> voucher_pages(App& app, int64_t voucher_id)
{
    Voucher v = load_voucher(app.books, voucher_id);
    Books* b = &app.books;
    return shot_pages([b, v](Page& p) { print_copies(p, *b, v); });
}
