// The company's settings belong to a role that may alter the company: the
// settings cards check it before they open a form or flip a switch, and the
// writers check it again before anything is written.
#pragma once
#include <string>

class App;

namespace mui {

inline constexpr const char* kCannotAlterCompany = "Your role cannot alter the company";

// False, with the refusal as an error status, when the role may not alter the company.
bool may_alter_company(App& app);
// Raises the refusal when the role may not alter the company.
void require_alter_company(const App& app);

}
