// The export form of a report on screen, "Export: <title>": what to write
// (the report, or for GSTR-1 and GSTR-3B the return in a form the GST portal
// or its offline tool takes), the file format, folder, name, and whether to
// open the file afterwards. Accepting writes the file from the table as it
// was when the form opened, remembers the folder as the exports folder for
// the rest of the run and shows "Exported: <path>".
//
// A long report a screen shows a page of (`pieces`) is read afresh for its file, a piece at
// a time on a worker, and its file written as it is read, behind a wait that counts how far
// it got and stops on Esc, leaving no file.
#pragma once
#include <optional>
#include <string>

#include "reports/report_pages.h"

class App;
class FormEditor;
struct RTable;

// Pushes the export form of the report; nothing is written until it is accepted.
void export_report(App& app, const RTable& table, const std::optional<ReportPieces>& pieces = std::nullopt);

// The accept action: writes the file the form's values ask for; raises the
// message to show on the form when it cannot.
void export_action(App& app, const RTable& table, FormEditor& form, const ReportPieces* pieces = nullptr);
