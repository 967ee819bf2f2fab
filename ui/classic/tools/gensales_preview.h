// The Generate Sales preview: the invoices a run has planned, before anything is written.
// Totals in a row of tiles, one line per planned invoice, the reasons some were not made;
// Enter shows an invoice's items, Ctrl+A saves them all (gensales_save.h), Esc discards
// the plan and goes back to the settings form. The preview never writes to the books.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"
#include "gensales/planner.h"

class App;

class SalesPreview : public Screen {
public:
    // Works out the totals once; the plan is shared with any save started from here.
    SalesPreview(App& app, std::shared_ptr<gensales::SalesPlanner> plan, const gensales::GenSettings& settings,
                 std::string vtype_name, Screen* form);

    App& app_ref;
    std::shared_ptr<gensales::SalesPlanner> plan;
    gensales::GenSettings settings;
    std::string vtype_name;
    Screen* form = nullptr;  // the settings form below the preview; not owned
    int32_t sel = 0;
    int32_t first = 0;

    // The totals of every planned invoice (paise, counts).
    int64_t taxable = 0, tax = 0, total = 0, round_off = 0, cost = 0;
    int32_t days = 0, lines = 0, problems = 0;

    std::string title() const override { return "Generated Sales - Preview"; }
    void paint(Painter& p, const Rect& r) override;
    bool key(const Key& k) override;
    std::vector<KeyButton> side_buttons() const override;
    std::vector<KeyButton> key_bar() const override;
    bool editing() const override { return true; }

    // Starts saving every planned invoice (Ctrl+A, Alt+A).
    void save();
    // The number of planned invoices.
    int32_t count() const { return static_cast<int32_t>(plan->list.size()); }

    // What the painted screen shows, for the painter and the tests.
    // The seven tiles' captions and values.
    std::vector<std::pair<std::string, std::string>> tiles() const;
    std::string summary_line() const;
    // The Items cell of an invoice: "Rice x 2.5, Dal x 1".
    std::string items_text(const PlannedSale& s) const;
    // The rows of the items pop-up of an invoice ("#" marks a header row).
    std::vector<std::string> item_rows(const PlannedSale& s) const;
    // The paging line's two texts for R rows that fit; empty when all fit.
    std::pair<std::string, std::string> paging_texts(int32_t rows_fit) const;
    // Rows that fit between the table's first row and the footer of a body ending at bottom.
    static int32_t rows_that_fit(int top, int bottom);

private:
    void ask_discard();
    void show_items();
};

// Makes the preview of a planned run (not yet pushed). The sales voucher type's name is
// looked up from the settings. `form` is the settings form to close after a save; when
// none is given, the screen on top now is taken for it if it is the "Generate Sales" form.
std::unique_ptr<Screen> open_gensales_preview(App& app, std::shared_ptr<gensales::SalesPlanner> plan,
                                              const gensales::GenSettings& settings, Screen* form = nullptr);
