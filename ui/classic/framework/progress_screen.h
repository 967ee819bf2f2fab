// ProgressScreen: the Classic look of a step job's box (app/jobs.h holds the
// job itself: slices on timer 7, Esc and the stop question, the end of the
// batch). It draws the title, the bar, the count, the time left and the
// status line with the stop hint.
#pragma once
#include <cstdint>
#include <string>

#include "app/jobs.h"

class ProgressScreen : public ProgressScreenBase {
public:
    void paint(Painter& p, const Rect& r) override;

    // "30 sec left   (10 sec so far)"; empty while there is no estimate.
    std::string estimate_text(uint64_t now) const;
    // The status text with the stop hint.
    std::string hint_text() const;
};
