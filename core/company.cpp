// Listing, creating and altering companies. A company is a numbered folder of the
// data folder holding books.db. A new company is built under a temporary file name
// and renamed to books.db only once it is complete and on the disk, so a creation that
// fails (or a crash part-way) never leaves a half-made company that the list would show.
#include "core/company.h"

#include "core/c_number.h"
#include "core/capture.h"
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
constexpr const char* kBuildingName = "books.db.new"; // not books.db: the list skips it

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
    Db db;
    db.open(file.string(), OpenOptions{.company = false});
    sql_exec(db, "PRAGMA synchronous=OFF; PRAGMA journal_mode=WAL;");
}

// Waits until what was written to the file (or, for a folder, its entries) is on the disk.
// A folder that cannot be synced (some file systems refuse) is let be.
void sync_to_disk(const fs::path& p, bool folder)
{
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!ok && !folder) throw std::runtime_error("cannot write " + p.string());
}

// Reads one listed company; throws when it cannot be read as a company.
CompanyInfo read_listed_company(const fs::path& folder, const fs::path& db_file)
{
    Db db;
    db.open(db_file.string());
    CompanyInfo c;
    c.path = db_file.string();
    int data_version = 2;
    {
        Stmt st(db, "SELECT k,v FROM meta");
        while (st.step()) {
            const std::string k = st.column_text(0);
            std::string v = st.column_text(1);
            if (k == "name") c.name = std::move(v);
            else if (k == "fy_from") c.fy_from = c_atoi(v);
            else if (k == "books_from") c.books_from = c_atoi(v);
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
    try {
        c.last_date = static_cast<int32_t>(db.scalar_int("SELECT COALESCE(MAX(date),0) FROM vouchers"));
    } catch (const std::exception&) {
        c.last_date = 0; // a company without vouchers table is still listed
    }
    return c;
}

}

bool company_less(const CompanyInfo& a, const CompanyInfo& b)
{
    return lower(a.name) < lower(b.name);
}

std::vector<CompanyInfo> list_companies(const std::string& data_folder)
{
    std::vector<CompanyInfo> out;
    std::error_code ec;
    if (!fs::exists(data_folder, ec) || ec) return out;
    fs::directory_iterator it(data_folder, ec);
    if (ec) return out;
    for (; it != fs::directory_iterator(); ++it) {
        const fs::path folder = it->path();
        const fs::path db_file = folder / "books.db";
        std::error_code ec2;
        if (!fs::exists(db_file, ec2)) continue;
        try {
            out.push_back(read_listed_company(folder, db_file));
        } catch (const std::exception&) {
            // Not a readable company: left out of the list.
        }
    }
    std::stable_sort(out.begin(), out.end(), company_less);
    return out;
}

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
        sync_to_disk(building, false);
        if (wal_left) sync_to_disk(wal, false);
        if (wal_left) fs::rename(wal, final_file.string() + "-wal");
        std::error_code ec;
        fs::remove(building.string() + "-shm", ec);
        fs::rename(building, final_file);
        sync_to_disk(folder, true); // the rename lasts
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
