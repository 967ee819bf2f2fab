// Indexes that older company files carry and the current structure no longer makes:
// single-column indexes, each the first column of a wider index of the current data
// version, which serves every lookup they served. ensure_schema keeps them in a file
// whose data version is older (they are its only indexes on those columns) and drops
// them once it is current; build_indexes drops them too. The schema audit counts them
// as ours, never as foreign.
#pragma once
#include <span>

struct RetiredIndex {
    const char* name;
    const char* create;
};

std::span<const RetiredIndex> retired_indexes();
