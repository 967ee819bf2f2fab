// Changing the company data folder: the form points the program at another data
// folder, for this run only or as the default kept in the settings file (Data=),
// closes the open company and ends on the company list of the new folder.
#pragma once
#include <map>
#include <string>

class App;

// Pushes the "Select from Specify Path" form.
void change_data_path(App& app);

// The form's accept action: values "path" (the folder) and "save" ("Yes" keeps it as
// the default). Raises the message to show on the form.
void switch_data_folder(App& app, const std::map<std::string, std::string>& values);
