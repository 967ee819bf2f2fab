// The GST details pop-up, its summary and history lines, and the storing
// steps the features form runs on accept.
#include "ui/classic/company/gst_details_form.h"

#include <stdexcept>

#include "app/app.h"
#include "core/books.h"
#include "core/gst.h"
#include "core/gstin.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/framework/picklist.h"
#include "ui/classic/gst/gstin_fetch.h"
#include "ui/classic/masters/ledger_form.h"
#include "util/dates.h"
#include "util/text.h"
#include "util/typed_values.h"

namespace {

// Only the bytes a to z are changed, so digits and the bytes of multi-byte UTF-8 characters pass
// through as they are, whatever the locale.
std::string upper_ascii(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

}

std::vector<Opt> state_choices()
{
    // Built once, on the first call. The spellings must stay equal to those in gstin_prefix_state,
    // because the pop-up writes that function's result into the field this list serves.
    static const std::vector<std::string> states = {
        "Andaman & Nicobar Islands", "Andhra Pradesh", "Arunachal Pradesh", "Assam", "Bihar", "Chandigarh",
        "Chhattisgarh", "Dadra & Nagar Haveli and Daman & Diu", "Delhi", "Goa", "Gujarat", "Haryana",
        "Himachal Pradesh", "Jammu & Kashmir", "Jharkhand", "Karnataka", "Kerala", "Ladakh", "Lakshadweep",
        "Madhya Pradesh", "Maharashtra", "Manipur", "Meghalaya", "Mizoram", "Nagaland", "Odisha", "Puducherry",
        "Punjab", "Rajasthan", "Sikkim", "Tamil Nadu", "Telangana", "Tripura", "Uttar Pradesh", "Uttarakhand",
        "West Bengal",
    };
    return choice_list(states);
}

std::string gstin_prefix_state(const std::string& code)
{
    static const struct {
        const char* code;
        const char* state;
    } kTable[] = {
        {"01", "Jammu & Kashmir"}, {"02", "Himachal Pradesh"}, {"03", "Punjab"},        {"04", "Chandigarh"},
        {"05", "Uttarakhand"},     {"06", "Haryana"},          {"07", "Delhi"},         {"08", "Rajasthan"},
        {"09", "Uttar Pradesh"},   {"10", "Bihar"},            {"19", "West Bengal"},   {"20", "Jharkhand"},
        {"21", "Odisha"},          {"22", "Chhattisgarh"},     {"23", "Madhya Pradesh"}, {"24", "Gujarat"},
        {"27", "Maharashtra"},     {"29", "Karnataka"},        {"30", "Goa"},           {"32", "Kerala"},
        {"33", "Tamil Nadu"},      {"36", "Telangana"},        {"37", "Andhra Pradesh"},
    };
    for (const auto& row : kTable)
        if (code == row.code) return row.state;
    // Empty tells the pop-up's on_change to leave the chosen state alone.
    return {};
}

// The text is trimmed and upper-cased here, so callers may pass it as typed. The first failing
// check decides the message, and the length is settled before the check character is looked at.
// The reason is returned, not thrown; the pop-up's on_accept turns it into an exception.
std::string company_gstin_refusal(const std::string& gstin, const std::string& state)
{
    const std::string g = upper_ascii(trim(gstin));
    if (g.empty()) return "";
    if (g.size() != 15) return "GSTIN/UIN has 15 characters";
    if (!gstin_check_ok(g)) return "GSTIN is invalid (check digit mismatch)";
    return gstin_state_conflict(g, state);
}

// The map must not be null. With type Regular, no GSTIN and state Kerala the line reads "Regular
// (no GSTIN)  Kerala".
std::string gst_summary(const GstMap* map)
{
    // Looks up with find because operator[] would need a map it may insert into; a missing key
    // reads as empty text.
    auto get = [map](const char* key) {
        auto it = map->find(key);
        return it == map->end() ? std::string() : it->second;
    };
    const std::string gstin = get("gstin");
    return get("reg") + "  " + (gstin.empty() ? std::string("(no GSTIN)") : gstin) + "  " + get("state");
}

std::string gst_hist_line(const std::string& history)
{
    const std::vector<GstHistEntry> entries = parse_gst_hist(history);
    std::string line;
    for (size_t i = 0; i < entries.size(); ++i) {
        const GstHistEntry& e = entries[i];
        std::string part = e.fields.empty() ? std::string() : e.fields[0];
        // Date 0 marks the opening entry that store_gst_details writes for the type held before
        // the first recorded change, so it gets no "from".
        if (e.date != 0) part += " from " + fmt_date(e.date);
        // An entry runs until the day before the next one starts: a next date of 20260401 gives
        // "till 31-Mar-26". The last entry is still in force and gets no "till".
        if (i + 1 < entries.size()) part += " till " + fmt_date(add_days(entries[i + 1].date, -1));
        if (!line.empty()) line += ", ";
        line += part;
    }
    return line;
}

// The map's texts are copied into the form's values and go back only in on_accept, so leaving the
// pop-up any other way keeps the map's particulars as they were. The accept closure holds a share
// of the map, which keeps it alive as long as the form needs it.
std::unique_ptr<FormEditor> gst_details_form(App& app, std::shared_ptr<GstMap> map)
{
    auto f = std::make_unique<FormEditor>();
    // The closures below keep this raw pointer. They are stored in the form itself, and handing on
    // the unique_ptr does not move the form.
    FormEditor* self = f.get();
    GstMap& m = *map;
    f->title_text = "Company GST Details";
    f->popup = true;
    f->panel_width = 720;
    f->confirm_text.clear();
    f->values["state"] = m["state"];
    f->values["reg"] = m["reg"];
    f->values["gstin"] = m["gstin"];
    f->values["from"] = m["from"];
    f->values["period"] = m["period"];
    f->values["regfrom"] = m["regfrom"];
    f->values["comp"] = m["comp"];
    f->values["hist"] = m["hist_text"];
    // A copy of the type at opening, so the date field shows only while the chosen type differs
    // from it. If the pop-up is reopened after a change, the field starts hidden, but the date
    // entered earlier is still carried in values and written back.
    const std::string opened_reg = m["reg"];

    FormField& state = f->add("state", "State", CELL_LIST, 0);
    state.list = state_choices;
    state.list_title = "List of States";
    FormField& reg = f->add("reg", "Registration type", CELL_LIST, 0);
    reg.list = [] { return choice_list({"Regular", "Composition"}); };
    reg.list_title = "Registration Types";
    f->add("regfrom", "  Changed type applicable from", CELL_DATE, 0).show_if = [self, opened_reg] {
        return self->values["reg"] != opened_reg;
    };
    f->add("comp", "  Composition tax % on turnover", CELL_NUMBER, 0).show_if = [self] {
        return self->values["reg"] == "Composition";
    };
    f->add("gstin", "GSTIN/UIN", CELL_TEXT, 0);
    f->add("from", "GST applicable from", CELL_DATE, 0);
    FormField& period = f->add("period", "Periodicity of GSTR-1", CELL_LIST, 0);
    period.list = [] { return choice_list({"Monthly", "Quarterly"}); };
    period.list_title = "Periodicity";
    FormField& hist = f->add("hist", "Registration history", CELL_DISPLAY, 0);
    hist.width = 440;
    hist.show_if = [self] { return !self->values["hist"].empty(); };

    App* a = &app;
    f->keys.push_back(FormKey{"Alt+L", "Fetch GSTIN Details", 'L', false, true, true, [a, self] {
                                  // The details may arrive after the pop-up has closed, so the
                                  // stack is asked before self is used; late details are dropped.
                                  open_gstin_fetch(*a, self->values["gstin"], [a, self](const GstinDetails& d) {
                                      if (a && a->on_stack(self)) gst_details_fill(*self, d);
                                  });
                              }});
    // Entering a GSTIN that begins with 29 sets the state to Karnataka. A prefix outside the
    // table, or fewer than two characters, leaves the state as chosen.
    f->on_change = [](FormEditor& form, const std::string& key) {
        if (key != "gstin") return;
        const std::string& g = form.values["gstin"];
        if (g.size() < 2) return;
        const std::string state_name = gstin_prefix_state(g.substr(0, 2));
        if (!state_name.empty()) form.values["state"] = state_name;
    };
    // Both checks throw before the map is touched, so a refused accept changes nothing in it. The
    // GSTIN is stored trimmed and upper-cased, not as typed. The history text is display only and
    // is not written back.
    f->on_accept = [a, map](FormEditor& form) {
        const std::string g = upper_ascii(trim(form.values["gstin"]));
        if (!g.empty() && !gstin_check_ok(g)) throw std::runtime_error("GSTIN is invalid (check digit mismatch)");
        const std::string refusal = company_gstin_refusal(g, form.values["state"]);
        if (!refusal.empty()) throw std::runtime_error(refusal);
        GstMap& out = *map;
        out["state"] = form.values["state"];
        out["reg"] = form.values["reg"];
        out["gstin"] = g;
        out["from"] = form.values["from"];
        out["period"] = form.values["period"];
        out["regfrom"] = form.values["regfrom"];
        out["comp"] = form.values["comp"];
        a->pop();
    };
    return f;
}

// Values are set directly, which does not run on_change, so the state has to be filled here too.
// An empty fetched state keeps the present one. The relayout must follow the new type, since the
// composition and changed-from fields show or hide by it.
void gst_details_fill(FormEditor& form, const GstinDetails& d)
{
    form.values["gstin"] = d.gstin;
    if (!d.state.empty()) form.values["state"] = d.state;
    form.values["reg"] = contains_nocase(d.taxpayer_type, "composition") ? "Composition" : "Regular";
    form.changed = true;
    form.relayout();
    form.focus("gstin");
}

void gstset_action(App& app, FormEditor& features, std::shared_ptr<GstMap> map)
{
    if (features.values["gstset"] != "Yes") return;
    // The field works as a button: it is reset before the pop-up opens, so a later "Yes" opens it
    // again.
    features.values["gstset"] = "No";
    app.push(gst_details_form(app, std::move(map)));
}

// The type is compared with the one in the books, not with the one in record, and an empty stored
// type counts as Regular. When the date is missing this throws after state and GSTIN are already
// in record, so a caller that catches must discard the record.
void store_gst_details(const Books& books, CompanyInfo& record, GstMap& map)
{
    record.state = map["state"];
    record.gstin = map["gstin"];
    const std::string old = books.info.gst_reg_type.empty() ? std::string("Regular") : books.info.gst_reg_type;
    const std::string reg = map["reg"];
    if (reg != old) {
        const int32_t d = parse_typed_date(map["regfrom"], books.today);
        if (d == 0) throw std::runtime_error("Enter the date the new registration type applies from");
        std::string history = record.gst_reg_hist;
        // The first change also records the old type, under date 0. Going from Regular to
        // Composition on 20260401 gives "0|Regular;20260401|Composition"; later changes only
        // append.
        if (history.empty()) history = "0|" + old;
        history += ";" + std::to_string(d) + "|" + reg;
        record.gst_reg_hist = history;
    }
    record.gst_reg_type = reg;
    double rate = 0;
    // Blank, unreadable, zero and negative rates all become 1. Writing the test as !(rate > 0)
    // catches NaN as well. The rate is stored for a Regular company too.
    if (!leading_decimal(map["comp"], rate) || !(rate > 0)) rate = 1;
    record.gst_comp_rate = rate;
    record.gst_period = map["period"];
    record.gst_from = parse_typed_date(map["from"], books.info.books_from);
}
