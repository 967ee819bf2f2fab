// The pop-up menu behind the dashboard's "+ Add More": every new entry that
// has no button of its own, and new parties and items. Each entry closes the
// menu first, so Esc on the screen it opens goes back to the dashboard; the
// openers make the entry right check.
#pragma once

class App;

namespace mui {

void add_more_menu(App& app);

}
