// Small texts of the parties and items screens and their forms, kept apart
// from the drawing so that they can be checked alone.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/modern/framework/shared.h"

namespace quick {
struct Party;
}

namespace mui {

// The party pane's contact line: "Phone: ...", "E-mail: ..." each followed by
// five blanks when there is one, then "GSTIN: ..." or "Unregistered".
std::string party_contact_line(const quick::Party& p);
// The same parts on as many lines as `fits` asks: each line holds the parts it
// accepts, five blanks apart; a part it accepts alone still takes a line.
std::vector<std::string> party_contact_lines(const quick::Party& p, const std::function<bool(const std::string&)>& fits);
// The address line: address + ", " + state, or the state alone.
std::string party_address_line(const quick::Party& p);

// The transaction table's footer: "9-18 of 25  (PgUp / PgDn, or the wheel over the list)".
std::string txn_range_text(int scroll, int shown, int count);
// The running balance as the table shows it: "1,200.00 Dr", "300.00 Cr".
std::string running_text(int64_t paise);

}
