// The state one Tally import shares between its passes: the books, the result, the
// records of the text's masters by tag and where each voucher lies in the text. Vouchers
// are parsed one at a time when their pass reaches them, so a long day book never stands
// in memory as one tree; of a master only its record is kept.
#pragma once
#include "tally/import.h"
#include "core/masters.h"
#include "tally/import_record.h"
#include "tally/values.h"
#include "tally/xml_reader.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

class Books;

// The records of one text's masters by tag, in document order.
using TagIndex = std::map<std::string, std::vector<TallyRecord>>;

// A VOUCHER element's place in the text.
struct VoucherSpan {
    size_t begin = 0;
    size_t end = 0;
    int date = 0; // tally_date of its DATE
    uint64_t line = 0; // the line of the file it starts on
};

struct TallyRun {
    Books& books;
    TallyImportResult& result;
    const TallyProgress& progress;
    std::string text{};       // the whole text, when it is held in memory
    std::ifstream file{};     // else the decoded text's file, read a voucher at a time
    std::string file_path{};
    TagIndex index{};
    std::vector<VoucherSpan> vouchers{}; // offsets in the text or the file
    bool envelope = false;    // "<ENVELOPE" occurs in the text
    bool voucher_tag = false; // "<VOUCHER" occurs in the text
    bool doctype = false;     // "<!DOCTYPE" occurs in the text
    std::set<std::string> voucher_types{}; // the type names the vouchers give
    int blocks_left_out = 0;  // blocks, or rests of blocks, the scan could not read
    uint64_t lines_at = 0;    // the scan has counted the lines of the text up to this offset
    uint64_t lines = 1;       // the line there
    bool batches = false;     // an item made with batches, or stock kept in a named batch
    uint64_t replaced_refs = 0; // character references read as U+FFFD
    // Told the vouchers read and their number; false stops the voucher pass (may be empty).
    std::function<bool(int64_t, int64_t)> told{};

    // The compound units of the text by name (lower case) as chains (values.h); an empty
    // chain for one that cannot be read. The books keep simple units only.
    std::map<std::string, TallyUnitChain> compounds{};
    // The units of the compound an item is kept in the smallest unit of; null for an item
    // of a simple unit. Kept in the books, so that later imports read its quantities too.
    const TallyUnitChain* item_chain(int64_t item);
    void keep_item_chain(int64_t item, const TallyUnitChain& chain);
    // Writes the chains kept during the run into the books.
    void save_item_chains();
    // Groups of the text that are built-in groups of the books under another name (a
    // RESERVEDNAME), by name in lower case: the built-in group's name.
    std::map<std::string, std::string> renamed_groups{};
    // The group a master names: a renamed built-in group is the books' own.
    const Group* group_named(const std::string& name) const;

    // Masters the text asks to delete or alter (ACTION "Delete", "Alter"), by tag in the order
    // of the text: never made by the passes, applied after them (apply_master_actions).
    std::vector<std::pair<std::string, TallyRecord>> master_actions{};

    // Parses the voucher at span into root. From the file, the vouchers are read in its
    // order through a window of it, not each with a seek and a read of its own.
    void parse_voucher(const VoucherSpan& span, XNode& root);
    static constexpr uint64_t kWindowBytes = uint64_t(1) << 20;
    std::string window{};
    uint64_t window_at = 0;

    const std::vector<TallyRecord>& elements(const std::string& tag) const;
    void say(const std::string& what) const
    {
        if (progress) progress(what);
    }
    std::map<int64_t, std::pair<std::string, TallyUnitChain>> item_chains{}; // item id -> name, chain
    bool item_chains_read = false;
    bool item_chains_changed = false;

    // Where the element being read or imported begins, for the issues it gives; the issues
    // of the whole text come last.
    uint64_t at = 0;
    static constexpr uint64_t kWholeText = UINT64_MAX;
    std::vector<uint64_t> issue_at{}; // beside result.issues

    // Master issues are all kept; voucher issues only while fewer than 300 are held.
    void issue(const std::string& text)
    {
        result.issues.push_back(text);
        issue_at.push_back(at);
    }
    void voucher_issue(const std::string& text)
    {
        if (result.issues.size() < 300) issue(text);
    }
    // The issues in the order of the text, those of one place in the order met.
    void order_issues();
    // The books' main godown: "Main Location", else (renamed) the first the books made; a
    // company without any gets "Main Location".
    int64_t main_godown();
    // The godown a stock line or opening names: none ("", "Any", "Not Applicable") and
    // Tally's own "Main Location" are the main godown; 0 for a name the company lacks.
    int64_t godown_named(const std::string& text);
};

// "10-Apr-26 Journal 3: ", naming the voucher that begins at run.at in an issue; one whose
// date or number is missing is named by its line too ("Journal at line 12: ").
std::string voucher_where(const TallyRun& run, int date, const std::string& type, const std::string& number);

// "NARRATION, ADDRESS cut to 4096 characters".
std::string texts_cut_note(const std::vector<std::string>& tags);

// Each VOUCHERTYPE's parent by name, a renamed built-in type's being its reserved name.
std::map<std::string, std::string> vtype_parents(const TallyRun& run);
// What each pass keeps of a master of its kind.
TallyRecord group_record(const XNode& e);
TallyRecord unit_record(const XNode& e);
TallyRecord vtype_record(const XNode& e);
TallyRecord tree_record(const XNode& e); // stock groups, godowns, cost centres
TallyRecord ledger_record(const XNode& e);
TallyRecord item_record(const XNode& e);

// The type name of a VOUCHER element.
std::string voucher_type_name(const XNode& voucher);

void import_groups(TallyRun& run);
void import_units(TallyRun& run);
void import_stock_groups(TallyRun& run);
void import_godowns(TallyRun& run);
void import_cost_centres(TallyRun& run);
void import_vtypes(TallyRun& run);
void import_ledgers(TallyRun& run);
void import_items(TallyRun& run);
// Inside the masters' transaction: what the vouchers need of the books first (the books
// beginning moved back to the earliest voucher's year).
void begin_vouchers(TallyRun& run);
// The vouchers, committed in short batches of their own after the masters.
void import_vouchers(TallyRun& run);
// Applies the deletions and alterations of masters the text asks for where the books hold
// the master, and names each, and each it cannot apply.
void apply_master_actions(TallyRun& run);
// Change of the stored master what the record gives, and name it.
void alter_ledger(TallyRun& run, const TallyRecord& e, const Ledger& stored);
void alter_group(TallyRun& run, const TallyRecord& e, const Group& stored);
void alter_item(TallyRun& run, const TallyRecord& e, const Item& stored);
// A master's ACTION attribute, lower case, as records keep it.
inline constexpr std::string_view kActionKey = "#action";
