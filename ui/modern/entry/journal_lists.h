// What the transfer and journal forms share: the voucher type they save
// under, and the refusal a failed step shows in the form.
#pragma once
#include <cstdint>
#include <string>

#include "ui/modern/framework/field.h"

class Books;

namespace mui {

class MScreen;

// The id of the voucher type; raises "Voucher type <name> is missing".
int64_t journal_vtype(Books& books, const std::string& name);
// Deletes the form's stored voucher, closes the form when it is on top and says
// "Deleted"; a refusal goes to the status line and the form stays.
void delete_and_close(MScreen& form, int64_t voucher);
// The form's toast with the exclamation beep.
void journal_refuse(MScreen& screen, const std::string& message);

}
