// Company backup: the Backup form copies the database of one company of the data
// folder into one new, self-contained file with SQLite's "VACUUM INTO", named from
// the company, its number and the local time: inside the form's accept action, or for
// large books on a worker behind the wait.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/books.h"

class App;

// Lists the companies of the data folder (only the open one while a role is
// active) and pushes the Backup form; with none, the status line says so and
// nothing opens.
void backup_company(App& app);

// "A.B. Stores (10001)": the name and the number of the folder holding books.db.
std::string company_label(const CompanyInfo& company);

// The number of a company: the name of the folder holding its books.db.
std::string company_number(const std::string& db_path);

// The backup file name: the name with every byte that is not an ASCII letter or
// digit made "_", then "-", the number, "-", the stamp ("%Y%m%d-%H%M%S") and ".db".
std::string backup_file_name(const std::string& company_name, const std::string& number, const std::string& stamp);

// The local time now as "%Y%m%d-%H%M%S", from the program's clock.
std::string backup_stamp();

// Books of this many bytes or more (the file and its log) are copied on a worker behind
// the wait, never on the window's thread.
inline constexpr uint64_t kBooksCopiedAtOnce = 32ull << 20;

// The Backup form's accept action: backs up the company whose label is values "co"
// (looked up in `companies`, the list taken when the form opened) into the folder
// values "dst", and makes that folder the backup folder of this run. Returns the
// path of the new file; raises the message to show on the form. Another company
// with active local users is refused while a company is open; with none open its
// login form is pushed over the company list instead, the backup follows a
// successful login, and the result is empty. Large books are copied behind the wait
// and the result is empty too: once saved, the form goes and the status line says so;
// a failure is said there, the form staying open.
std::string perform_backup(App& app, const std::vector<CompanyInfo>& companies,
                           const std::map<std::string, std::string>& values);
