// The company's print settings form.
// FIXME: a stand-in that names the form, until printing is built.
#pragma once

class App;

void print_settings(App& app);
