// The report export form and its action. The action runs inside the form's
// accept on the window's thread: it makes the bytes with the writer of the
// chosen format, writes them whole (the old file stays when that fails) and
// reports the path. A failure leaves the form open with its values. A GST
// return read from every voucher of a period of many vouchers, and the file of
// a report of many lines, are made on a worker instead, through a connection of
// its own, behind the wait screen.
#include "ui/classic/gst/export_form.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/app.h"
#include "gst/gstr3b.h"
#include "print/gstr1_tables.h"
#include "print/gstr3b_pdf.h"
#include "print/output.h"
#include "print/pdf_file.h"
#include "print/printing.h"
#include "print/report_files.h"
#include "print/report_stream.h"
#include "reports/csv.h"
#include "reports/report.h"
#include "reports/report_pages.h"
#include "reports/run.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/framework/picklist.h"
#include "ui/classic/gst/gstr1_outputs.h"
#include "util/text.h"

namespace {

const char* const kAsReturn = "As GST return (to file on the portal)";
const char* const kAsReport = "As report";

bool is_gst_return(const std::string& kind) { return kind == "gstr1" || kind == "gstr3b"; }

bool as_return(FormEditor& f) { return f.values["as"].rfind("As GST", 0) == 0; }

std::vector<std::string> format_choices(FormEditor& f, const std::string& kind)
{
    if (!as_return(f)) return {"Excel (.xls)", "XML (Excel 2003)", "PDF", "HTML", "CSV (comma separated)"};
    if (kind == "gstr1")
        return {"Spreadsheet - GST offline tool (.xlsx)", "JSON - upload on the portal", "PDF - GSTR-1 tables"};
    return {"PDF - FORM GSTR-3B"};
}

// Choosing the report after a GST format, or the return after a report
// format, takes a format that fits the choice.
void on_change(FormEditor& f, const std::string& key)
{
    if (key != "as") return;
    std::string& fmt = f.values["fmt"];
    const bool gst_format = fmt.find("GST") != std::string::npos || fmt.find("JSON") != std::string::npos;
    if (!as_return(f) && gst_format) fmt = "Excel (.xls)";
    if (as_return(f) && !gst_format) fmt.clear();
}

bool begins(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The file's bytes and extension for the format.
std::pair<std::string, std::string> produce(Books& books, const RTable& table, const std::string& fmt)
{
    if (begins(fmt, "Spreadsheet")) return {gstr1_offline_workbook(books, table.from, table.to), ".xlsx"};
    if (begins(fmt, "JSON")) return {gstr1_portal_json(books, table.from, table.to), ".json"};
    if (fmt == "PDF - GSTR-1 tables") {
        RTable joined = gstr1_tables_table(books, table.from, table.to);
        return {make_pdf([&books, &joined](Page& page) { draw_gstr1_tables(page, books, joined); }), ".pdf"};
    }
    if (fmt == "PDF - FORM GSTR-3B") {
        Gstr3bData data = gstr3b_compute(books, table.from, table.to);
        return {make_pdf([&books, data](Page& page) { gstr3b_pdf(page, books, data); }), ".pdf"};
    }
    if (begins(fmt, "Excel")) return {report_xml_2003(books, table), ".xls"};
    if (begins(fmt, "XML")) return {report_xml_2003(books, table), ".xml"};
    if (fmt == "PDF") return {make_pdf([&books, &table](Page& page) { print_report_table(page, books, table); }), ".pdf"};
    if (fmt == "HTML") return {report_html(books, table), ".html"};
    return {"\xEF\xBB\xBF" + report_csv(table), ".csv"};
}

// The file proposed by the form, made unique: two exports within one second
// would otherwise share the time-stamped name, and the second would replace
// the first.
std::filesystem::path unused(const std::filesystem::path& dir, const std::string& name, const std::string& ext)
{
    std::filesystem::path p = dir / (name + ext);
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(p, ec) && n < 10000; ++n) p = dir / (name + "-" + std::to_string(n) + ext);
    return p;
}

// Lines of a report past which its file is made behind the wait screen: well under a tenth of
// a second of writing below it.
constexpr size_t kLongExportLines = 20000;
// Pages are drawn: a PDF of many fewer lines takes as long.
constexpr size_t kLongPdfLines = 2000;

// Whether the format reads every voucher of the period (the returns' own files), and the
// period holds more than the window reads at once.
// The GST returns' own files, read from the period's vouchers.
bool fmt_reads_vouchers(const std::string& fmt)
{
    return begins(fmt, "Spreadsheet") || begins(fmt, "JSON") || fmt == "PDF - GSTR-1 tables" ||
           fmt == "PDF - FORM GSTR-3B";
}

bool made_behind_wait(Books& books, const RTable& table, const std::string& fmt)
{
    if (!fmt_reads_vouchers(fmt)) {
        // A report's own file of many lines (the Day Book of a long year) is written on a
        // worker too: it reads nothing new, but writing it takes more than a moment.
        size_t lines = 0;
        for (const RSection& s : table.sections) lines += s.rows.size();
        return lines > (fmt == "PDF" ? kLongPdfLines : kLongExportLines);
    }
    RQuery q;
    q.kind = "gstr1sec"; // a table of GSTR-1 in detail reads the same
    q.from = table.from;
    q.to = table.to;
    return builds_slowly(books, q);
}

// What the form asks for, read before the file is made.
struct Target {
    std::string fmt, name, dir;
    bool proposed = false; // the name the form proposed: made unique
    bool open = false;
};

// Writes the bytes where the form asked; the form goes, and the path shows.
void write_export(App& app, FormEditor& form, const Target& t, const std::string& bytes, const std::string& ext)
{
    std::filesystem::path path = std::filesystem::path(t.dir) / (t.name + ext);
    if (t.proposed) path = unused(std::filesystem::path(t.dir), t.name, ext);
    const std::string file = path.string();
    write_file_utf8(file, bytes);
    app.exports_dir = t.dir;
    if (app.top() == &form) app.pop(); // the form goes when the next key comes; nothing below touches it
    if (t.open) shell_open_utf8(file);
    app.status("Exported: " + file, false);
}

// The file of a long report written on a worker as the report is read afresh, a piece at a
// time, through books of its own: the wait counts the vouchers read and Esc stops it, leaving
// no file (a file of that name stays as it was).
void export_pieces(App& app, const RTable& table, FormEditor& form, const Target& t, const ReportPieces& pieces)
{
    const std::string ext = report_file_extension(t.fmt);
    std::filesystem::path path = std::filesystem::path(t.dir) / (t.name + ext);
    if (t.proposed) path = unused(std::filesystem::path(t.dir), t.name, ext);
    const std::string file = path.string();
    auto progress = std::make_shared<WaitProgress>();
    progress->what = report_piece_unit(pieces.query);
    auto stopped = std::make_shared<bool>(false);
    App* a = &app;
    FormEditor* f = &form;
    app.wait_job(
        "Exporting " + table.title, "Writing every line of the report - this can take a while on big books",
        [a, path = app.books.path, today = app.books.today, pieces, fmt = t.fmt, file, progress, stopped] {
            a->with_own_books(path, [&](Books& own) {
                own.today = today; // the window's working date, as when made at once
                ReportFileStream out(own, file, fmt);
                const bool whole = read_report_pieces(
                    own, pieces, [&](RTable& piece, bool first, bool last) { out.piece(piece, first, last); },
                    a->counts_into(progress));
                if (whole) out.commit();
                *stopped = !whole;
            });
        },
        [a, f, t, file, stopped](const std::string& failure) {
            const bool form_on_top = a->top() == f;
            if (!failure.empty()) {
                // The form stays with its values and the message, as when made at once.
                if (form_on_top) f->error_text = failure;
                else a->status(failure, true);
            } else if (*stopped) {
                if (form_on_top) a->pop();
                a->status("Stopped - no file was written", true);
            } else {
                a->exports_dir = t.dir;
                if (form_on_top) a->pop();
                if (t.open) shell_open_utf8(file);
                a->status("Exported: " + file, false);
            }
            a->repaint();
        },
        progress);
}

}

void export_action(App& app, const RTable& table, FormEditor& form, const ReportPieces* pieces)
{
    Target t;
    t.fmt = form.values["fmt"];
    if (t.fmt.empty()) throw std::runtime_error("Choose the file format");
    t.name = trim(form.values["name"]);
    if (t.name.empty()) t.name = safe_file_name(table.title);
    t.proposed = t.name == form.values["proposed"];
    t.dir = trim(form.values["dir"]);
    t.open = form.values["open"] == "Yes";
    if (pieces && !fmt_reads_vouchers(t.fmt)) {
        export_pieces(app, table, form, t, *pieces);
        return;
    }
    if (!made_behind_wait(app.books, table, t.fmt)) {
        auto [bytes, ext] = produce(app.books, table, t.fmt);
        write_export(app, form, t, bytes, ext);
        return;
    }
    auto made = std::make_shared<std::pair<std::string, std::string>>();
    App* a = &app;
    FormEditor* f = &form;
    app.wait_job(
        "Exporting " + table.title,
        fmt_reads_vouchers(t.fmt) ? "Reading the period's vouchers - this can take a while on big books"
                                  : "Writing every line of the report - this can take a while on big books",
        [a, path = app.books.path, today = app.books.today, table = std::make_shared<const RTable>(table), fmt = t.fmt,
         made] {
            a->with_own_books(path, [&](Books& own) {
                own.today = today; // the window's working date, as when made at once
                *made = produce(own, *table, fmt);
            });
        },
        [a, f, t, made](const std::string& failure) {
            // The form stays with its values and the message, as when made at once.
            const bool form_on_top = a->top() == f;
            try {
                if (!failure.empty()) throw std::runtime_error(failure);
                write_export(*a, *f, t, made->first, made->second);
            } catch (const std::exception& e) {
                if (form_on_top) f->error_text = e.what();
                else a->status(e.what(), true);
            }
            a->repaint();
        });
}

void export_report(App& app, const RTable& table, const std::optional<ReportPieces>& pieces)
{
    auto form = std::make_unique<FormEditor>();
    FormEditor* f = form.get();
    const std::string kind = table.kind;
    const bool gst = is_gst_return(kind);
    f->title_text = "Export: " + table.title;
    f->popup = true;
    f->panel_width = 820;
    f->label_width = 220;
    f->confirm_text.clear();

    f->values["as"] = gst ? kAsReturn : kAsReport;
    f->values["fmt"] = kind == "gstr1" ? "Spreadsheet - GST offline tool (.xlsx)"
                       : kind == "gstr3b" ? "PDF - FORM GSTR-3B"
                                          : "Excel (.xls)";
    f->values["dir"] = app.exports_dir;
    f->values["name"] = safe_file_name(table.title) + "-" + file_time_stamp();
    f->values["open"] = "Yes";
    // Not a field: the name proposed, to know whether the user kept it.
    f->values["proposed"] = f->values["name"];

    FormField& as = f->add("as", "Export", CELL_LIST, 0);
    as.list = [gst] { return gst ? choice_list({kAsReturn, kAsReport}) : choice_list({kAsReport}); };
    as.list_title = "Export";
    as.show_if = [gst] { return gst; };
    FormField& fmt = f->add("fmt", "File format", CELL_LIST, 0);
    fmt.list = [f, kind] { return choice_list(format_choices(*f, kind)); };
    fmt.list_title = "Formats";
    f->add("dir", "Folder", CELL_TEXT, 0).width = 440;
    f->add("name", "File name", CELL_TEXT, 0).width = 440;
    f->add("open", "Open the file after export", CELL_YESNO, 0);

    f->on_change = on_change;
    auto copy = std::make_shared<const RTable>(table);
    App* a = &app;
    f->on_accept = [a, copy, pieces](FormEditor& form) { export_action(*a, *copy, form, pieces ? &*pieces : nullptr); };
    app.push(std::move(form));
}
