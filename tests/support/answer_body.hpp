// An exchange's body as the tests compare it. A failed exchange shows its error instead, so that
// an assertion on the body says why there is none.
#pragma once

#include <string>

#include "net/http_client.hpp"

namespace skinledger {

inline std::string bodyOf(const OrError<Response>& answer) {
    if (const Error* failed = errorOf(answer))
        return "<failed: " + describe(*failed) + ">";
    return std::get<Response>(answer).body;
}

} // namespace skinledger
