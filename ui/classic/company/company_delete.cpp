// The Delete Company form, the kept copy and the removal of the folder.
#include "ui/classic/company/company_delete.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/app.h"
#include "app/sound.h"
#include "core/books.h"
#include "core/company_files.h"
#include "ui/classic/framework/form_editor.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

namespace fs = std::filesystem;

namespace {

// What this program writes into a company folder: the books with SQLite's
// side files, a creation not yet finished, and the copy kept by an upgrade.
const char* const kKnownFiles[] = {
    "books.db",     "books.db-wal",     "books.db-shm",     "books.db-journal",
    "books.db.new", "books.db.new-wal", "books.db.new-shm", "books.db.new-journal",
    "books-before-upgrade.db", "books-before-upgrade.db-wal", "books-before-upgrade.db-shm",
    "books-before-upgrade.db-journal",
};

// The record counts used to tell whether a copy matches its source. Equality compares all three
// numbers, so one missing ledger makes two values differ.
struct Counts {
    int64_t vouchers = 0, ledgers = 0, items = 0;
    bool operator==(const Counts&) const = default;
};

// Runs live queries, so the books must still be open; both callers use it before the database is
// closed.
Counts counts_of(Books& b)
{
    return {b.db.scalar_int("SELECT COUNT(*) FROM vouchers"), b.db.scalar_int("SELECT COUNT(*) FROM ledgers"),
            b.db.scalar_int("SELECT COUNT(*) FROM items")};
}

// Resolves links and dots even when the last parts of the path do not exist. An error becomes an
// empty path, which callers must test for before comparing, since two failures would look equal.
fs::path canonical_or_empty(const fs::path& p)
{
    std::error_code ec;
    fs::path c = fs::weakly_canonical(p, ec);
    return ec ? fs::path() : c;
}

// An empty string is refused explicitly, as the loop alone would accept it. "10001" passes,
// "10001a" does not.
bool all_digits(const std::string& s)
{
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Empty when the books lie in a numbered folder right under the data
// folder; otherwise why the folder is not removed.
std::string folder_refusal(const fs::path& db_file, const std::string& data_dir)
{
    const fs::path folder = db_file.parent_path();
    const fs::path data = canonical_or_empty(data_dir);
    const fs::path real_folder = canonical_or_empty(folder);
    std::error_code ec;
    // symlink_status looks at the entry itself, so a link or junction standing in for the folder
    // does not count as a plain directory.
    const bool plain_folder = fs::symlink_status(folder, ec).type() == fs::file_type::directory;
    // With data folder /d, /d/10001/books.db passes, while /d/old/10001/books.db is refused
    // because its folder's parent is /d/old. The resolved paths are compared, so a different
    // spelling of the same folder does no harm.
    if (db_file.filename() != "books.db" || !all_digits(folder.filename().string()) || !plain_folder ||
        data.empty() || real_folder.empty() || real_folder.parent_path() != data)
        return "the company's folder " + folder.string() + " is not a numbered company folder of " + data_dir;
    return {};
}

// Whether `inner` is `outer` or lies anywhere below it.
bool lies_within(const fs::path& inner, const fs::path& outer)
{
    const fs::path a = canonical_or_empty(inner), b = canonical_or_empty(outer);
    if (a.empty() || b.empty()) return true; // cannot tell: take the safe side
    // Below /d/1, the path /d/1/bak gives "bak" and /d/1 itself gives ".", both within; /d/2 gives
    // "../2", which is outside. An empty result means there is no relative path, as between two
    // drives.
    const fs::path rel = a.lexically_relative(b);
    return !rel.empty() && *rel.begin() != "..";
}

// Checks the kept copy: SQLite's integrity check and the same counts.
void check_copy(const std::string& copy, const Counts& expected)
{
    const BooksFile file = check_books_file(copy, BooksCheck::full);
    if (file.fault == BooksFault::cannot_open) throw std::runtime_error("the copy cannot be opened: " + file.message);
    if (file.fault == BooksFault::unreadable || file.fault == BooksFault::damaged)
        throw std::runtime_error("the copy failed its integrity check");
    // A database can be sound and still lack rows, so the counts are compared as well as the
    // integrity result.
    if (!(Counts{file.vouchers, file.ledgers, file.items} == expected))
        throw std::runtime_error("the copy does not hold the same records");
}

// Makes and checks the kept copy; returns its path.
std::string keep_copy(App& app, const std::string& name)
{
    Books& b = app.books;
    const fs::path folder = fs::path(b.path).parent_path();
    // Brings what is still in the write-ahead log into books.db and empties the log before the
    // copy is made.
    sql_exec(b.db, "PRAGMA wal_checkpoint(TRUNCATE)");

    const fs::path copy_dir = app.settings.backup_dir.empty() ? fs::path(app.settings.data_dir) : fs::path(app.settings.backup_dir);
    fs::create_directories(copy_dir);
    // The folder was created just above, so its real location can be resolved. A copy kept inside
    // the company's folder would stop that folder from being removed, as it must be empty by then.
    if (lies_within(copy_dir, folder))
        throw std::runtime_error("the backup folder " + copy_dir.string() + " lies inside the company's folder");

    fs::path copy;
    // Tries numbers 1, 2, 3 and so on until a name is free, so an earlier kept copy is not
    // overwritten. A dangling link also counts as taken.
    for (int n = 1;; ++n) {
        copy = copy_dir / kept_copy_name(name, b.today, n);
        std::error_code ec;
        if (fs::symlink_status(copy, ec).type() == fs::file_type::not_found) break;
    }
    // Counted from the open books before copying; check_copy holds the copy to these numbers.
    const Counts expected = counts_of(b);
    copy_books(b.db, copy.string());
    // A copy that fails its check is removed, and the first error is passed on. The removal
    // reports through ec so that it cannot throw in place of that error.
    try {
        check_copy(copy.string(), expected);
    } catch (...) {
        std::error_code ec;
        fs::remove(copy, ec); // the copy just made, found unusable
        throw;
    }
    return copy.string();
}

// Removes the known files and then the folder; empty or why it stays.
std::string remove_folder(const fs::path& folder)
{
    std::error_code ec;
    // Goes by the fixed list and does not sweep the folder, so a file the user put there survives.
    // The first error stops the loop, leaving the later files in place.
    for (const char* name : kKnownFiles) {
        const fs::path p = folder / name;
        if (fs::symlink_status(p, ec).type() == fs::file_type::not_found) continue;
        if (!fs::remove(p, ec) && ec) return ec.message();
    }
    // Removes an empty directory and nothing more; leftover files make it fail, which is reported
    // as its own case.
    if (!fs::remove(folder, ec)) {
        if (ec == std::errc::directory_not_empty) return "other files are left in " + folder.string();
        return ec ? ec.message() : "it could not be removed";
    }
    return {};
}

}

// Characters that Windows forbids in file names become underscores. Company "A/B" with n 1 gives
// "A_B (deleted", the date and ").db"; with n 2 the ending is ") 2.db".
std::string kept_copy_name(const std::string& company, int32_t date, int n)
{
    std::string safe = company;
    for (char& c : safe)
        if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) c = '_';
    std::string name = safe + " (deleted " + fmt_date(date);
    name += n <= 1 ? ").db" : ") " + std::to_string(n) + ".db";
    return name;
}

// Counted when called, so the form shows the figures of the moment it was opened.
std::string deletion_counts(Books& books)
{
    const Counts c = counts_of(books);
    return fmt_int(c.vouchers) + " vouchers, " + fmt_int(c.ledgers) + " ledgers, " + fmt_int(c.items) +
           " stock items";
}

// Puts up the form and deletes nothing itself. The path runs from the typed name to a yes or no
// question, and from there to remove_company_files, which does the work.
void delete_company(App& app)
{
    if (!app.company.online.id.empty()) {
        app.status("This is an online company: it is kept on the server, so it cannot be deleted from this PC", true);
        return;
    }
    // Throws when the user lacks the right, so the form is not built; there is no catch here, and
    // the caller deals with it.
    app.require_perm("alter_company");
    app.sound(kSoundAsterisk);

    const std::string name = app.books.info.name;
    auto f = std::make_unique<FormEditor>();
    f->title_text = "WARNING:  Delete Company";
    f->popup = true;
    f->panel_width = 640;
    f->label_width = 250;
    f->confirm_text.clear();
    f->danger = true;
    f->values["what"] = name;
    f->values["data"] = deletion_counts(app.books);
    f->values["typed"] = "";
    f->add("what", "Company", CELL_DISPLAY, 0);
    f->add("data", "Everything in it", CELL_DISPLAY, 0);
    FormField& typed = f->add("typed", "Type the company name to delete", CELL_TEXT, 0);
    typed.hint = " ";
    typed.width = 320;
    f->notes = {"The company, its masters, every voucher and all its settings are removed from this PC.",
                "This cannot be undone from the program. A copy of the file is kept in the Backup folder:",
                app.settings.backup_dir};
    App* a = &app;
    // The name is captured by value because the action runs after this function has returned. Both
    // the check and the question thus use the name the form was opened with.
    f->on_accept = [a, name](FormEditor& form) {
        // Case and outer spaces are ignored: " acme ltd " matches "Acme Ltd". Throwing here keeps
        // the question from being asked.
        if (lower(trim(name)) != lower(trim(form.values["typed"])))
            throw std::runtime_error("The name does not match - nothing is deleted");
        a->sound(kSoundAsterisk);
        a->confirm("Delete '" + name + "' for ever?", [a, name] { remove_company_files(*a, name); }, {});
    };
    app.push(std::move(f));
}

// The order is what protects the books: every refusal and the checked copy come first, and just
// then is the database closed and the folder emptied. Up to that point a return leaves the company
// open with its files in place.
void remove_company_files(App& app, const std::string& name)
{
    // The question may stand over a company that was meanwhile closed.
    if (!app.company_open || !app.books.db.is_open()) return;
    // The right is checked again, since time has passed since the form opened. Here the exception
    // is caught and shown as a status message.
    try {
        app.require_perm("alter_company");
    } catch (const std::exception& e) {
        app.status(e.what(), true);
        return;
    }
    const fs::path db_file = app.books.path;
    const std::string refusal = folder_refusal(db_file, app.settings.data_dir);
    if (!refusal.empty()) {
        app.status("Nothing deleted: " + refusal, true);
        return;
    }

    std::string copy;
    // A full disk, a bad backup folder or a failed check all end here, before any file of the
    // company has been removed.
    try {
        copy = keep_copy(app, name);
    } catch (const std::exception& e) {
        app.status(std::string("Could not keep a copy, nothing deleted: ") + e.what(), true);
        return;
    }

    // Closed after the copy, which reads through this connection, and before the removal, since
    // Windows does not delete a database file that is still open.
    app.books.db.close();
    const std::string failure = remove_folder(db_file.parent_path());
    // Runs whether or not the removal worked, because the books are already closed and the App
    // must not go on showing them.
    app.close_company();
    if (!failure.empty())
        app.status("The company is closed but its folder could not be removed: " + failure, true);
    else
        app.status("Company '" + name + "' deleted.  Copy kept: " + copy, false);
}
