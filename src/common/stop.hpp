// A run that cannot go on: what the user reads and what runLog keeps, handed up to the run
// sequence, which alone prints it and ends the run.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "common/event_log.hpp"

struct Stop {
    std::string message;
    bool endsLine = true;       // false: the prompt follows on the same line
    std::optional<Event> event; // logged before the message is printed
};

// What a step gives back: its value, or the stop that came instead.
template <class T> using OrStop = std::variant<T, Stop>;
