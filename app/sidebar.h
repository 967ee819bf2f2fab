// The Modern sidebar: its navigation table and section groups.
#pragma once
#include <string>
#include <vector>

// One row of the sidebar: a top row (with an icon) or a sub-row of a group.
struct NavEntry {
    std::string key;
    std::string label;
    char16_t icon = 0;     // a "Segoe MDL2 Assets" glyph; 0 for sub-rows
    std::string parent;    // the group of a sub-row; empty for top rows
};

// The 18 rows in drawing order.
const std::vector<NavEntry>& nav_entries();
// The group "sale" holds "sale", "payin" and "salert"; any other group
// "purchase", "payout" and "purrt".
bool section_in_group(const std::string& section, const std::string& group);

// Fixed colours of the sidebar, whatever the theme.
#include "app/palette.h"
constexpr Colour kSidebarBg = rgb(13, 27, 52);
constexpr Colour kSidebarBox = rgb(24, 43, 77);
constexpr Colour kSidebarText = rgb(195, 207, 228);
constexpr Colour kWhite = rgb(255, 255, 255);
constexpr Colour kAmber = rgb(245, 181, 68);
