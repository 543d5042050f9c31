// Date and time fields as written in text, and the small scanner that the date-time readers
// (parseLocalTime and the settings file's timestamps) share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/time/point_in_time.hpp"

namespace skinledger {

struct TimeFields {
    std::int64_t year = 0;
    int month = 1, day = 1, hour = 0, minute = 0, second = 0;
    std::int32_t nanos = 0;
    std::optional<std::int32_t> offsetSeconds; // none: the computer's local zone
};

// Year 1 to 9999, a real calendar day, hour 0 to 23, minute and second 0 to 59.
bool fieldsInRange(const TimeFields& fields);
// The instant the fields denote in the given offset east of UTC, shown in that offset.
PointInTime instantInOffset(const TimeFields& fields, std::int32_t offsetSeconds);

// Reads text left to right; a read either consumes what it asks for or reports failure.
struct TimeScanner {
    std::string_view text;
    std::size_t at = 0;

    bool atEnd() const { return at == text.size(); }
    char peek() const { return at < text.size() ? text[at] : '\0'; }
    bool take(char c);
    // One or more spaces.
    bool takeSpaces();
    // Length of the run of digits at the cursor, which stays where it is.
    std::size_t digitRun() const;
    // A run of digits whose length lies between the bounds, as a number.
    std::optional<std::int64_t> number(std::size_t minDigits, std::size_t maxDigits);
    bool field(int& into, std::size_t minDigits, std::size_t maxDigits);
    // Exactly `count` digits, whatever follows them (the hours of +0800).
    bool fixedField(int& into, std::size_t count);
    // year (four digits), month, day (one or two digits each), joined by the separator.
    bool yearMonthDay(TimeFields& fields, char separator);
    // hour:minute[:second[.fraction]] with one- or two-digit parts; the second may be required.
    bool clock(TimeFields& fields, bool secondRequired);
};

} // namespace skinledger
