// Whether a master's name or alias is free, and the check that the name and
// alias fields of every master form carry. Names are compared by their
// loose key (letters and digits, case ignored), so "sundry-debtors" meets
// "Sundry Debtors".
#pragma once
#include <cstdint>
#include <string>

class Books;
class FormEditor;

// "" when `name` is free for master `id` of `kind` (or equals `former`, the
// field's value before editing); else "'" + name + "' is already used: " +
// the master holding it (" (alias ...)" when by its alias) + ". Type another
// name.". Ledgers and pay heads also meet group names, groups ledger names.
std::string name_in_use(const Books& b, const std::string& kind, int64_t id, const std::string& name,
                        const std::string& former);

// The field check of "name" (`field` "name") and "alias": name_in_use; an
// alias is checked even when unchanged, unless it is the form's own name.
std::string check_master_name(const Books& b, const std::string& kind, int64_t id, const std::string& former,
                              const std::string& field, const FormEditor& form, const std::string& text);
