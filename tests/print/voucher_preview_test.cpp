// A saved invoice previewed with the real printing behind it: its title and
// page label, and Save PDF writing a PDF that qpdf finds sound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/app.h"
#include "core/company.h"
#include "core/save_masters.h"
#include "quick/doc_save.h"
#include "quick/documents.h"
#include "tests/kit/tempdir.h"
#include "tests/print/print_kit.h"
#include "ui/classic/classic_screens.h"
#include "ui/modern/preview/preview.h"

namespace {

// The Classic screens with no Modern sections beside them.
class ClassicOnly final : public ClassicScreens {
public:
    std::unique_ptr<Screen> open_section(App&, const std::string&) override { return nullptr; }
    bool modern_vkey(App&, const Key&) override { return false; }
    bool icon(Painter&, int, int, int, char16_t, Colour) override { return false; }
};

TEST(VoucherPreview, SavedSaleShowsItsOnePageAndSavesASoundPdf)
{
    kit::TempDir dir, bin;
    // The stub's directory goes in front of the old PATH, so a search for xdg-open finds the stub
    // before one installed on the machine.
    printkit::fake_program(bin, "xdg-open", 0);
    // Copied into a string before setenv, because the pointer getenv returns may not survive a
    // change to the variable.
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.path() + ":" + old_path).c_str(), 1);

    App app;
    app.set_program_dir(dir.path());
    app.settings.sounds = false;
    app.ui = std::make_unique<ClassicOnly>();
    CompanyInfo info;
    info.name = "Demo Traders";
    info.books_from = 20260401;
    info.fy_from = 20260401;
    app.books.open(create_books(app.settings.data_dir, info, 0));
    app.company_open = true;
    app.books.ensure_tax_ledgers();
    Item it;
    it.name = "Widget";
    it.gst_rate = 18;
    it.unit = app.books.unit_by_symbol("Nos")->id;
    quick::Doc d;
    d.kind = quick::Kind::Sale;
    d.date = 20260605;
    // The rate is in rupees and the payment in paise: 3 x 100.00 is 300.00, 18% GST adds 54.00,
    // and 354.00 is 35400. No party is set, so this is a walk-in bill, and save_doc refuses one
    // that is not paid in full.
    d.rows = {{.item = save_item(app.books, it), .qty = 3, .rate = 100}};
    d.payments = {{"Cash", 0, "", 35400}};
    const int64_t id = quick::save_doc(app.books, d);

    mui::preview_voucher(app, id);
    // The cast gives null when another kind of screen is on top, so the assertion must come before
    // s is used.
    auto* s = dynamic_cast<mui::PreviewScr*>(app.top());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->title(), "Preview - Sales 1");
    EXPECT_EQ(s->page_label(), "1 / 1");
    ASSERT_TRUE(s->pages()[0].bitmap);

    s->save_pdf();
    const std::string prefix = "PDF saved: ";
    // rfind with position 0 tests for a prefix. It has to hold before the substr below, which
    // takes the rest of the status line as the path.
    ASSERT_EQ(app.status_line.text.rfind(prefix, 0), 0u) << app.status_line.text;
    const std::string path = app.status_line.text.substr(prefix.size());
    // The slash keeps a sibling folder whose name merely begins like exports_dir from passing.
    EXPECT_EQ(path.rfind(app.exports_dir + "/", 0), 0u) << path;
    const printkit::Run check = printkit::run({"qpdf", "--check", path});
    EXPECT_EQ(check.status, 0) << check.out;
    setenv("PATH", old_path.c_str(), 1);
}

}
