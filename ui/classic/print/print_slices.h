// A layout printed or written to a PDF file on the window's thread (its layout reads the
// window's books), a slice of time at a time: the first slice at once, and when the
// document is longer, the rest behind the counting wait, which shows the pages done and
// stops on Esc. Stopped, nothing reaches the printer and no file is left.
#pragma once
#include <functional>
#include <string>

#include "print/page.h"
#include "print/printing.h"

class App;

// Writes the layout's PDF as a new file at path (write_pdf_file's names), then `done` with
// the name written. Stopped: "Stopped - no file was written"; a failure: its message; both
// on the status line as errors, and `done` does not run.
void pdf_in_slices(App& app, const std::string& title, const std::string& path, Layout layout,
                   std::function<void(const std::string& path)> done);

// Prints the layout on the setup (print_job) and says how it went on the status line:
// "Sent to printer: " + title, "Printing failed", the layout's failure, or "Stopped -
// nothing was sent to the printer".
void print_in_slices(App& app, const PrintSetup& setup, const std::string& title, Layout layout, PrintSink sink);
