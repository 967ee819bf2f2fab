// Opening a company into a `Books`: schema check, particulars from `meta`, seeding of
// the standard masters, the working date and the masters into memory; plus the thin
// forwards to the schema and settings functions that work on the company's `Db`.
#include "core/books.h"
#include "core/index_stats.h"
#include "core/masters_reload.h"

#include "core/c_number.h"
#include "core/capture.h"
#include "core/schema.h"
#include "core/schema_audit.h"
#include "util/dates.h"

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <stdexcept>

namespace {

// A date read from the file when it is a calendar date, else `otherwise`: a stored date
// such as 2147483647 never reaches the date arithmetic.
int32_t stored_date(int64_t value, int32_t otherwise)
{
    return value >= 19010101 && value <= 29991231 && is_valid_date(static_cast<int32_t>(value))
               ? static_cast<int32_t>(value)
               : otherwise;
}

}

int system_local_date()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return 0;
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

void Books::check_perm(const std::string& permission) const
{
    if (perm_check) perm_check(permission);
}

void Books::open(const std::string& db_path)
{
    // The file's schema is untrusted and checked before anything is written: a trigger, view
    // or table this program did not make would act on our writes or stand in for our data.
    OpenOptions options;
    options.distrust = true;
    options.no_follow = true;
    // A pipe or a folder under the name would hold the window for ever or fail obscurely.
    struct stat st;
    if (::lstat(db_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        db.close();
        throw std::runtime_error("cannot open " + db_path);
    }
    db.open(db_path, options);
    const SchemaAudit audit = audit_schema(db);
    const std::vector<SchemaObject> blocking = audit.blocking();
    if (!blocking.empty())
        throw std::runtime_error("This company file holds what this program did not make (" +
                                 describe_objects(blocking) + "); it is not opened");
    // A schema exactly as ours needs nothing made; capture is turned back on after a
    // program that stopped while applying. Otherwise nothing is written, so a file another
    // copy of the program is saving in opens without waiting for it.
    if (!audit.current) ensure_schema();
    else if (db.scalar_int("SELECT applying FROM sync_ctl") != 0) docsync::set_applying(db, false);
    // Books analyzed while a partial index was empty get its figures once, without waiting:
    // another copy saving meanwhile only defers that to a later opening.
    if (partial_index_stats_missing(db)) {
        db.wait_for_locks(false);
        try {
            keep_partial_index_stats(db);
        } catch (const std::exception&) {
        }
        db.wait_for_locks(true);
    }
    path = db_path;
    info.path = db_path;
    // The voucher-number cache belongs to one database; never carry it to another.
    number_cache.clear();

    read_company_info(*this);

    seed_masters();

    today = stored_date(c_atoi(meta_get("today", "0")), 0);
    if (today == 0) today = stored_date(db.scalar_int("SELECT COALESCE(MAX(date),0) FROM vouchers"), 0);
    if (today == 0) today = info.books_from;

    load_masters();
}

void read_company_info(Books& b)
{
    CompanyInfo& info = b.info;
    auto meta_get = [&b](const char* key, const char* def) { return b.meta_get(key, def); };
    info.name = meta_get("name", "");
    info.mailing = meta_get("mailing", "");
    info.address = meta_get("address", "");
    info.state = meta_get("state", "");
    info.country = meta_get("country", "");
    info.pin = meta_get("pin", "");
    info.phone = meta_get("phone", "");
    info.email = meta_get("email", "");
    info.gstin = meta_get("gstin", "");
    info.pan = meta_get("pan", "");
    info.gst_reg_type = meta_get("gst_reg_type", "Regular");
    info.gst_period = meta_get("gst_period", "Monthly");
    info.tan = meta_get("tan", "");
    info.cin = meta_get("cin", "");
    info.gst_from = stored_date(c_atoi(meta_get("gst_from", "0")), 0);
    info.gst_reg_hist = meta_get("gst_reg_hist", "");
    info.gst_comp_rate = c_atof(meta_get("gst_comp_rate", "1"));
    info.fy_from = stored_date(c_atoi(meta_get("fy_from", "20260401")), 20260401);
    info.books_from = stored_date(c_atoi(meta_get("books_from", "20260401")), 20260401);
    info.f_inventory = meta_get("f_inventory", "1") == "1";
    info.proprietor = meta_get("proprietor", "");
    info.city = meta_get("city", "");
    info.branch = meta_get("branch", "");
    info.business_id = meta_get("business_id", "");

    const std::filesystem::path folder = std::filesystem::path(b.path).parent_path().filename();
    if (!folder.empty()) info.number = c_atoi(folder.string());
}

void Books::ensure_schema() { ::ensure_schema(db); }

bool Books::column_exists(const std::string& table, const std::string& column)
{
    return ::column_exists(db, table, column);
}

std::string Books::meta_get(const std::string& key, const std::string& def) { return ::meta_get(db, key, def); }
void Books::meta_set(const std::string& key, const std::string& value) { ::meta_set(db, key, value); }
void Books::meta_set_c(const char* key, const std::string& value) { ::meta_set(db, key, value); }
int Books::data_version() { return ::data_version(db); }
void Books::set_data_version() { ::set_data_version(db); }
void Books::build_indexes() { ::build_indexes(db); }
