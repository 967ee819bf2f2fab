// The export form of a report on screen ("Export: <title>").
// FIXME: a stand-in until the export form and its writers are built; it
// keeps this name and signature.
#pragma once

class App;
struct RTable;

// Pushes the export form of the report; nothing is written until it is accepted.
void export_report(App& app, const RTable& table);
