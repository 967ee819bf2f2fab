// How far a long build has got, and the stop the user asks for: a builder that reads its
// vouchers a chunk at a time reports after each chunk and stops when the answer says so.
#pragma once
#include <cstdint>
#include <functional>
#include <stdexcept>

struct BuildProgress {
    // Vouchers read so far and in all (0 when not known); false asks the build to stop.
    std::function<bool(int64_t done, int64_t total)> step;

    bool go_on(int64_t done, int64_t total) const { return !step || step(done, total); }
};

// What a build throws when its progress asked it to stop; nothing it read is kept.
struct BuildStopped : std::runtime_error {
    BuildStopped() : std::runtime_error("Stopped") {}
};
