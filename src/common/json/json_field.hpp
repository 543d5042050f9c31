// A value met while a text is read where it lies (json_walk.hpp). It lasts for the call that
// hands it over and is taken once, in one of the walk's ways; a value not taken is passed over,
// checked all the same.
#pragma once

namespace skinledger {

struct JsonField {
    struct Place;
    Place* place = nullptr; // none: a missing value
};

} // namespace skinledger
