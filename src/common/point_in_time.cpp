// Placeholder until this stage is built.
#include "common/point_in_time.hpp"
#include "platform/platform.hpp"

std::strong_ordering operator<=>(const PointInTime& a, const PointInTime& b) {
    if (auto c = a.seconds <=> b.seconds; c != 0)
        return c;
    return a.nanos <=> b.nanos;
}
bool operator==(const PointInTime& a, const PointInTime& b) {
    return (a <=> b) == 0;
}
CivilTime civilTime(const PointInTime&) {
    return {};
}
std::int64_t daysFromCivil(std::int64_t, int, int) {
    return 0;
}
std::string formatIsoTime(const PointInTime&) {
    return {};
}
std::string formatDateTime(const PointInTime&, char) {
    return {};
}
PointInTime localTimeAt(std::int64_t unixSeconds, std::int32_t nanos) {
    return {unixSeconds, nanos, platform::localOffsetAt(unixSeconds)};
}
PointInTime localNow() {
    auto now = platform::now();
    return localTimeAt(now.seconds, now.nanos);
}
