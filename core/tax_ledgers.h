// The tax ledgers an item needs: `Books::ensure_tax_ledgers` makes them, and every road that
// gives an item a tax (both modes' item forms, the Excel and Tally imports through
// `save_item`, the features form) ends in it.
#pragma once

struct Item;

// Whether the item bears a tax that asks for a ledger of its own (cess).
bool item_needs_tax_ledgers(const Item& item);
