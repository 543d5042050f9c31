// What a step gives back, one shape for the whole program: its value or the failure that came
// instead, and "done, or the failure". Below the stages the failure is an Error; a stage's is its
// Stop. Neither can be dropped unread.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace skinledger {

// A value, or the failure that came instead.
template <class T, class Failure> struct [[nodiscard]] OrFailure : std::variant<T, Failure> {
    using std::variant<T, Failure>::variant;
};

// Nothing when the step has done its work, or its failure.
template <class Failure> struct [[nodiscard]] MaybeFailure : std::optional<Failure> {
    using std::optional<Failure>::optional;
    // The optional's own comparisons would each match as well, and none would be chosen.
    friend bool operator==(const MaybeFailure& a, const MaybeFailure& b) {
        return a.has_value() ? b.has_value() && *a == *b : !b.has_value();
    }
    friend bool operator==(const MaybeFailure& a, std::nullopt_t) { return !a.has_value(); }
    friend bool operator==(const MaybeFailure& a, const Failure& b) {
        return a.has_value() && *a == b;
    }
};

// The failure that came instead of a value, or nothing.
template <class T, class Failure> const Failure* failureOf(const OrFailure<T, Failure>& result) {
    return std::get_if<Failure>(&result);
}

// What went wrong, said where it went wrong: the step and what it worked on, as only that place
// knows them, and why. Callers print or log it whole; one that shows the file under another name
// (a temporary file saved under its target's) keeps the reason and says its own step.
struct Error {
    std::string context; // "open <path>", "GET <address>"; empty when the reason says it all
    std::string reason;  // the system's own description, or the program's
    bool operator==(const Error&) const = default;
};

// "<context>: <reason>", or the reason alone.
inline std::string describe(const Error& error) {
    return error.context.empty() ? error.reason : error.context + ": " + error.reason;
}

template <class T> using OrError = OrFailure<T, Error>;
using MaybeError = MaybeFailure<Error>;

template <class T> const Error* errorOf(const OrError<T>& result) {
    return failureOf(result);
}

} // namespace skinledger
