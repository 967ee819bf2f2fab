// Sharing a tax posted under one head out over the parts of a voucher it was worked out
// on (item rows, charges at their own rate), in whole paise: the one rule behind a
// document's row taxes on screen and the rows of the printed HSN/SAC summary.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TaxPart {
    std::string code;     // HSN/SAC
    double rate = 0;      // per cent
    __int128 weight = 0;  // its tax before rounding (tax_weight), or its amount when no part has a rate
};

// The tax shared out in proportion to the weights, whole paise that add up to the tax
// exactly. The parts are taken in order of code, then rate (parts of one code and rate in
// the order given); a part's share is the running total of the exact shares up to and
// including it, rounded half away from zero, less that up to the part before. So each
// share is within a paisa of its exact share, and the parts of one code and rate together
// get what one part of their summed weight would: a summary row is the sum of its item
// rows. Equal shares when the weights sum to 0.
std::vector<int64_t> share_tax(int64_t tax, const std::vector<TaxPart>& parts);
