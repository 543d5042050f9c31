// Placeholder until this stage is built.
#include "app/settings.hpp"

Settings readSettings(const std::string&) {
    return {};
}
