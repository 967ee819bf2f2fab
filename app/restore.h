// Restoring a backup as a new company: the Restore form names the folder of the
// backups, a picker lists its ".db" files, and the chosen file is copied into a new
// numbered company folder (the first free number from 500000), checked to be a
// company book, brought to the current structure and cut loose from any online
// company. Nothing that exists is overwritten; a failed restore leaves nothing.
#pragma once
#include <string>
#include <vector>

class App;

// Pushes the Restore form; raises the refusal for a role without "restore_data".
void restore_company(App& app);

// The Restore form's accept action: lists the backups of `source_folder` (trimmed)
// and pushes the picker in place of the form; raises "No backups (.db) found in "
// + folder when there is none.
void list_backups(App& app, const std::string& source_folder);

// The entries of a folder whose extension is exactly ".db", sorted by name; empty
// when the folder is missing or unreadable.
std::vector<std::string> backup_files(const std::string& folder);

// Makes the new company from the file and shows the company list. Never raises:
// a failure, or a role without "restore_data", goes to the status line as an error. Returns the new books.db, or an
// empty text after a failure. A large file is restored on a worker behind the wait: the
// result is then empty, and the status line says what came of it when the wait ends.
std::string restore_file(App& app, const std::string& file);

// The first number from 500000 up that nothing in the data folder bears.
int free_restore_number(const std::string& data_folder);
