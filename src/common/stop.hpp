// A run that cannot go on: what the user reads and what runLog keeps, handed up to the run
// sequence, which alone prints it and ends the run with the status the stop calls for.
#pragma once

#include <optional>
#include <string>

#include "common/event_log.hpp"
#include "platform/result.hpp"

namespace skinledger {

struct Stop {
    std::string message;
    bool endsLine = true;       // false: the prompt follows on the same line
    std::optional<Event> event; // logged before the message is printed
    // false: the run ends with status 1 right after the message, without the prompt
    bool prompts = true;
    bool operator==(const Stop&) const = default;
};

// What a step that only acts gives back: nothing when it has done its work, or its stop.
using MaybeStop = MaybeFailure<Stop>;

// What a step gives back: its value, or the stop that came instead.
template <class T> using OrStop = OrFailure<T, Stop>;

// The stop that came instead of a value, or nothing.
template <class T> const Stop* stopOf(const OrStop<T>& result) {
    return failureOf(result);
}

} // namespace skinledger
