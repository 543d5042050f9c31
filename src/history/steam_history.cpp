// Placeholder until this stage is built.
#include "history/steam_history.hpp"

bool steamPage(std::string_view, const Settings&, Tables&) {
    return true;
}
void steamHistory(Sessions&, const Settings&, const Endpoints&, Tables&) {}
