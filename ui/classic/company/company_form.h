// The company form: "Company Creation" makes a new numbered company folder
// in the data folder and opens it; "Company Alteration" rewrites the open
// company's name, address, contacts, GSTIN, financial year and books
// beginning (asking first when the dates change). Alt+L fills it from the
// GST portal; Alt+D on the alteration form deletes the company.
#pragma once
#include <memory>

class App;
class FormEditor;
struct GstinDetails;

// Owned by the caller, not yet pushed.
std::unique_ptr<FormEditor> make_company_form(App& app, bool alter);
// Puts fetched taxpayer details into the form.
void company_form_fill(FormEditor& form, const GstinDetails& d);
