// The Modern party form: a customer or supplier, a finance company, an
// employee or salesman, or a staff payment account, created or altered in one
// pop-up; and its opener.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "quick/masters.h"
#include "ui/modern/framework/mscreen.h"

class App;

namespace mui {

// Called with the saved party's ledger id and name.
using PartySaved = std::function<void(int64_t id, const std::string& name)>;

class PartyForm : public MScreen {
public:
    // mode (new records only): 1 finance company, 2 employee / salesman,
    // 3 staff payment account, anything else a party.
    PartyForm(App& app, int64_t id, const std::string& name, PartySaved saved, int mode);

    int64_t id = 0;
    PartySaved saved;
    // The record as opened (altering keeps its registration type and, when
    // the opening is split into bills, its opening).
    quick::Party loaded{};
    bool opening_locked = false;

    void draw(Painter& p, const Rect& area) override;
    bool on_key(const Key& k) override;
    void save();
    void remove();
    // The record the fields describe.
    quick::Party record();
    // The note under the fields for the chosen kind and payment flag.
    std::string note();
    // The State follows the state code of a GSTIN being typed.
    void gstin_typed(const std::string& gstin);

private:
    std::map<std::string, std::string> m_opened;
    std::string m_gstin_code;     // the GSTIN's state code the State last followed
};

// Opens party id (0: a new party named `name`); mode 0 a normal party.
void open_party_form(App& app, int64_t id, const std::string& name, PartySaved saved, int mode);

}
