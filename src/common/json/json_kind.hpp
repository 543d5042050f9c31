// The kinds of JSON value that both shapes of reading tell apart, a value that is not there
// among them.
#pragma once

namespace skinledger {

enum class JsonKind { missing, null, boolean, number, string, object, array };

} // namespace skinledger
