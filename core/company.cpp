// Listing, creating and altering companies. A company is a numbered folder of the
// data folder holding books.db. A new company is built under a temporary file name
// and renamed to books.db only once it is complete and on the disk, so a creation that
// fails (or a crash part-way) never leaves a half-made company that the list would show.
#include "core/company.h"

#include "core/c_number.h"
#include "core/capture.h"
#include "core/company_files.h"
#include "core/file_ops.h"
#include "core/schema_audit.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr int kFirstCompanyNumber = 10000;
// How long reading one listed company may take; a file's own schema cannot hold the list longer.
constexpr int kListWorkMs = 800;

bool path_taken(const fs::path& p)
{
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
}

void remove_db_files(const fs::path& db_file) noexcept
{
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(db_file.string() + suffix, ec);
}

// Gives a new file the write-ahead log without waiting for the disk. The file is scratch
// until it is complete: it is written unsynced, then synced once before its rename.
void start_unsynced(const fs::path& file)
{
    // Made first, readable by its owner only: SQLite gives its journal files the same mode.
    ::close(create_private(file.string()));
    Db db;
    db.open(file.string(), OpenOptions{.company = false});
    sql_exec(db, "PRAGMA synchronous=OFF; PRAGMA journal_mode=WAL;");
}

// A date read from a file, or `otherwise` when it is not a calendar date.
int32_t file_date(int64_t value, int32_t otherwise)
{
    return value >= INT32_MIN && value <= INT32_MAX && is_valid_date(static_cast<int32_t>(value))
               ? static_cast<int32_t>(value)
               : otherwise;
}

// Reads one listed company on a connection that can change nothing and run nothing of the
// file's: read-only, no journal switch, defensive, the file's schema untrusted, a bound on
// the time and on the size of each value read, and only from plain tables of ours.
// Returns why the file is not listed, or empty with `c` filled.
std::string read_listed_company(const fs::path& folder, const fs::path& db_file, CompanyInfo& c)
{
    Db db;
    OpenOptions options = OpenOptions::foreign_read_only();
    options.max_value_bytes = kMaxReadValue;
    options.work_ms = kListWorkMs;
    std::string refused = db.try_open(db_file.string(), options);
    if (!refused.empty()) return refused;
    try {
        // Our own structure is worked out only for a file that differs from it, and
        // outside the file's time: the file is opened again after.
        if (!own_schema_learned() && !schema_is_own(db)) {
            db.close();
            learn_own_schema();
            refused = db.try_open(db_file.string(), options);
            if (!refused.empty()) return refused;
        }
        const SchemaAudit audit = audit_schema(db);
        const std::vector<SchemaObject> blocking = audit.blocking();
        if (!audit.has_table("meta") && audit.shadowing.empty()) return "not a company book (no meta table)";
        if (!blocking.empty()) return "it holds what this program did not make: " + describe_objects(blocking);

        c.path = db_file.string();
        int data_version = 2;
        {
            Stmt st(db, "SELECT k,v FROM meta WHERE k IN ('name','fy_from','books_from','sync_company','gstin',"
                        "'proprietor','city','branch','business_id','state','cfg.data_ver')");
            while (st.step()) {
                const std::string k = st.column_text(0);
                std::string v = st.column_text(1);
                if (k == "name") c.name = std::move(v);
                else if (k == "fy_from") c.fy_from = file_date(c_atoi(v), c.fy_from);
                else if (k == "books_from") c.books_from = file_date(c_atoi(v), c.books_from);
                else if (k == "sync_company") c.sync_company = std::move(v);
                else if (k == "gstin") c.gstin = std::move(v);
                else if (k == "proprietor") c.proprietor = std::move(v);
                else if (k == "city") c.city = std::move(v);
                else if (k == "branch") c.branch = std::move(v);
                else if (k == "business_id") c.business_id = std::move(v);
                else if (k == "state") c.state = std::move(v);
                else if (k == "cfg.data_ver") data_version = c_atoi(v);
            }
        }
        c.needs_upgrade = data_version < 4;
        c.number = c_atoi(folder.filename().string());
        c.last_date = 0;
        if (audit.has_table("vouchers")) {
            try {
                c.last_date = file_date(db.scalar_int("SELECT COALESCE(MAX(date),0) FROM vouchers"), 0);
            } catch (const std::exception&) {
                // a company whose vouchers cannot be read is still listed
            }
        }
    } catch (const DbBusy&) {
        return "in use by another program";
    } catch (const std::exception& e) {
        // SQLite's own words, without the statement they came from.
        std::string why = e.what();
        for (const char* prefix : {"prepare: ", "step: "})
            if (why.rfind(prefix, 0) == 0) why.erase(0, std::string(prefix).size());
        if (size_t cut = why.find(" :: "); cut != std::string::npos) why.resize(cut);
        if (why == "interrupted") return "it took too long to read";
        return why.empty() ? std::string("it cannot be read") : why;
    }
    return {};
}

// Why a data folder entry that holds a books.db is not a company of the folder; empty when it is.
std::string entry_refusal(const fs::path& entry, const fs::path& db_file)
{
    std::error_code ec;
    const fs::file_type t = fs::symlink_status(entry, ec).type();
    if (t == fs::file_type::symlink) return "a link, not a folder of the data folder";
    const std::string name = entry.filename().string();
    bool digits = !name.empty();
    for (char ch : name) digits = digits && ch >= '0' && ch <= '9';
    if (!digits) return "not a numbered company folder";
    const fs::file_type f = fs::symlink_status(db_file, ec).type();
    if (f == fs::file_type::symlink) return "books.db is a link";
    if (f != fs::file_type::regular) return "books.db is not a plain file";
    return {};
}

}

bool company_less(const CompanyInfo& a, const CompanyInfo& b)
{
    return lower(a.name) < lower(b.name);
}

std::vector<CompanyInfo> list_companies(const std::string& data_folder, std::vector<SkippedCompany>* skipped)
{
    std::vector<CompanyInfo> out;
    std::error_code ec;
    if (!fs::exists(data_folder, ec) || ec) return out;
    fs::directory_iterator it(data_folder, ec);
    if (ec) return out;
#ifndef NDEBUG
    // A debug build's audit checks the compiled-in digest against our own structure:
    // worked out here, before any company's time starts.
    learn_own_schema();
#endif
    for (; it != fs::directory_iterator(); ++it) {
        const fs::path entry = it->path();
        const fs::path db_file = entry / "books.db";
        std::error_code ec2;
        // Only entries that hold something named books.db look like companies at all.
        if (fs::symlink_status(db_file, ec2).type() == fs::file_type::not_found) {
            remove_unfinished_build(entry.string());
            continue;
        }
        std::string why = entry_refusal(entry, db_file);
        CompanyInfo c;
        if (why.empty()) why = read_listed_company(entry, db_file, c);
        if (why.empty())
            out.push_back(std::move(c));
        else if (skipped)
            skipped->push_back(SkippedCompany{entry.filename().string(), why});
    }
    std::stable_sort(out.begin(), out.end(), company_less);
    if (skipped)
        std::sort(skipped->begin(), skipped->end(),
                  [](const SkippedCompany& a, const SkippedCompany& b) { return a.entry < b.entry; });
    return out;
}

std::vector<CompanyInfo> list_companies(const std::string& data_folder) { return list_companies(data_folder, nullptr); }

std::string create_books(const std::string& data_folder, CompanyInfo& info, int number)
{
    if (trim(info.name).empty()) throw std::runtime_error("Company name cannot be blank");
    const fs::path data(data_folder);
    fs::create_directories(data);

    fs::path folder;
    bool made_folder = false;
    if (number == 0) {
        // The first number no entry of the data folder bears; creating the folder
        // claims it, so a name taken meanwhile simply moves on to the next one.
        for (int n = kFirstCompanyNumber;; ++n) {
            folder = data / std::to_string(n);
            if (path_taken(folder)) continue;
            if (fs::create_directory(folder)) {
                made_folder = true;
                break;
            }
        }
    } else {
        folder = data / std::to_string(number);
        if (path_taken(folder / "books.db"))
            throw std::runtime_error("Data folder " + std::to_string(number) + " is already in use");
        made_folder = fs::create_directory(folder);
    }

    // Held while the books are built, so a listing elsewhere leaves the building file alone.
    const FileLock claim(folder.string(), true);
    const fs::path final_file = folder / "books.db";
    const fs::path building = folder / kBuildingName;
    remove_db_files(building); // leftovers of an earlier creation that did not finish
    try {
        start_unsynced(building);
        {
            Books b;
            b.db.open(building.string());
            sql_exec(b.db, "PRAGMA synchronous=OFF");
            b.ensure_schema();
            b.create_default_masters();
            b.build_indexes();
            CompanyInfo particulars = info;
            particulars.path = final_file.string();
            b.alter_company(particulars);
            b.load_masters();

            Tx tx(b.db);
            docsync::set_applying(b.db, true);
            b.quiet = true;
            b.ensure_tax_ledgers();
            b.quiet = false;
            sql_exec(b.db.handle(), "UPDATE ledgers SET uid='sys-l-'||lower(name) WHERE name IN "
                                    "('Sales','Purchase','CGST','SGST','IGST','Round Off')");
            docsync::set_applying(b.db, false);
            tx.commit();
        } // closing the connection checkpoints the write-ahead log into the file
        const fs::path wal = building.string() + "-wal";
        const bool wal_left = path_taken(wal);
        sync_path(building.string(), false);
        if (wal_left) sync_path(wal.string(), false);
        if (wal_left) fs::rename(wal, final_file.string() + "-wal");
        std::error_code ec;
        fs::remove(building.string() + "-shm", ec);
        fs::rename(building, final_file);
        sync_path(folder.string(), true); // the rename lasts
    } catch (...) {
        remove_db_files(building);
        if (made_folder) {
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
        throw;
    }
    info.path = final_file.string();
    return info.path;
}

void Books::alter_company(const CompanyInfo& r)
{
    check_perm("alter_company");
    {
        Tx tx(db);
        meta_set_c("name", r.name);
        meta_set_c("mailing", r.mailing);
        meta_set_c("address", r.address);
        meta_set_c("state", r.state);
        meta_set_c("country", r.country);
        meta_set_c("pin", r.pin);
        meta_set_c("phone", r.phone);
        meta_set_c("email", r.email);
        meta_set_c("gstin", r.gstin);
        meta_set_c("pan", r.pan);
        meta_set_c("fy_from", std::to_string(r.fy_from));
        meta_set_c("books_from", std::to_string(r.books_from));
        meta_set_c("f_inventory", r.f_inventory ? "1" : "0");
        meta_set_c("gst_reg_type", r.gst_reg_type);
        meta_set_c("gst_period", r.gst_period);
        meta_set_c("gst_from", std::to_string(r.gst_from));
        meta_set_c("tan", r.tan);
        meta_set_c("cin", r.cin);
        meta_set_c("gst_reg_hist", r.gst_reg_hist);
        meta_set_c("gst_comp_rate", fmt_qty(r.gst_comp_rate, ""));
        meta_set_c("proprietor", r.proprietor);
        meta_set_c("city", r.city);
        meta_set_c("branch", r.branch);
        meta_set_c("business_id", r.business_id);
        tx.commit();
    }
    const std::string own_path = path;
    info = r;
    if (!own_path.empty()) info.path = own_path;
}
