// FIXME: stand-ins for screens and services of later subsystems that the
// Classic framework opens: the report catalogue and report screen, registers,
// the voucher screen, the data-path and backup forms and the master pickers'
// sources. Each keeps the name and signature its own subsystem will give it
// and does the least its callers here need; each is replaced whole when that
// subsystem is built. The menus, company forms and master lists the
// framework opens are declared in their own headers, included below.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"
#include "ui/classic/company_form.h"
#include "ui/classic/features_form.h"
#include "ui/classic/gateway_menus.h"
#include "ui/classic/master_lists.h"
#include "ui/classic/period_forms.h"
#include "ui/classic/picklist.h"
#include "ui/classic/voucher_launch.h"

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
// ---- masters ----

// The choices of a master kind's pick list, by name.
std::vector<Opt> master_pick_source(App& app, const std::string& key);
