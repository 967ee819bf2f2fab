// The period texts of the Modern "period" fields as dates: "This Month",
// "Last Month", "This Quarter" (the calendar quarter), "This Financial Year"
// (from the company's financial-year day), and anything else ("All") from the
// books' beginning to the open end. Reports close the open end at the end of
// the current period: the later of the entry date and the end of the App's
// period, one rule for every report.
#pragma once
#include <cstdint>
#include <string>

class App;

namespace mui {

class MScreen;
struct Field;

// The range of the period text around App::entry_date, as yyyymmdd.
void period_range(App& app, const std::string& period, int32_t* from, int32_t* to);
// The range of the period text around the date d, for a company whose
// financial year starts on fy_from's month and day and whose books begin on
// books_from.
void period_range_on(int32_t d, int32_t fy_from, int32_t books_from, const std::string& period, int32_t* from,
                     int32_t* to);

// The end of the current period: the later of App::entry_date and the end of
// the App's period.
int32_t current_period_end(App& app);

// The change action of a report screen's "period" field: "Custom" keeps the
// report's dates; any other text sets them from period_range (an open end
// becoming current_period_end), fills the screen's "from" and "to" fields
// and clears the loaded flag.
void report_period_changed(MScreen& screen, const Field& field, int32_t& from, int32_t& to, bool& loaded);

}
