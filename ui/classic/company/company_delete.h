// Deleting the open company: the warning form with the typed-name check, a
// last question, then the removal. A copy of the books is kept first (made
// by SQLite and checked before anything goes); only a numbered company
// folder directly under the data folder is removed, and in it only the
// files this program writes there.
#pragma once
#include <cstdint>
#include <string>

class App;
class Books;

// Refuses for an online company or a role that may not alter the company;
// otherwise pushes the warning form.
void delete_company(App& app);
// The deletion after the last question; ends with a status message.
void remove_company_files(App& app, const std::string& name);

// "12 vouchers, 30 ledgers, 4 stock items" (Indian digit grouping).
std::string deletion_counts(Books& books);
// The kept copy's file name: the name with \ / : * ? " < > | made "_", then
// " (deleted ", the date and ").db"; from n = 2 on ") n.db" instead.
std::string kept_copy_name(const std::string& company, int32_t date, int n);
