// Linking a local company to a new online company: a new company made online
// first and then here under the online number, or the open company moved to
// the online number and queued whole for upload. The exchange runs behind a
// wait screen; the books and folders change on the window's thread.
#pragma once
#include <functional>

#include "core/books.h"
#include "util/json.h"

class App;

// The details sent with a new online company: state, gstin, fy_from, books_from.
Json company_info_json(const CompanyInfo& info);
// Creates the company online, then here under its number, linked and queued
// for upload, and opens it; `done` (may be empty) runs after.
void create_online_company(App& app, CompanyInfo info, std::function<void()> done);
// Puts the open company online; nothing when none is open or it is linked already.
void upload_company(App& app);
