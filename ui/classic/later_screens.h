// FIXME: stand-ins for screens and services of later subsystems that the
// Classic framework opens: the report catalogue and report screen, registers,
// the voucher screen, the Gateway's sub-menus and voucher-type choice, the
// input, period, company, features, data-path and backup forms, the master
// pickers' sources and the list of master kinds. Each keeps the name and
// signature its own subsystem will give it and does the least its callers
// here need; each is replaced whole when that subsystem is built.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"
#include "ui/classic/picklist.h"

class App;
class FormEditor;
class MenuScreen;

// ---- reports ----

// A report request: the fields the Classic framework sets.
struct RQuery {
    std::string kind;
    int64_t id = 0;
    int32_t from = 0, to = 0;
    std::string vtype;
};

struct ReportEntry {
    std::string title;
    std::string kind;
    std::string vtype;   // the voucher type of a register
    std::string section;
};

// The report catalogue in its fixed listing order.
const std::vector<ReportEntry>& report_catalogue();
// The title of the first entry of `kind`; the kind itself when none has it.
std::string report_title(const std::string& kind);

// The report screen's stand-in: it shows what was asked for.
class ReportScreenStandIn : public Screen {
public:
    explicit ReportScreenStandIn(RQuery q) : query(std::move(q)) {}
    RQuery query;
    std::string title() const override;
    void paint(Painter& p, const Rect& r) override;
    bool key(const Key& k) override;
    std::vector<KeyButton> key_bar() const override { return {KeyButton{"Esc", "Back", 27}}; }
    bool modern_frame() const override { return true; }
};

// A zero from or to date takes the App's current period.
std::unique_ptr<Screen> make_report_screen(App& app, const RQuery& q);
// The register (day book) of a voucher type, for the App's current period.
void open_register(App& app, const std::string& vtype);

// ---- vouchers ----

class VoucherScreenStandIn : public Screen {
public:
    VoucherScreenStandIn(std::string type, int64_t voucher) : vtype(std::move(type)), id(voucher) {}
    std::string vtype;
    int64_t id;
    std::string title() const override;
    void paint(Painter& p, const Rect& r) override;
    bool key(const Key& k) override;
    std::vector<KeyButton> key_bar() const override { return {KeyButton{"Esc", "Back", 27}}; }
    bool modern_frame() const override { return true; }
};

// id 0 starts a new voucher of the type.
std::unique_ptr<Screen> make_voucher_screen(App& app, const std::string& vtype, int64_t id);
// The last type used in the group ("acc", "inv"), or the choice of a type of `base`.
void open_voucher_entry(App& app, const std::string& group, const std::string& base);
// The active types of `base`: one opens at once, several are offered in a
// list; `done` (may be empty) receives the name instead of a voucher screen.
void open_vtype(App& app, const std::string& base, std::function<void(const std::string&)> done);

// ---- menus ----

// The Masters menu: creation (alter false) or alteration of each master kind.
void masters_menu(App& app, bool alter);
// The Display More Reports menu.
std::unique_ptr<MenuScreen> make_display_more(App& app);

// ---- small forms ----

// One text (or a date when the label contains "Date"); done gets the text.
std::unique_ptr<FormEditor> make_input(App& app, const std::string& title, const std::string& label,
                                       const std::string& start, std::function<void(const std::string&)> done);
// The Change Period form over the caller's two dates.
std::unique_ptr<FormEditor> make_period(App& app, int32_t* from, int32_t* to, std::function<void()> done);
// Company creation (name and dates; creates and opens the company) or alteration (name).
std::unique_ptr<FormEditor> make_company_form(App& app, bool alter);
// The company features form: the inventory switch only.
std::unique_ptr<FormEditor> make_features(App& app);
void backup_company(App& app);
// The company data folder form: the folder becomes the data path.
void change_data_path(App& app);

// ---- masters ----

struct MasterKind {
    std::string caption;
    std::string key;
};
// The twelve master kinds, caption and key, in their fixed order.
const std::vector<MasterKind>& master_kinds();

// The choices of a master kind's pick list, by name.
std::vector<Opt> master_pick_source(App& app, const std::string& key);
// Pushes a picker of one master of `kind`; picked gets its id.
void open_pick(App& app, const std::string& kind, const std::string& title, std::function<void(int64_t)> picked);
// The alteration list of a kind: pick one, then its alteration form.
void open_alter_list(App& app, const std::string& kind);
