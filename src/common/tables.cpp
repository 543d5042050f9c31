// Look-ups that never insert: an absent key reads as the empty text or 0.
#include "common/tables.hpp"

namespace skinledger {

std::string valueOrDefault(const TextTable& table, std::string_view key) {
    auto found = table.find(key);
    return found == table.end() ? std::string() : found->second;
}

double valueOrDefault(const RealTable& table, std::string_view key) {
    auto found = table.find(key);
    return found == table.end() ? 0.0 : found->second;
}

} // namespace skinledger
