// What reading a history page costs at the least on this machine: the parsers alone, reading the
// values the program takes from the page and nothing else, with nothing of ours around them.
#pragma once

#include <cstddef>
#include <simdjson.h>
#include <string>

namespace skinledger {

// libxml2 parsing a BUFF sell history page into its tree, with the program's options, and freeing
// it.
void buffPageFloor(const std::string& page);

// simdjson On-Demand reading a trade history page's values where they lie, with a parser kept from
// page to page; what it returns only keeps the compiler from dropping the reading.
std::size_t tradePageFloor(simdjson::ondemand::parser& parser, const simdjson::padded_string& page);
// The same for a purchase history page.
std::size_t purchasePageFloor(simdjson::ondemand::parser& parser,
                              const simdjson::padded_string& page);

} // namespace skinledger
