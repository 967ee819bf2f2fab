// Details fetched from the GST portal for the ledger form: taken at once when
// they do not contradict what the form holds, else shown beside the form's
// own in "Details: now and from the GST portal" for the user to correct.
#include <memory>

#include "app/app.h"
#include "ui/classic/company/gst_details_form.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/gst/gstin_fetch.h"
#include "ui/classic/masters/ledger_form.h"
#include "util/text.h"

namespace {

// Both the keys of portal_values and the field keys of the ledger form. Their order is the order
// of the comparison's rows, and a key added here must also be set in portal_values, since
// portal.at throws for one that is absent.
const std::pair<const char*, const char*> kRows[] = {
    {"name", "Name"}, {"address", "Address"}, {"state", "State"},
    {"regtype", "Registration"}, {"gstin", "GSTIN"}, {"pan", "PAN"},
};

// The values were written straight into the map, past the fields' own editing, so the form is
// marked as changed and laid out again by hand.
void refresh(FormEditor& ledger)
{
    ledger.changed = true;
    ledger.relayout();
    ledger.focus("name");
}

}

std::map<std::string, std::string> portal_values(const GstinDetails& d)
{
    std::map<std::string, std::string> p;
    // The trade name wins; the legal name stands in only when there is no trade name.
    p["name"] = d.trade_name.empty() ? d.legal_name : d.trade_name;
    p["gstin"] = d.gstin;
    // Characters 3 to 12 of a GSTIN are the holder's PAN, so 27ABCDE1234F1Z5 gives ABCDE1234F. A
    // shorter text gives a blank PAN instead of a cut one.
    p["pan"] = d.gstin.size() >= 12 ? d.gstin.substr(2, 10) : std::string();
    std::string addr;
    for (const std::string* part : {&d.address, &d.city, &d.district}) {
        // A part that the address already contains, in any case, is not added again: "12 MG Road,
        // Pune" with city "PUNE" and district "Pune" stays as it is.
        if (part->empty() || lower(addr).find(lower(*part)) != std::string::npos) continue;
        addr += (addr.empty() ? "" : ", ") + *part;
    }
    // The PIN is only ever a suffix; without an address it is dropped.
    if (!d.pin.empty() && !addr.empty()) addr += " - " + d.pin;
    p["address"] = addr;
    p["state"] = d.state;
    p["regtype"] = lower(d.taxpayer_type).find("composition") != std::string::npos ? "Composition" : "Regular";
    return p;
}

void apply_portal_details(App& app, FormEditor& ledger, const GstinDetails& d)
{
    const std::map<std::string, std::string> portal = portal_values(d);
    bool conflict = false;
    // Only these four can contradict the form, and only when both sides have text; case and outer
    // spaces do not count. A different GSTIN or registration type alone is taken without asking.
    for (const char* key : {"name", "address", "state", "pan"}) {
        const std::string now = trim(ledger.values[key]);
        const std::string& from = portal.at(key);
        if (!now.empty() && !from.empty() && lower(now) != lower(from)) conflict = true;
    }
    if (!conflict) {
        // A blank from the portal never wipes out what the form holds.
        for (const auto& [key, value] : portal)
            if (!value.empty()) ledger.values[key] = value;
        refresh(ledger);
        return;
    }

    auto f = std::make_unique<FormEditor>();
    f->title_text = "Details: now and from the GST portal";
    f->popup = true;
    f->panel_width = 1040;
    f->label_width = 150;
    f->right_x = 560;
    f->right_label_width = 150;
    f->confirm_text.clear();
    bool first = true;
    for (const auto& [key, label] : kRows) {
        const std::string now = trim(ledger.values[key]);
        // The "was_" fields are for display only; take_portal_details reads just the "new_" ones,
        // so "(blank)" cannot reach the ledger.
        f->values[std::string("was_") + key] = now.empty() ? "(blank)" : now;
        f->values[std::string("new_") + key] = portal.at(key);
        // An index instead of a reference, because the second add below may move the fields.
        const size_t at = f->fields.size();
        f->add(std::string("was_") + key, label, CELL_DISPLAY, 0).width = 360;
        const std::string k = key;
        const uint32_t kind = (k == "state" || k == "regtype") ? CELL_LIST : CELL_TEXT;
        FormField& now_f = f->add("new_" + k, label, kind, 1);
        now_f.width = k == "address" ? 360 : 320;
        if (k == "state") {
            now_f.list = state_choices;
            now_f.list_title = "List of States";
        } else if (k == "regtype") {
            now_f.list = [] { return choice_list({"Regular", "Composition", "Consumer", "Unregistered", "Unknown"}); };
            now_f.list_title = "Registration Types";
        }
        if (first) {
            f->fields[at].hint = "Now in the ledger";
            now_f.hint = "From the GST portal (correct it if needed)";
            first = false;
        }
    }
    // The accept action keeps a plain pointer to the ledger form, which therefore has to stay open
    // beneath the popup.
    App* a = &app;
    FormEditor* target = &ledger;
    f->on_accept = [a, target](FormEditor& compare) { take_portal_details(*a, *target, compare); };
    app.push(std::move(f));
    if (auto* top = dynamic_cast<FormEditor*>(app.top())) top->focus("new_name");
}

void take_portal_details(App& app, FormEditor& ledger, FormEditor& compare)
{
    std::map<std::string, std::string> taken;
    // Copied out before the pop, which takes the comparison form off the screen and its values
    // with it.
    for (const auto& [key, label] : kRows) taken[key] = trim(compare.values[std::string("new_") + key]);
    app.pop();
    // A text the user emptied in the comparison leaves the ledger's own value standing.
    for (const auto& [key, value] : taken)
        if (!value.empty()) ledger.values[key] = value;
    refresh(ledger);
    app.status("Details taken from the GST portal", false);
}
