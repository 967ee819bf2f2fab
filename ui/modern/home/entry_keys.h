// The Modern mode's entry keys F4 to F9 and the one check of an entry's right
// that every opener of a new entry makes: the keys, the dashboard's buttons and
// Alt keys, the lists' add buttons and Insert, and the Add menu all reach the
// same refusal.
#pragma once
#include <string>

#include "app/key.h"
#include "quick/foundations.h"

class App;

namespace mui {

// The permission a new document of the kind needs: "sales" or "purchase".
std::string doc_permission(quick::Kind kind);
// The permission a new money entry of the kind needs: "expenses" for "expense",
// else "payments".
std::string money_permission(const std::string& kind);
// True when the login role (if any) holds perm; otherwise the error status
// "Your role cannot make this entry" and false.
bool may_make_entry(App& app, const std::string& perm);

// F4 Transfer, F5 Payment-Out, F6 Payment-In, F7 Journal (refused with Ctrl or
// Alt), F8 Sale, Alt+F8 Sale Return, F9 Purchase, Alt+F9 Purchase Return
// (refused with Ctrl); Shift is not looked at and a key with a character is
// never taken. True when the key was one of them, whether the entry opened,
// was refused, or waits behind the question about an unsaved entry.
bool modern_vkey(App& app, const Key& k);

}
