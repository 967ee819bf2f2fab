// The ledger and pay head form, its save, and the details that Alt+L brings
// from the GST portal. The form only edits texts; its accept action checks
// them, may ask whether to carry a rename into the vouchers and from when
// changed GST details apply, and writes the ledger with its opening bills.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/voucher.h"
#include "gst/states.h"
#include "ui/classic/masters/master_form.h"

class App;
class FormEditor;
struct GstinDetails;

// "Ledger ..." or, for the kind "payhead", "Pay Head ..." + " Creation" or
// " Alteration". A new ledger starts under the group the last one was
// created under; a new pay head under Indirect Expenses.
std::unique_ptr<FormEditor> ledger_form(App& app, const std::string& kind, int64_t id, NameDone done,
                                        const std::string& name);

// What the save keeps between its runs: the answers to its own questions.
struct LedgerSaveState {
    int answered = 0;   // 0 none, 1 rename confirmed, 2 GST applicability answered
    int32_t from = 0;   // the GST change applies from
    int32_t to = 0;     // ... up to (0 = onwards)
};

// Everything the ledger form's accept action holds.
struct LedgerSave {
    int64_t id = 0;
    NameDone done;
    std::string kind;  // "ledger" or "payhead"
    std::shared_ptr<std::vector<BillAlloc>> bills;
    std::shared_ptr<bool> bills_edited;
    bool payhead = false;
    std::shared_ptr<LedgerSaveState> state;
};

// The ledger form's accept action: checks, questions, the write, then
// after_master_save. Raises the first refusal's message.
void save_ledger_form(App& app, const LedgerSave& s, FormEditor& f);

// The portal's details as ledger-form values: name, gstin, pan, address,
// state, regtype.
std::map<std::string, std::string> portal_values(const GstinDetails& d);
// Puts fetched details into the ledger form, or, when its name, address,
// state or PAN differ, opens "Details: now and from the GST portal".
void apply_portal_details(App& app, FormEditor& ledger, const GstinDetails& d);
// The comparison form's accept: its corrected values go into the ledger form.
void take_portal_details(App& app, FormEditor& ledger, FormEditor& compare);
