// The texts a history page keeps of its answer, one after another in the page's arena: a page
// holds hundreds of ids and names, and a string each would cost a heap block each.
#pragma once

#include <initializer_list>
#include <string_view>

#include "common/json/json_walk.hpp"
#include "common/tables/text_arena.hpp"

namespace skinledger {

// The parts kept one after another, in one piece: a view of the whole.
std::string_view keepText(TextArena& texts, std::initializer_list<std::string_view> parts);
// A value's text form kept; a string, as Steam writes its ids, is kept as it is read rather than
// copied twice.
std::string_view keepTextForm(TextArena& texts, JsonField value);

} // namespace skinledger
