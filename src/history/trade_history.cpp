// Placeholder until this stage is built.
#include "history/trade_history.hpp"

void tradeHistory(Sessions&, const Settings&, const Endpoints&, Tables&) {}
