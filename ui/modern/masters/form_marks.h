// The unsaved-changes marking of the Modern master forms: a field marks its
// form changed when its value differs from the one the form opened with, so
// picking the value a list already shows changes nothing.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "ui/modern/framework/mscreen.h"

namespace mui {

// Notes every field's value as the opening one and hooks the change marking
// on each (after any change callback the field already has).
void mark_changes(MScreen& screen, std::map<std::string, std::string>& opened);

// The message of a failed save in the form's toast, with the warning sound.
void save_failed(MScreen& screen, const std::string& message);

// Asks `question`; yes deletes the master (`kind` "ledger" or "item"), closes
// the form and says `done`. A refusal of the books (the master has vouchers)
// is an ordinary answer: its message goes to the form's toast and it stays.
void delete_from_form(MScreen& screen, const std::string& question, const char* kind, int64_t id,
                      const std::string& done);

}
