// Voucher type choice and the launch of voucher entry.
#include "ui/classic/menus/voucher_launch.h"

#include <algorithm>

#include "app/app.h"
#include "core/books.h"
#include "ui/classic/vouchers/voucher_screen.h"
#include "ui/classic/framework/pickers.h"

namespace {

// Takes a base voucher type to a voucher screen. open_voucher_entry first tries the type
// remembered for its group and otherwise falls to open_vtype, which asks vtype_gate_message for a
// refusal, gathers the active types of the base and puts them in launch order. It then opens one
// type, hands one to the callback, or pushes a picker that keeps the callback. Each gate row ties
// a base name to a feature key and to the words the refusal quotes.
struct Gate {
    const char* base;
    const char* feature;
    const char* words;
};

// A base without a row here is not gated: the search finds nothing and the refusal stays empty.
constexpr Gate kGates[] = {
    {"Credit Note", "cdnotes", "Use debit and credit notes"},
    {"Debit Note", "cdnotes", "Use debit and credit notes"},
    {"Sales Order", "orders", "Enable purchase/sales order processing"},
    {"Purchase Order", "orders", "Enable purchase/sales order processing"},
    {"Delivery Note", "tracking", "Use tracking numbers (delivery and receipt notes)"},
    {"Receipt Note", "tracking", "Use tracking numbers (delivery and receipt notes)"},
    {"Rejections In", "rejections", "Use rejection inward and outward notes"},
    {"Rejections Out", "rejections", "Use rejection inward and outward notes"},
    {"Payroll", "payroll", "Maintain payroll"},
    {"Memorandum", "optional", "Use reversing journals and optional vouchers"},
    {"Reversing Journal", "optional", "Use reversing journals and optional vouchers"},
};

}

std::string vtype_gate_message(App& app, const std::string& base)
{
    for (const Gate& g : kGates)
        if (base == g.base && !feature_on(app.books, g.feature))
            return std::string("Enable '") + g.words + "' in F11 (Company Features)";
    return {};
}

std::vector<std::string> launch_order(std::vector<std::string> names, const std::string& base)
{
    std::stable_sort(names.begin(), names.end(), [&base](const std::string& x, const std::string& y) {
        const bool bx = x == base, by = y == base;
        // For base "Sales", the names Sales, Export, Cash come out as Sales, Cash, Export.
        if (bx != by) return bx;
        return x < y;
    });
    return names;
}

void open_vtype(App& app, const std::string& base, std::function<void(const std::string&)> done)
{
    const std::string refusal = vtype_gate_message(app, base);
    if (!refusal.empty()) {
        app.status(refusal, true);
        return;
    }
    std::vector<std::string> names;
    for (const VoucherType& t : app.books.vtypes)
        if (t.active && t.base == base) names.push_back(t.name);
    if (names.empty()) {
        app.status("No active voucher type of type " + base, true);
        return;
    }
    names = launch_order(std::move(names), base);
    // Without a callback the first type in launch order is opened even when there are several, so
    // the picker below can count on having a callback.
    if (names.size() == 1 || !done) {
        if (done)
            done(names.front());
        else
            app.push(make_voucher_screen(app, names.front(), 0));
        return;
    }
    auto pick = std::make_unique<TypePick>();
    pick->names = names;
    pick->choice = names.front();
    pick->picked = std::move(done);
    app.push(std::move(pick));
}

void open_voucher_entry(App& app, const std::string& group, const std::string& base)
{
    const std::string last = app.books.meta_get("cfg.last_vtype." + group, "");
    const VoucherType* t = app.books.vtype_by_name(last);
    // A remembered type that is gone or no longer active falls through to the choice by base.
    if (t && t->active) {
        app.push(make_voucher_screen(app, t->name, 0));
        return;
    }
    open_vtype(app, base, nullptr);
}
