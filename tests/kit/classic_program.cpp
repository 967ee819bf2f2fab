#include "tests/kit/classic_program.h"

#include "core/company.h"

namespace kit {

std::string create_test_traders(const ProgramFolder& program, const std::string& state, bool inventory)
{
    CompanyInfo info;
    info.name = "Test Traders";
    if (!state.empty()) info.state = state;
    if (inventory) info.f_inventory = true;
    return create_books(program.data_dir(), info, 0);
}

}
