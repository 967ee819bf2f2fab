// Fetching a taxpayer's details from the GST portal by GSTIN.
// FIXME: a stand-in until the portal lookup is built: the portal is not
// reachable from this build, so it only says so and never answers.
#pragma once
#include <functional>
#include <string>

class App;

struct GstinDetails {
    std::string gstin, legal_name, trade_name, status, taxpayer_type, constitution, reg_date, address, city,
        district, state, pin;
};

void open_gstin_fetch(App& app, const std::string& gstin, std::function<void(const GstinDetails&)> answer);
