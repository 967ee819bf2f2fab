// The company login form: a FormEditor whose Esc and Ctrl+Q close the
// company's database and report "Company not opened" instead of asking.
#include "ui/classic/framework/form_editor.h"

#include "app/app.h"
#include "core/books.h"

void LoginForm::escape() {
    App* a = app;
    if (a->books.db.is_open()) a->books.db.close();
    a->pop();
    a->status("Company not opened", false);
}

bool LoginForm::extra_key(const Key& k) {
    if (k.ch == 0 && k.vk == 'Q' && k.ctrl && !k.alt) {
        escape();
        return true;
    }
    return FormEditor::extra_key(k);
}
