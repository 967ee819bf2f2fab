// The program's entry point; everything happens in app/. The Classic company
// list is installed here, since the app library cannot depend on ui/classic.
#include "app/app.h"
#include "ui/classic/company_select.h"

namespace {

std::unique_ptr<Screen> classic_company_select(App& app) { return classic::make_company_select(app); }

}

int main(int argc, char** argv)
{
    company_select_maker = classic_company_select;
    return app_main(argc, argv);
}
