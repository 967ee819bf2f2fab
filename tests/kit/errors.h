// The message a call raises, for tests that compare refusal texts.
#pragma once
#include <functional>
#include <stdexcept>
#include <string>

namespace kit {

// The what() of the exception f throws; empty when f returns normally.
inline std::string error_of(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

}
