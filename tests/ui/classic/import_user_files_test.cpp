// Every file an import opens by the user's choice (an Excel workbook, a bank statement,
// the Generate Sales item list) must be a regular file within its reader's bound: a FIFO
// nobody writes to or a device without end is refused at once with a clear message.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <string>

#include "tests/ui/classic/menus_host.h"
#include "ui/classic/framework/table_preview.h"
#include "ui/classic/import/bank_import.h"
#include "ui/classic/import/excel_import.h"
#include "ui/classic/tools/item_list.h"
#include "tests/kit/program.h"

namespace {

struct PickFile {
    explicit PickFile(const std::string& path) { setenv("QV_PICK_FILE", path.c_str(), 1); }
    ~PickFile() { unsetenv("QV_PICK_FILE"); }
};

}

TEST(ImportUserFiles, FifosAndDevicesAreRefusedAtOnce)
{
    test::MenusHost h;
    h.open_new_company();
    const std::string fifo = h.dir.file("pipe.xlsx");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string pdf_fifo = h.dir.file("pipe.pdf");
    ASSERT_EQ(::mkfifo(pdf_fifo.c_str(), 0600), 0);
    struct Route {
        const char* id;
        std::function<std::string(const std::string& path)> open; // the status the route leaves
    };
    const Route routes[] = {
        {"excel ledgers",
         [&h](const std::string& path) {
             PickFile pick(path);
             import_excel(h.app, false);
             return h.app.status_line.text;
         }},
        {"excel items",
         [&h](const std::string& path) {
             PickFile pick(path);
             import_excel(h.app, true);
             return h.app.status_line.text;
         }},
        {"bank statement",
         [&h](const std::string& path) {
             PickFile pick(path);
             bank_import(h.app);
             return h.app.status_line.text;
         }},
        {"generate sales item list",
         [&h](const std::string& path) {
             try {
                 read_item_list(h.app.books, path);
             } catch (const std::exception& e) {
                 return std::string(e.what());
             }
             return std::string("read");
         }},
    };
    for (const Route& r : routes) {
        for (const std::string& path : {std::string(r.id[0] == 'b' ? pdf_fifo : fifo), std::string("/dev/zero")}) {
            SCOPED_TRACE(std::string(r.id) + " " + path);
            h.app.status("", false);
            Screen* below = h.app.top();
            const auto t0 = std::chrono::steady_clock::now();
            const std::string said = r.open(path);
            EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(kit::scaled_ms(5000)));
            EXPECT_EQ(said, path + " is not a file that can be read");
            EXPECT_EQ(h.app.top(), below);
        }
    }
}
