// Diagnostic events: one JSON object per line in runLog, written the moment it is logged.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/time/point_in_time.hpp"

namespace skinledger {

enum class LogLevel { info, error };

struct LogField {
    std::string name;
    std::variant<std::string, std::int64_t, double, bool, PointInTime> value;
    bool operator==(const LogField&) const = default;
};

// An event to be logged later, as a stop carries it up to the run sequence.
struct Event {
    LogLevel level = LogLevel::error;
    std::vector<LogField> fields;
    std::string message;
    bool operator==(const Event&) const = default;
};

// The event's line, line feed included: level, fields in order, time, message.
std::string encodeEvent(LogLevel level, const std::vector<LogField>& fields,
                        const PointInTime& time, std::string_view message);

// Writes the event to runLog (or the installed sink) with the current local time.
void logEvent(LogLevel level, const std::vector<LogField>& fields, std::string_view message);
void logEvent(const Event& event);

// Where finished lines go: runLog after start-up; tests install their own. No sink drops them.
using EventSink = std::function<void(std::string_view line)>;
void setEventSink(EventSink sink);

} // namespace skinledger
