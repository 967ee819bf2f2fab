/*
 * Builds the option lists that master forms offer in their pick fields, afresh at each call. Fixed
 * words go through choice_list, while units come from uqc_choices and the budget accounts from the
 * books as they stand, so a newly added group or ledger appears at the next call.
 */
#include "ui/classic/masters/master_choices.h"

#include "app/app.h"
#include "core/books.h"
#include "core/gst.h"

namespace {

Opt tagged(const std::string& label, const std::string& tag)
{
    Opt o;
    o.label = label;
    o.tag = tag;
    return o;
}

Opt header(const std::string& label)
{
    Opt o;
    o.label = label;
    o.header = true;
    return o;
}

}

std::vector<Opt> unit_uqc_choices()
{
    std::vector<Opt> out;
    // "Not Applicable" gets an empty tag, as there is no standard unit to show beside it.
    for (const auto& [code, formal] : uqc_choices())
        out.push_back(code == "Not Applicable" ? tagged(code, "") : tagged(code, formal));
    return out;
}

std::vector<Opt> dr_cr_choices() { return choice_list({"Dr", "Cr"}); }

std::vector<Opt> budget_type_choices() { return choice_list({"On Nett Transactions", "On Closing Balance"}); }

std::vector<Opt> group_nature_choices() { return choice_list({"Assets", "Liabilities", "Income", "Expenses"}); }

std::vector<Opt> gender_choices() { return choice_list({"Male", "Female", "Other"}); }

std::vector<Opt> budget_account_choices(App& app)
{
    const Books& b = app.books;
    std::vector<Opt> out = {header("Groups")};
    for (const Group& g : b.groups) out.push_back(tagged(g.name, "Group"));
    out.push_back(header("Ledgers"));
    for (const Ledger& l : b.ledgers)
        if (l.grp != 0) out.push_back(tagged(l.name, "Ledger"));
    return out;
}
