// FIXME: see bank_form.h.
#include "ui/modern/masters/bank_form.h"

#include "ui/modern/home/not_there_yet.h"

namespace mui {

void open_bank_form(App& app, int64_t id, const std::string&, bool, BankSaved)
{
    push_not_there_yet(app, id == 0 ? "New Bank Account" : "Bank Account", "bank", id);
}

}
