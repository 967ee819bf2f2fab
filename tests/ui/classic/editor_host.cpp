// The test editor's host: a headless App with one TestEditor on its stack.
#include "editor_host.h"

#include "util/utf16.h"

namespace test {

std::string Host::edit() const { return u16_to_utf8(ed->edit); }

std::vector<Opt> opts(const std::vector<std::string>& labels) { return choice_list(labels); }

}  // namespace test
