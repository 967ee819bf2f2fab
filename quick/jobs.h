// Service jobs: repairs and service calls taken in, kept in the company tables svc_jobs
// and svc_log beside the accounts (no voucher is posted). Every save appends what changed
// to the job's history; a job's done date is set the first time it is saved as "Done" or
// "Delivered" and is kept when the job is reopened. "Done", "Delivered" and "Cancelled"
// close a job; any other status counts as pending.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class Books;
class Stmt;

namespace quick {

struct Job {
    int64_t id = 0;
    std::string no{};
    int32_t date = 0;
    int64_t party = 0;
    std::string customer{};
    std::string phone{};
    std::string product{};
    std::string serial{};
    std::string problem{};
    std::string call_by{};
    std::string assigned{};
    std::string status = "Open";
    std::string notes{};
    int64_t charges = 0;  // paise
    int32_t done = 0;
    int64_t item = 0;
    std::string kind = "Repair";
};

struct JobLogLine {
    std::string at{};
    std::string by{};
    std::string text{};
};

// The job of the statement's row, columns in svc_jobs order; a NULL text reads as empty.
Job read_job_row(Stmt& row);

// Creates the two tables when missing (older files); every other function calls it first.
void ensure_job_tables(Books& books);
// The stored job, or a fresh record.
Job load_job(Books& books, int64_t id);
// Needs "service". Fills in the record's id, number, customer and done date.
int64_t save_job(Books& books, Job& job, const std::string& user);
// Needs "service" and "delete_vouchers"; the job and its history go together.
void delete_job(Books& books, int64_t id);
// Newest first; filter "" lists all, "Pending" the open ones, else that status.
std::vector<Job> job_list(Books& books, int32_t from, int32_t to, const std::string& status);
std::vector<JobLogLine> job_log(Books& books, int64_t id);

}
