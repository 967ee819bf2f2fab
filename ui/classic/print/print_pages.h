// Printing and previewing a layout from the screens: print_pages asks the
// printer form and sends the job, show_preview pushes the preview screen.
// Both report on the status line.
#pragma once
#include <string>

#include "print/page.h"
#include "print/printing.h"

class App;

// Opens the printer form on the print settings' paper (and, for a report,
// its orientation). Once accepted the layout is printed (print_in_slices: a long
// one behind the counting wait, Esc stopping it) and the status line
// shows "Sent to printer: " + title, or "Printing failed" as an error when
// the job was not accepted; a layout that throws cancels the job and its
// message is shown as an error. Cancelling the form does nothing.
void print_pages(App& app, const std::string& title, Layout layout, bool report);

// Pushes the preview of the layout, with printing and saving as PDF (each laid out
// afresh in slices, as print_pages and pdf_in_slices do). Its first pages are
// recorded now, the rest while it shows.
void show_preview(App& app, const std::string& title, Layout layout, bool report);

// Where finished print jobs go: lp, unless a test has put its own sink here.
PrintSink& printing_sink();
