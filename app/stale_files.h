// What a killed run left in the company folders: the Tally import's decoded copies and
// answers ("tally-text.part<pid>-<n>"), removed at start once their process has ended.
#pragma once
#include <string>

// Removes the program's stale temporaries from every company folder of the data folder.
void remove_stale_company_temporaries(const std::string& data_dir);
