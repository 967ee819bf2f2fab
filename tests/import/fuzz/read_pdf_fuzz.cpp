// libFuzzer target over the whole PDF reader: any bytes, with and without a
// password, then rows of every page. Anything but a clean return or one of the
// reader's own errors is a finding.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "import/pdf/text_rows.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The seeds' user password is tried only on a file that asks for one.
    for (const char* password : {"", "u5er"}) {
        try {
            for (const auto& page : read_pdf(bytes, password))
                for (const auto& row : pdf_lines(page)) (void)pdf::row_text(row);
            break;
        } catch (const pdf::NeedPassword&) {
        } catch (const std::runtime_error&) {
            break;
        }
    }
    (void)pdf::is_encrypted(bytes);
    return 0;
}
