// A report request. FIXME: the least the Classic menus set (kind, record,
// period, voucher type) until the report engine is built; its result table
// and the rest of the request come with it.
#pragma once
#include <cstdint>
#include <string>

struct RQuery {
    std::string kind;
    int64_t id = 0;
    int32_t from = 0, to = 0;
    std::string vtype;
};
