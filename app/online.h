// The shell's side of the online account: the session file, signing out, and
// opening one of the account's online companies on this PC (downloading it
// the first time). All on the window's thread; only the download's exchange
// runs in the background.
#pragma once
#include "cloud/client.h"

class App;

// Opens the online company's local copy (folder named by its number), linked to
// it; downloads it first when this PC has none.
void open_online(App& app, const cloud::Company& company);
// Ends the session on this PC: closes the company, signs the client out (waiting
// for a running job), deletes the session file, shows the company list.
void sign_out(App& app);
// Writes the session file (0600, protected) while signed in, deletes it otherwise.
// Raises when its folder cannot be made.
void save_session(App& app);
// Reads the session file into the client and the company list; true when a usable
// signed-in session of this program's server was loaded. Anything else changes nothing.
// From then on a refresh of the tokens rewrites the file's refresh token at once.
bool load_session(App& app);
// Signed in to the online account and not working offline.
bool online_session(const App& app);
// The settings name an online account; otherwise the status line says how to set one up.
bool online_configured(App& app);
