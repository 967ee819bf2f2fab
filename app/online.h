// The shell's side of the online account: opening an online company, signing
// out, keeping the session. FIXME: stand-ins until the online account is
// built; the account is never signed in yet.
#pragma once
#include "cloud/client.h"

class App;

void open_online(App& app, const cloud::Company& company);
void sign_out(App& app);
void save_session(App& app);
// Signed in to the online account and not working offline.
bool online_session(const App& app);
