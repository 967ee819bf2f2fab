// The printer form: which printer, the paper, the orientation and the number
// of copies, in place of the system's print dialog. Accepting leaves the form
// and hands the choice on; Esc leaves it and nothing happens.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "print/printing.h"
#include "ui/classic/framework/form_editor.h"

class App;

class PrinterForm : public FormEditor {
public:
    // Cancelling is silent: no question, no message.
    void escape() override;

    // The setup the form's values describe.
    PrintSetup setup() const;

    std::vector<std::string> printers;  // as listed in the form
};

// The caption of the printer list's entry that means the system's default printer.
inline constexpr const char* kDefaultPrinter = "Default printer";

// The form titled "Print: " + title, filled from `setup`, listing `printers`
// (with `default_printer` chosen when setup names none); `print` runs with
// the chosen setup after the form has left the stack.
std::unique_ptr<PrinterForm> make_printer_form(const std::string& title, const PrintSetup& setup,
                                               const std::vector<std::string>& printers,
                                               const std::string& default_printer,
                                               std::function<void(const PrintSetup&)> print);
