// Saving the invoices of a Generate Sales preview: a stoppable step job of 100 vouchers a
// step inside the one savepoint `SalesSaver` keeps open from the first step to the last,
// so the whole plan is saved or none of it. Stopping (or a voucher the books refuse)
// rolls everything back and leaves the preview on top as it was; a finished save closes
// the preview and the settings form and shows the sales register of the run's period.
#pragma once
#include <memory>
#include <string>

#include "gensales/planner.h"

class App;
class Screen;

// The vouchers saved per step.
inline constexpr int32_t kGenSaveStep = 100;

// Starts the save; "Nothing to save" (error) for an empty plan. A savepoint that cannot
// be opened is raised and no job starts.
void start_gensales_save(App& app, std::shared_ptr<gensales::SalesPlanner> plan,
                         const gensales::GenSettings& settings, const std::string& vtype_name, Screen* preview,
                         Screen* form);
