// The Modern service job pop-up: a job (repair, installation, visit) opened,
// edited, saved, deleted or shared on WhatsApp, with its history of saved
// changes beside the fields. Saving goes through quick::save_job, which checks
// the job, numbers a new one and writes the history line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "quick/jobs.h"
#include "ui/modern/framework/mscreen.h"

namespace mui {

class JobForm : public MScreen {
public:
    JobForm(App& app, int64_t job_id);

    int64_t job_id = 0;
    std::vector<quick::JobLogLine> log;

    void draw(Painter& p, const Rect& area) override;
    bool on_key(const Key& k) override;

    void save();
    void ask_delete();
    // The WhatsApp text of the job as the fields hold it.
    std::string message() const;
    // The party form's callback: the new party in "party", its phone in "phone".
    void party_created(int64_t id);
};

}
