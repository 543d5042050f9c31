// Placeholder until this stage is built.
#include "history/buff_history.hpp"

bool checkTime(const PointInTime& time, const PointInTime& start, const PointInTime& end) {
    return time >= start && time <= end;
}
std::optional<std::string> buffPage(std::string_view, const Settings&, const Endpoints&, Tables&) {
    return std::nullopt;
}
void buffHistory(Sessions&, const Settings&, const Endpoints&, Tables&) {}
