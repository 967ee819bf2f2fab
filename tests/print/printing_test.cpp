// Printing through the printer form to a sink that keeps the job file, the
// lp and lpstat hand-off with stand-in programs, the preview pictures, and
// the preview's print and PDF actions.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "app/app.h"
#include "app/painter.h"
#include "platform/canvas.h"
#include "core/company.h"
#include "platform/printers.h"
#include "print/printing.h"
#include "tests/kit/tempdir.h"
#include "tests/print/print_kit.h"
#include "ui/classic/print/print_pages.h"
#include "ui/modern/preview/preview.h"
#include "ui/classic/print/printer_form.h"

namespace {

using printkit::run;

// Sets an environment variable for one test.
class EnvGuard {
public:
    // The name is kept as a pointer, so it must outlive the guard; the callers pass literals. The
    // old value is copied, because the setenv below may invalidate what getenv returned.
    EnvGuard(const char* name, const std::string& value) : m_name(name)
    {
        const char* old = std::getenv(name);
        // Tells an unset variable from an empty one, so that the destructor removes the first and
        // restores the second.
        m_had = old != nullptr;
        if (old)
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~EnvGuard()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had = false;
    std::string m_old;
};

// The returned layout holds copies of its arguments, so the int behind `runs` must outlive it. The
// counter goes up once per run of the layout, not per page: document(3, &runs) drawn once adds 1.
// With 0 pages the layout runs but begins no page.
Layout document(int pages, int* runs = nullptr)
{
    return [=](Page& p) {
        if (runs)
            ++*runs;
        for (int i = 0; i < pages; ++i) {
            p.begin_page();
            p.text(40, 60, "Sales Register page " + std::to_string(i + 1), true, 12, false);
            p.line(30, 70, p.width - 30, 70, 0.8);
            p.end_page();
        }
    };
}

// The tests below use ctrl('A') to accept the printer form.
Key ctrl(int32_t vk)
{
    Key k;
    k.vk = vk;
    k.ctrl = true;
    return k;
}

Key alt(int32_t vk)
{
    Key k;
    k.vk = vk;
    k.alt = true;
    return k;
}

Key plain(int32_t vk)
{
    Key k;
    k.vk = vk;
    return k;
}

// A headless App with a company open, stand-in lpstat and xdg-open first in
// PATH, job files made in a folder of the test's own, and a sink that keeps
// every job.
struct PrintHost {
    // The order of the members matters. The folders come before the two guards, whose values are
    // built from their paths, and as members are destroyed in reverse, the environment is restored
    // before the folders go.
    kit::TempDir dir, bin, tmp;
    App app;
    EnvGuard path{"PATH", bin.path() + ":/usr/bin:/bin"};
    EnvGuard tmpdir{"TMPDIR", tmp.path()};
    std::vector<PrintJob> jobs;
    std::vector<std::string> job_bytes;
    bool accept_jobs = true;

    PrintHost()
    {
        // Answers "-e" with two printer names and "-d" with Label as the default; other arguments
        // print nothing.
        kit::write_file(bin.file("lpstat"), "#!/bin/sh\ncase \"$1\" in\n-e) printf 'Office_Laser\\nLabel\\n' ;;\n"
                                             "-d) printf 'system default destination: Label\\n' ;;\nesac\n");
        chmod(bin.file("lpstat").c_str(), 0755);
        std::string seen = bin.file("xdg-open.args");
        // The arguments are written to a .part file and then renamed, so opened(), which polls for
        // the final name, cannot read a half-written list.
        kit::write_file(bin.file("xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + seen + ".part'\nmv '" + seen +
                                                  ".part' '" + seen + "'\n");
        chmod(bin.file("xdg-open").c_str(), 0755);

        app.set_program_dir(dir.path());
        app.settings.sounds = false;
        CompanyInfo info;
        info.name = "Test Traders";
        app.books.open(create_books(app.settings.data_dir, info, 0));
        app.company_open = true;
        // The bytes are read inside the sink because the job file is removed once the sink has
        // returned. The lambda holds `this`, so it must not stay installed longer than the host
        // lives.
        printing_sink() = [this](const PrintJob& job) {
            jobs.push_back(job);
            job_bytes.push_back(kit::read_file(job.file));
            return accept_jobs;
        };
    }
    ~PrintHost()
    {
        // The sink is shared by the whole program, so it goes back to lp_sink before this host
        // ends. The screens are then dropped while the database is still open.
        printing_sink() = lp_sink;
        app.retired.clear();
        app.screens.clear();
        app.books.db.close();
    }

    // Null when the top screen is of another type or there is no screen, which is how the tests
    // see that the form has closed.
    PrinterForm* form() const { return dynamic_cast<PrinterForm*>(app.top()); }

    // What the stand-in xdg-open was last given; waits for it to run.
    std::string opened()
    {
        std::string seen = bin.file("xdg-open.args");
        // Tries up to 300 times, 10 ms apart, so it gives up after about three seconds and returns
        // an empty string. What was read is deleted, so the next call waits for a new launch and
        // cannot see the old arguments.
        for (int i = 0; i < 300; ++i) {
            std::string got = kit::read_file(seen);
            if (!got.empty()) {
                unlink(seen.c_str());
                return got;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "";
    }
};

// "w x h" of the first page as pdfinfo reads it, and the page count.
std::string page_info(const kit::TempDir& dir, const std::string& pdf)
{
    // The file stays in `dir` as job.pdf, and a caller may run further tools on it.
    printkit::Run r = run({"pdfinfo", printkit::save(dir, "job.pdf", pdf)});
    std::istringstream lines(r.out);
    std::string line, pages, size;
    while (std::getline(lines, line)) {
        if (line.rfind("Pages:", 0) == 0)
            pages = line.substr(line.find_first_not_of(' ', 6));
        if (line.rfind("Page size:", 0) == 0) {
            // Skips the ten characters of "Page size:" and reads width, the "x" and height. A line
            // with 841.89 x 595.28 becomes "842 x 595".
            std::istringstream f(line.substr(10));
            double w = 0, h = 0;
            std::string x;
            f >> w >> x >> h;
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.0f x %.0f", w, h);
            size = buf;
        }
    }
    return size + ", " + pages + " pages";
}

TEST(Printing, TheFormStartsOnTheSettingsAndTheDefaultPrinter)
{
    PrintHost h;
    h.app.books.meta_set("prt.paper", "A5");
    h.app.books.meta_set("prt.rpt_orient", "Landscape");
    print_pages(h.app, "Sales Register", document(1), true);
    PrinterForm* f = h.form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title(), "Print: Sales Register");
    EXPECT_EQ(f->printers, (std::vector<std::string>{"Office_Laser", "Label"}));
    // Label is second in the list, so it is chosen as the system default and not as the first
    // name.
    EXPECT_EQ(f->values["printer"], "Label");
    EXPECT_EQ(f->values["paper"], "A5");
    EXPECT_EQ(f->values["orient"], "Landscape");
    EXPECT_EQ(f->values["copies"], "1");
    h.app.pop();

    // A voucher is always portrait.
    print_pages(h.app, "Receipt 7", document(1), false);
    ASSERT_NE(h.form(), nullptr);
    EXPECT_EQ(h.form()->values["orient"], "Portrait");
}

TEST(Printing, AnAcceptedJobIsThePdfOfTheChosenPaper)
{
    PrintHost h;
    print_pages(h.app, "Sales Register", document(2), true);
    ASSERT_NE(h.form(), nullptr);
    // Differs from the default, Label, so the job checked below shows that the form's choice is
    // carried over.
    h.form()->values["printer"] = "Office_Laser";
    h.form()->values["paper"] = "Letter";
    h.form()->values["orient"] = "Landscape";
    h.form()->values["copies"] = "2";
    h.app.dispatch_key(ctrl('A'));

    EXPECT_EQ(h.form(), nullptr);
    EXPECT_EQ(h.app.status_line.text, "Sent to printer: Sales Register");
    EXPECT_FALSE(h.app.status_line.error);
    ASSERT_EQ(h.jobs.size(), 1u);
    const PrintJob& job = h.jobs[0];
    EXPECT_EQ(job.title, "Sales Register");
    EXPECT_EQ(job.setup.printer, "Office_Laser");
    EXPECT_EQ(job.setup.copies, 2);
    EXPECT_EQ(job.setup.paper, "Letter");
    EXPECT_TRUE(job.setup.landscape);
    EXPECT_EQ(access(job.file.c_str(), F_OK), -1);  // removed once handed on

    kit::TempDir out;
    // Letter is 612 x 792 points and landscape swaps the sides. This call must come before the
    // qpdf and pdftotext runs, as it writes the job.pdf they read.
    EXPECT_EQ(page_info(out, h.job_bytes[0]), "792 x 612, 2 pages");
    EXPECT_EQ(run({"qpdf", "--check", out.file("job.pdf")}).status, 0);
    printkit::Run text = run({"pdftotext", out.file("job.pdf"), "-"});
    EXPECT_NE(text.out.find("Sales Register page 1"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Sales Register page 2"), std::string::npos) << text.out;
}

TEST(Printing, TheSheetIsTheChosenPaper)
{
    struct Row {
        const char* id;
        PrintSetup setup;
        double w, h;
        std::string info;
    };
    // The setup lists printer, paper, landscape and copies. The two numbers are the exact points
    // the layout must see, and the text holds the same size as page_info rounds it.
    const std::vector<Row> rows = {
        {"A4", {"", "A4", false, 1}, 595.28, 841.89, "595 x 842, 1 pages"},
        {"A5", {"", "A5", false, 1}, 419.53, 595.28, "420 x 595, 1 pages"},
        {"A4 landscape", {"", "A4", true, 1}, 841.89, 595.28, "842 x 595, 1 pages"},
        {"Letter", {"", "Letter", false, 1}, 612, 792, "612 x 792, 1 pages"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        kit::TempDir out;
        std::string bytes;
        double w = 0, h = 0;
        bool fixed = false;
        PrintResult ok = print_job(
            r.setup, "T",
            [&](Page& p) {
                // The layout notes what it was given through references; print_job has run it by
                // the time it returns, so the values can be checked afterwards.
                fixed = p.fixed_size;  // page_size leaves a printer's sheet alone
                w = p.width;
                h = p.height;
                document(1)(p);
            },
            [&](const PrintJob& j) {
                bytes = kit::read_file(j.file);
                return true;
            });
        EXPECT_TRUE(ok);
        EXPECT_TRUE(fixed);
        EXPECT_EQ(w, r.w);
        EXPECT_EQ(h, r.h);
        EXPECT_EQ(page_info(out, bytes), r.info);
    }
}

TEST(Printing, ARefusedJobIsAFailure)
{
    PrintHost h;
    // The sink still records the job before it returns false, hence one job along with the failure
    // message.
    h.accept_jobs = false;
    print_pages(h.app, "Day Book", document(1), false);
    h.app.dispatch_key(ctrl('A'));
    EXPECT_EQ(h.jobs.size(), 1u);
    EXPECT_EQ(h.app.status_line.text, "Printing failed");
    EXPECT_TRUE(h.app.status_line.error);
}

TEST(Printing, FailureKeepsThePrintingCommandsOwnWords)
{
    PrintHost h;
    printing_sink() = lp_sink;
    kit::write_file(h.bin.file("lp"), "#!/bin/sh\necho 'lp: The printer or class does not exist.' >&2\nexit 1\n");
    chmod(h.bin.file("lp").c_str(), 0755);
    print_pages(h.app, "Day Book", document(1), false);
    h.app.dispatch_key(ctrl('A'));
    EXPECT_EQ(h.app.status_line.text, "Printing failed: lp: The printer or class does not exist.");
    EXPECT_TRUE(h.app.status_line.error);
}

TEST(Printing, AFreshMachineGetsCupsClient)
{
    // The package list of the script that installs what the program needs.
    const std::string deps = kit::read_file(std::string(TAMSO_TEST_DATA) + "/../../scripts/deps.sh");
    const size_t list = deps.find("pkgs=(");
    ASSERT_NE(list, std::string::npos);
    // Takes the text from "pkgs=(" to the first closing bracket, so a bracket inside the list
    // would cut it short.
    const std::string pkgs = deps.substr(list, deps.find(')', list) - list);
    // The blank in front keeps a longer name that merely ends in "cups-client" from matching. It
    // also means the package cannot stand directly after the opening bracket or at the start of a
    // line.
    EXPECT_NE(pkgs.find(" cups-client"), std::string::npos) << pkgs;
}

TEST(Printing, ALayoutThatThrowsCancelsTheJob)
{
    PrintHost h;
    print_pages(h.app, "Voucher",
                [](Page& p) {
                    p.begin_page();
                    p.text(10, 10, "half a page", false, 9, false);
                    // Thrown while a page is still open, so the job has to be dropped with a page
                    // half drawn.
                    throw std::runtime_error("Voucher not found");
                },
                false);
    h.app.dispatch_key(ctrl('A'));
    EXPECT_TRUE(h.jobs.empty());
    EXPECT_EQ(h.app.status_line.text, "Voucher not found");
    EXPECT_TRUE(h.app.status_line.error);
    EXPECT_EQ(h.form(), nullptr);
    // No job file is left behind.
    printkit::Run ls = run({"ls", "-A", h.tmp.path()});
    EXPECT_EQ(ls.out, "");
}

TEST(Printing, NoPageIsNoJob)
{
    PrintHost h;
    // The layout finishes without an error but begins no page, and the sink must not be called for
    // it.
    print_pages(h.app, "Empty", document(0), false);
    h.app.dispatch_key(ctrl('A'));
    EXPECT_TRUE(h.jobs.empty());
    EXPECT_EQ(h.app.status_line.text, "Printing failed");
}

TEST(Printing, CancellingTheFormDoesNothing)
{
    PrintHost h;
    int runs = 0;
    print_pages(h.app, "Sales Register", document(1, &runs), true);
    h.form()->values["copies"] = "3";  // changed, and still no question
    h.app.dispatch_key(plain(VK_ESCAPE));
    EXPECT_EQ(h.app.top(), nullptr);
    EXPECT_TRUE(h.jobs.empty());
    // Opening the form does not draw the document; the layout waits until the form is accepted.
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(h.app.status_line.text, "");
}

TEST(Printing, LpAndLpstatGetTheirArguments)
{
    kit::TempDir bin, tmp;
    EnvGuard path("PATH", bin.path());
    printkit::fake_program(bin, "lp", 0, "request id is Office_Laser-7 (1 file(s))\n");
    PrintJob job{{"Office Laser; rm -rf /", "A5", true, 3}, "Sales $(Register)", "/tmp/tamso-print-x.pdf"};
    EXPECT_TRUE(lp_sink(job));
    // The recording has one argument per line, so a printer name with blanks and a semicolon on a
    // single line was passed as one argument and not split by a shell. Landscape is set in the job
    // but adds no option.
    EXPECT_EQ(kit::read_file(bin.file("lp.args")),
              "-d\nOffice Laser; rm -rf /\n-n\n3\n-o\nmedia=A5\n-t\nSales $(Register)\n/tmp/tamso-print-x.pdf\n");

    job.setup.printer.clear();  // the default printer: no -d
    // A paper that lp_sink does not know is sent as A4, and a copy count of 0 is raised to 1.
    job.setup.paper = "Tabloid";
    job.setup.copies = 0;
    EXPECT_TRUE(lp_sink(job));
    EXPECT_EQ(kit::read_file(bin.file("lp.args")),
              "-n\n1\n-o\nmedia=A4\n-t\nSales $(Register)\n/tmp/tamso-print-x.pdf\n");

    printkit::fake_program(bin, "lp", 1);
    EXPECT_FALSE(lp_sink(job));
    unlink(bin.file("lp").c_str());
    // A program that cannot be started gives false, just like one that exits with an error.
    EXPECT_FALSE(lp_sink(job));  // no CUPS at all

    printkit::fake_program(bin, "lpstat", 0, "Office_Laser\nLabel\n");
    plat::PrinterList list = plat::list_printers();
    EXPECT_EQ(list.names, (std::vector<std::string>{"Office_Laser", "Label"}));
    EXPECT_EQ(list.default_name, "");  // the answer to -d names no printer of the list
    unlink(bin.file("lpstat").c_str());
    EXPECT_TRUE(plat::list_printers().names.empty());
}

TEST(Printing, PreviewPictures)
{
    int runs = 0;
    std::vector<PageShot> shots = shot_pages(document(3, &runs));
    // One run of the layout yields all three pictures.
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(shots.size(), 3u);
    for (const PageShot& s : shots) {
        EXPECT_EQ(s.pixel_width, 992);
        EXPECT_EQ(s.pixel_height, 1403);
        ASSERT_TRUE(s.bitmap);
        EXPECT_EQ(s.bitmap->w, 992);
    }
    // Also empties the vector, so no entry is left pointing at a freed picture.
    free_preview_bitmaps(shots);
    EXPECT_TRUE(shots.empty());
}

TEST(Printing, PreviewPrintsAndSaves)
{
    PrintHost h;
    int runs = 0;
    show_preview(h.app, "Sales Register", document(2, &runs), true);
    auto* preview = dynamic_cast<mui::PreviewScr*>(h.app.top());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->title(), "Preview - Sales Register");
    EXPECT_EQ(preview->pages().size(), 2u);
    // Opening the preview draws the layout once; the later counts build on this one.
    EXPECT_EQ(runs, 1);

    // The page fitted into the area, white on the screen's background.
    plat::Canvas canvas(800, 600);
    {
        Painter p(canvas, 1.0);
        preview->paint(p, Rect{0, 0, 800, 600});
    }
    EXPECT_EQ(canvas.pixel(400, 300), plat::rgb(255, 255, 255));
    // A page filling the height of 600 would be about 600 x 992 / 1403 = 424 pixels wide. Centred,
    // it starts no further left than 188, so x = 100 lies on the background.
    EXPECT_EQ(canvas.pixel(100, 300), Palette::page);
    EXPECT_EQ(preview->page(), 0);
    h.app.dispatch_key(plain(VK_NEXT));
    // The second Page Down has no page to go to, so the index, counted from 0, stays at 1.
    h.app.dispatch_key(plain(VK_NEXT));
    EXPECT_EQ(preview->page(), 1);

    preview->save_pdf();  // the Save PDF button
    std::string prefix = h.app.exports_dir + "/Sales_Register-";
    // Asserted because the path is cut out of this text next: "PDF saved: " is 11 characters long,
    // and what follows is the full path.
    ASSERT_EQ(h.app.status_line.text.rfind("PDF saved: " + prefix, 0), 0u) << h.app.status_line.text;
    std::string path = h.app.status_line.text.substr(11);
    EXPECT_EQ(kit::read_file(path).substr(0, 8), "%PDF-1.4");
    EXPECT_EQ(h.opened(), path + "\n");
    EXPECT_EQ(runs, 2);  // drawn afresh for the file

    h.app.dispatch_key(alt('P'));
    ASSERT_NE(h.form(), nullptr);
    EXPECT_EQ(h.form()->title(), "Print: Sales Register");
    h.app.dispatch_key(ctrl('A'));
    // The form opened on top of the preview and closed again after the job, so the same preview
    // object is back on top.
    EXPECT_EQ(h.app.top(), preview);
    EXPECT_EQ(h.jobs.size(), 1u);
    // Printing runs the layout once more: one run for the pictures, one for the saved file and one
    // for the job.
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(h.app.status_line.text, "Sent to printer: Sales Register");
}

TEST(Printing, ShellActions)
{
    PrintHost h;
    shell_open_utf8("/srv/exports/a file; $(x).pdf");
    // Blank, semicolon and $(x) come back unchanged on one line, so the path reached xdg-open as a
    // single argument that no shell had expanded.
    EXPECT_EQ(h.opened(), "/srv/exports/a file; $(x).pdf\n");
    show_in_explorer("/srv/exports/a file.pdf");
    // The file name is cut off and its folder is opened instead.
    EXPECT_EQ(h.opened(), "/srv/exports\n");
}

}
