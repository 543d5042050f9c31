// A result's error as the tests compare it: its whole text, or empty when the step succeeded.
#pragma once

#include <string>

#include "platform/result.hpp"

namespace skinledger {

template <class T> std::string errorText(const OrError<T>& result) {
    const Error* failed = errorOf(result);
    return failed != nullptr ? describe(*failed) : std::string();
}

inline std::string errorText(const MaybeError& result) {
    return result ? describe(*result) : std::string();
}

} // namespace skinledger
