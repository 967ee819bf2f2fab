// Service jobs: numbering, history lines, the done date, the status filter, deleting,
// permissions and change capture of the two tables.
#include "core/capture.h"
#include "quick/jobs.h"
#include "quick/modes.h"
#include "tests/kit/company.h"
#include "tests/kit/errors.h"
#include "tests/kit/vouchers.h"

#include <gtest/gtest.h>

namespace {

using kit::error_of;

// Follows service jobs through saving, history, listing and deleting, checking both what the
// functions return and the rows left in svc_jobs, svc_log, history and sync_outbox. save_job
// writes the id, number and done date back into the job it is given, so the tests keep changing
// and saving the same object; a job without an id becomes a new one. Each save compares the job
// with what was stored and adds a log line if something worth noting changed. job() supplies a
// valid job, so a test sets just the fields it is about.
class QuickJobs : public ::testing::Test {
protected:
    kit::Company co;
    Books& b = co.books();

    quick::Job job(const std::string& customer, int32_t date = 20260410)
    {
        quick::Job j;
        j.date = date;
        j.customer = customer;
        j.product = "Mixer";
        return j;
    }
    std::vector<std::string> log_texts(int64_t id)
    {
        std::vector<std::string> out;
        for (const quick::JobLogLine& l : quick::job_log(b, id)) out.push_back(l.text);
        return out;
    }
};

TEST_F(QuickJobs, ChecksBeforeWriting)
{
    struct Case {
        const char* id;
        quick::Job job;
        const char* error;
    };
    // Each job has one field spoiled and the rest valid, so the message can come from that check
    // alone. A text of spaces counts as empty.
    quick::Job no_date = job("A", 0);
    quick::Job no_customer = job(" ");
    quick::Job no_product = job("A");
    no_product.product = " ";
    const Case cases[] = {{"1.1", no_date, "Enter the date"},
                          {"1.2", no_customer, "Enter the customer"},
                          {"1.3", no_product, "Enter the product or the problem"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // save_job changes the job it receives, so the constant case is copied first.
        quick::Job j = c.job;
        EXPECT_EQ(error_of([&] { quick::save_job(b, j, "u"); }), c.error);
    }
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM svc_jobs"), 0);
}

TEST_F(QuickJobs, HistoryOfAJob)
{
    quick::Job j = job("Asha");
    j.call_by = "Ravi";
    quick::save_job(b, j, "admin");
    EXPECT_EQ(j.no, "J-1");
    EXPECT_EQ(log_texts(j.id), std::vector<std::string>({"Job opened: Repair, call taken by Ravi"}));
    EXPECT_EQ(quick::job_log(b, j.id)[0].by, "admin");

    // The save itself succeeds, but the log stays at one line because the phone is not among the
    // noted fields.
    j.phone = "99";
    quick::save_job(b, j, "admin");
    EXPECT_EQ(log_texts(j.id).size(), 1u) << "a phone change is not noted";

    j.status = "Done";
    // Charges are held in hundredths, so 150000 is written as 1,500.00 in the log.
    j.charges = 150000;
    quick::save_job(b, j, "admin");
    EXPECT_EQ(log_texts(j.id).back(), "Status: Open -> Done. Charges 1,500.00.");
    EXPECT_EQ(j.done, b.today);

    // Three changes in one save must give a single line, in the order status, assignment, note.
    // The note is trimmed and gets no full stop after it.
    j.status = "Open";
    j.assigned = "Mani";
    j.notes = " check fuse ";
    quick::save_job(b, j, "admin");
    EXPECT_EQ(log_texts(j.id).back(), "Status: Done -> Open. Given to Mani. Note: check fuse");
    EXPECT_EQ(quick::load_job(b, j.id).done, b.today) << "the done date survives reopening";

    // Clearing the assignment is noted as "Given to nobody.", but clearing the notes adds nothing
    // to the line.
    j.assigned = "";
    j.notes = "";
    quick::save_job(b, j, "admin");
    EXPECT_EQ(log_texts(j.id).back(), "Given to nobody.");
}

TEST_F(QuickJobs, NumbersAndParties)
{
    const int64_t ram = kit::party(co, "Ram Stores");
    // The customer is left blank on purpose: with a party set, the job passes the check and takes
    // the ledger's name.
    quick::Job a = job("");
    a.party = ram;
    quick::save_job(b, a, "");
    EXPECT_EQ(quick::load_job(b, a.id).customer, "Ram Stores");
    quick::Job c = job("C");
    // A number typed by the user is kept; one is generated when the field is empty.
    c.no = "X-9";
    quick::save_job(b, c, "");
    EXPECT_EQ(c.no, "X-9");
    quick::delete_job(b, c.id);
    // Deleting a job must take its log lines too, or they would stay behind pointing at a job that
    // no longer exists.
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM svc_log WHERE job=" + std::to_string(c.id)), 0);
    quick::Job d = job("D");
    quick::save_job(b, d, "");
    EXPECT_EQ(d.no, "J-2") << "the deleted newest job's number is given again";
    EXPECT_EQ(kit::history_count(co, "Service Job", "Deleted"), 1);
    // The history row names the job by its number, not by the customer "C".
    EXPECT_EQ(co.text("SELECT name FROM history WHERE kind='Service Job'"), "X-9");
}

TEST_F(QuickJobs, PendingFilter)
{
    int day = 1;
    for (const std::string& status : quick::job_statuses()) {
        // Each status gets its own day, 1 to 6 April, which makes the list's order predictable and
        // lets the date range below pick out the last two.
        quick::Job j = job(status, 20260400 + day++);
        j.status = status;
        quick::save_job(b, j, "");
    }
    std::vector<std::string> pending;
    for (const quick::Job& j : quick::job_list(b, 20260401, 20260430, "Pending")) pending.push_back(j.status);
    // "Pending" is not a status but a filter covering these three. The comparison is
    // order-sensitive, so reordering job_statuses or the list can break it.
    EXPECT_EQ(pending, std::vector<std::string>({"Waiting for Parts", "In Progress", "Open"}));
    EXPECT_EQ(quick::job_list(b, 20260401, 20260430, "").size(), 6u);
    EXPECT_EQ(quick::job_list(b, 20260401, 20260430, "Done").size(), 1u);
    EXPECT_EQ(quick::job_list(b, 20260405, 20260430, "").size(), 2u);
}

TEST_F(QuickJobs, Permissions)
{
    quick::Job j = job("A");
    quick::save_job(b, j, "");
    std::string allowed = "service";
    // The lambda refers to the allowed string, so assigning to it later changes the rights without
    // installing a new check. A right is granted if its name occurs in the string. The first job
    // is saved before this, while no check is set.
    b.perm_check = [&](const std::string& p) {
        if (allowed.find(p) == std::string::npos) throw std::runtime_error("Your role cannot " + p);
    };
    EXPECT_EQ(error_of([&] { quick::delete_job(b, j.id); }), "Your role cannot delete_vouchers");
    // The refused deletion must leave the job in place, so permission has to be checked before
    // rows are removed.
    EXPECT_EQ(quick::load_job(b, j.id).id, j.id);
    allowed = "";
    quick::Job k = job("B");
    EXPECT_EQ(error_of([&] { quick::save_job(b, k, ""); }), "Your role cannot service");
    allowed = "service delete_vouchers";
    quick::delete_job(b, j.id);
    // Loading a job that is gone gives an id of 0 rather than an error.
    EXPECT_EQ(quick::load_job(b, j.id).id, 0);
}

TEST_F(QuickJobs, TablesAreCaptured)
{
    // Anything captured while the company was set up is cleared, so the counts below come from
    // this job alone.
    docsync::clear_outbox(b.db);
    quick::Job j = job("A");
    quick::save_job(b, j, "");
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM sync_outbox WHERE kind='job'"), 1);
    // The second captured row is the "Job opened" line that the first save writes to the log.
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM sync_outbox WHERE kind='joblog'"), 1);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('ix_sj_date','ix_sl_job')"), 2);
    quick::delete_job(b, j.id);
    // A deletion must be captured as well, as a row flagged deleted, since the job's own row is no
    // longer there to read.
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM sync_outbox WHERE kind='job' AND deleted=1"), 1);
}

}
