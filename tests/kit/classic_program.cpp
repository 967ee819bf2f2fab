/*
 * Makes a company's books in a program's data folder and turns the name of a right into a test
 * name.
 */
#include "tests/kit/classic_program.h"

#include <cctype>

#include "core/company.h"

namespace kit {

std::string create_test_traders(const ProgramFolder& program, const std::string& state, bool inventory)
{
    CompanyInfo info;
    info.name = "Test Traders";
    // An empty state leaves the value a new CompanyInfo starts with.
    if (!state.empty()) info.state = state;
    if (inventory) info.f_inventory = true;
    return create_books(program.data_dir(), info, 0);
}

std::string right_test_name(const std::string& left_out)
{
    if (left_out.empty()) return "EveryRight";
    std::string out = "Without";
    // Starts true so the first letter is raised too.
    bool upper = true;
    for (char c : left_out) {
        if (c == '_') {
            upper = true;
            continue;
        }
        out += upper ? char(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return out;
}

}
