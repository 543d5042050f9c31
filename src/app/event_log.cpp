// Placeholder until this stage is built.
#include "app/event_log.hpp"

std::string encodeEvent(LogLevel, const std::vector<LogField>&, const PointInTime&,
                        std::string_view) {
    return {};
}
void logEvent(LogLevel, const std::vector<LogField>&, std::string_view) {}
void setEventSink(EventSink) {}
