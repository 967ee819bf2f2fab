// PDF files and preview pictures made without a print form: a ledger
// account's statement (shared from the Modern mode) and a report's PDF,
// written into the exports folder.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "print/device_page.h"
#include "reports/report.h"

class App;

// "Ledger <name>" as a PDF file of all its entries in the period, written in slices (a long
// one behind the counting wait); then `done` with the path. Stopped or failed, the status
// line says so, no file is left and `done` does not run.
void ledger_pdf(App& app, int64_t ledger_id, int32_t from, int32_t to,
                std::function<void(const std::string& path)> done);
// The report's PDF file, named by its title; returns the path.
std::string report_pdf(App& app, const RTable& table);
// The preview pictures of the ledger account.
std::vector<PageShot> ledger_pages(App& app, int64_t ledger_id, int32_t from, int32_t to);
