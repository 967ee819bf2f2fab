// The company's GST particulars: the pop-up "Company GST Details" that the
// features form opens over itself, the map of texts it edits (owned by the
// features form; nothing reaches the books before that form is accepted),
// the one-line summary and history line shown, the state list every form
// offers, and the steps that store the map into the company record.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/classic/framework/picklist.h"

class App;
class Books;
class FormEditor;
struct CompanyInfo;
struct GstinDetails;

// Keys: state, reg, gstin, from, period, regfrom, comp, hist_text.
using GstMap = std::map<std::string, std::string>;

// The 36 states and union territories, in list order.
std::vector<Opt> state_choices();
// The state of a GSTIN's two-digit prefix by the pop-up's own table; empty
// when the code is not in it.
std::string gstin_prefix_state(const std::string& code);
// Why the company's own GSTIN cannot be taken with this state: not 15
// characters, a wrong check character, or a state code of another state (the
// ledger form's words). Empty when it can, or when it is blank.
std::string company_gstin_refusal(const std::string& gstin, const std::string& state);
// reg, the GSTIN or "(no GSTIN)", and the state, two blanks apart.
std::string gst_summary(const GstMap* map);
// "Regular till 31-Mar-26, Composition from 1-Apr-26"; empty for none.
std::string gst_hist_line(const std::string& history);

// The pop-up over `map`; owned by the caller, not yet pushed.
std::unique_ptr<FormEditor> gst_details_form(App& app, std::shared_ptr<GstMap> map);
// Puts fetched taxpayer details into the pop-up.
void gst_details_fill(FormEditor& form, const GstinDetails& d);
// The features form's gstset action: "Yes" goes back to "No" and the pop-up opens.
void gstset_action(App& app, FormEditor& features, std::shared_ptr<GstMap> map);

// The map's particulars into `record`: state, GSTIN, registration type (with
// a history entry when it changed from the stored type), composition rate,
// periodicity and GST-from date. Raises "Enter the date the new
// registration type applies from".
void store_gst_details(const Books& books, CompanyInfo& record, GstMap& map);
