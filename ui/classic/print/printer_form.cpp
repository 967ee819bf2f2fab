// The printer form's fields, values and accept action.
#include "ui/classic/print/printer_form.h"

#include <algorithm>
#include <charconv>

#include "app/app.h"
#include "ui/classic/framework/picklist.h"

namespace {

// Turns a PrintSetup into the text values of a form and back again. make_printer_form fills the
// values and lists, and on accepting, setup() reads them into a new PrintSetup that goes to the
// caller's print function. Both directions hold the paper to A4, A5 or Letter and the copies to 1
// to 99, so an odd value is corrected whichever way it comes in.
int copies_of(const std::string& text)
{
    // Leading digits count: "3x" gives 3 and "250" is cut to 99. Empty text, letters or a number
    // too large for an int give 1.
    int n = 1;
    auto res = std::from_chars(text.data(), text.data() + text.size(), n);
    if (res.ec != std::errc())
        n = 1;
    return std::clamp(n, 1, 99);
}

}

void PrinterForm::escape() { app->pop(); }

PrintSetup PrinterForm::setup() const
{
    // A missing key reads as empty text, which the lines below turn into A4, portrait and one
    // copy.
    auto value = [this](const char* key) {
        auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    };
    PrintSetup s;
    // The caption is only for display; it becomes an empty name here, so it is not mistaken for a
    // real printer's name.
    s.printer = value("printer") == kDefaultPrinter ? std::string() : value("printer");
    s.paper = value("paper");
    if (s.paper != "A5" && s.paper != "Letter")
        s.paper = "A4";
    s.landscape = value("orient") == "Landscape";
    s.copies = copies_of(value("copies"));
    return s;
}

std::unique_ptr<PrinterForm> make_printer_form(const std::string& title, const PrintSetup& setup,
                                               const std::vector<std::string>& printers,
                                               const std::string& default_printer,
                                               std::function<void(const PrintSetup&)> print)
{
    auto f = std::make_unique<PrinterForm>();
    f->title_text = "Print: " + title;
    f->popup = true;
    f->panel_width = 520;
    f->label_width = 180;
    f->confirm_text.clear();
    f->printers = printers;
    // Keeps the list from being empty, which front() below relies on.
    if (f->printers.empty())
        f->printers.push_back(kDefaultPrinter);

    // The setup's printer comes first, then the default one; if that name is not listed, the first
    // entry is taken, so the field starts on something the list offers.
    std::string chosen = setup.printer.empty() ? default_printer : setup.printer;
    if (std::find(f->printers.begin(), f->printers.end(), chosen) == f->printers.end())
        chosen = f->printers.front();
    f->values["printer"] = chosen;
    f->values["paper"] = setup.paper == "A5" || setup.paper == "Letter" ? setup.paper : "A4";
    f->values["orient"] = setup.landscape ? "Landscape" : "Portrait";
    f->values["copies"] = std::to_string(std::clamp(setup.copies, 1, 99));

    FormField& printer = f->add("printer", "Printer", CELL_LIST, 0);
    std::vector<std::string> names = f->printers;
    printer.list = [names] { return choice_list(names); };
    printer.list_title = "Printers";
    FormField& paper = f->add("paper", "Paper size", CELL_LIST, 0);
    paper.list = [] { return choice_list({"A4", "A5", "Letter"}); };
    paper.list_title = "Paper size";
    FormField& orient = f->add("orient", "Orientation", CELL_LIST, 0);
    orient.list = [] { return choice_list({"Portrait", "Landscape"}); };
    orient.list_title = "Orientation";
    FormField& copies = f->add("copies", "Copies", CELL_NUMBER, 0);
    copies.width = 80;

    f->on_accept = [print = std::move(print)](FormEditor& form) {
        // The values are read while the form is still on the stack. The cast holds because this
        // action is set only on the PrinterForm made here.
        PrintSetup chosen = static_cast<PrinterForm&>(form).setup();
        // The form leaves first: printing may push or show messages of its own.
        App* a = form.app;
        auto action = print;
        a->pop();
        if (action)
            action(chosen);
    };
    return f;
}
