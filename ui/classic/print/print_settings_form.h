// The company's print settings: the "Print Settings" menu, the form of each
// of its four sections, and saving a form. Every route needs the right to
// alter the company (the settings hold the bank account printed on invoices).
#pragma once
#include <string>

class App;
class FormEditor;

// Pushes the "Print Settings" menu.
void print_settings(App& app);
// Pushes the form of one section ("invoice", "bank", "ledger", "report"),
// titled "Print Settings: " + title.
void print_section(App& app, const std::string& section, const std::string& title);
// The forms' accept action: stores the section, pops the form and shows
// "Print settings saved". Failures are raised with their message.
void save_print_settings(App& app, const std::string& section, FormEditor& form);
