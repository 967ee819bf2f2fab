// The bank statement import screens: the file and its password, the settings form,
// the preview of the matched rows with its row forms and keys, and the save of the
// entered rows as vouchers in one savepoint behind a progress screen.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "import/bank/matching.h"

class App;
class Books;
class FormEditor;
struct Key;
class TablePreview;

// The state of one import, held by every screen of it.
struct Job {
    std::string path;
    std::string file_name;
    std::string data;      // the whole file
    std::string password;  // typed in the password form; never shown or logged
    bank::Statement st;
    bank::MatchResult plan;
};

// The rights of the vouchers a statement becomes, checked before anything is
// written: "enter_vouchers", and "payments" for Receipts, Payments and Contras.
void require_bank_rights(App& app);
// Import menu entry: picks a PDF and reads it.
void bank_import(App& app);
// Reads job->data: the settings form, the password form, or the error on the status line.
void open_file(App& app, const std::shared_ptr<Job>& job);
// Pushes the settings form of a read statement.
void bank_settings(App& app, const std::shared_ptr<Job>& job);
// The "check" line of the settings form from its "bank" and "from" values.
std::string bank_balance_check(App& app, const Job& job, const std::string& bank, const std::string& from);

// A balance as the bank states it (below 0 "Dr") and as the books hold it (below 0 "Cr").
std::string statement_balance_text(int64_t paise);
std::string books_balance_text(int64_t paise);
// Appends "   |   " and text, the separator only when line is not empty.
void join_with_bar(std::string& line, const std::string& text);

// The preview of job->plan, pushed; and its rebuild after every change of the plan.
void show_preview(App& app, const std::shared_ptr<Job>& job);
void refresh_bank_preview(App& app, TablePreview& preview, const Job& job);
// The entered rows whose printed balance does not follow from their amount.
int bank_rows_not_following(const Job& job);

// The row forms and keys of the preview.
void choose_ledger(App& app, const std::shared_ptr<Job>& job, TablePreview* preview, size_t index);
void new_party(App& app, const std::shared_ptr<Job>& job, TablePreview* preview, size_t index);
bool bank_row_key(App& app, const std::shared_ptr<Job>& job, TablePreview* preview, const Key& k, int32_t row);

// Ctrl+A on the preview: checks, then saves the entered rows as one step job.
void save_bank_entries(App& app, const std::shared_ptr<Job>& job, TablePreview* preview);

// The save of a plan in one savepoint: the proposed ledgers and the vouchers are made
// when it is opened, `step` saves up to n vouchers, the rules are remembered before
// the last ones. A failure or `stop` rolls back all, the masters in memory included,
// and gives the plan's rows their proposals back. The plan must outlive the save.
class BankSave {
public:
    BankSave(Books& books, bank::MatchResult& plan, const std::string& file_name);
    ~BankSave();
    BankSave(const BankSave&) = delete;
    BankSave& operator=(const BankSave&) = delete;

    bool step(int32_t n);
    void stop();
    int64_t saved() const;
    int64_t total() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
