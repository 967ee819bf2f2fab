// The Modern service jobs list, section "service": the jobs dated in a chosen
// period, filtered by status and by a search text, with four figures for the
// period, opening a job in JobForm or starting a new one (button, Alt+N,
// Insert). The jobs are read on the first paint and after a period or status
// change, Alt+F5 or a job form closing; the search narrows what was read, and
// the figures are read at every paint whatever the filters say.
#pragma once
#include <string>
#include <vector>

#include "quick/jobs.h"
#include "ui/modern/framework/mscreen.h"

namespace mui {

class ServiceList : public MScreen {
public:
    std::vector<quick::Job> jobs;
    bool loaded = false;

    void reload() override { loaded = false; }
    void draw(Painter& p, const Rect& area) override;
    bool on_key(const Key& k) override;

    void load();
    // The loaded jobs the search text finds, in list order.
    std::vector<const quick::Job*> shown() const;
    void new_job();
};

// The period's figures: "Open", "In progress / waiting", "Done / delivered"
// and "Charges (done)" (paise).
struct JobFigures {
    int open = 0, working = 0, done = 0;
    int64_t charges = 0;
};
JobFigures job_figures(const std::vector<quick::Job>& all);

// Whether the job's customer, phone, product, serial or number holds the needle
// (ASCII case ignored; an empty needle finds every job).
bool job_matches(const quick::Job& job, const std::string& needle);

}
