// The lists of the document form's pick fields, built afresh whenever a list
// opens: number series, a row item's batches, the items with stock and price
// (also the service-job form's product list), finance companies, salesmen,
// the accounts a payment way can use and the states.
#pragma once
#include <cstdint>
#include <string>

#include "quick/foundations.h"
#include "ui/modern/framework/field.h"

class App;

namespace mui {

// "Default" ("the usual numbering"), then each series of the kind with "next: " and its next number.
ChoiceList doc_series_choices(App& app, quick::Kind kind);
// The batches of the item with their stock at "Main Location" (all godowns
// when there is none) and expiry; the sale side leaves out those without stock.
ChoiceList batch_choices(App& app, quick::Kind kind, int64_t item);
// Every item with its stock (or "Service") and its sale or purchase price;
// the record id is the item id. The stock comes from one pass over the books.
ChoiceList item_choices(App& app, bool sale_price);
// The finance-company ledgers with their balances.
ChoiceList finance_company_choices(App& app);
// The employee ledgers with their phones.
ChoiceList salesman_choices(App& app);
// The ledgers a payment way can take the money into or pay it from.
ChoiceList way_account_choices(App& app, const std::string& way);
// The states and union territories in alphabetical order.
ChoiceList doc_state_choices();

}
