/*
 * Keeps one fixed table of captions and keys, built on the first call and handed out by reference,
 * and finds a caption by a linear scan for the exact, case-sensitive key.
 */
#include "ui/classic/masters/master_kinds.h"

const std::vector<MasterKind>& master_kinds()
{
    static const std::vector<MasterKind> kinds = {
        {"Group", "group"},       {"Ledger", "ledger"},           {"Voucher Type", "vtype"},
        {"Cost Centre", "cc"},    {"Budget", "budget"},           {"Stock Group", "sgroup"},
        {"Stock Category", "category"}, {"Stock Item", "item"},   {"Unit", "unit"},
        {"Godown", "godown"},     {"Employee", "employee"},       {"Pay Head", "payhead"},
    };
    return kinds;
}

std::string master_caption(const std::string& kind)
{
    for (const MasterKind& k : master_kinds())
        if (k.key == kind) return k.caption;
    return {};
}
