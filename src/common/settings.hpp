// The settings of a run, read once from the settings file and never changed afterwards.
#pragma once

#include <cstdint>
#include <variant>

#include "common/time/point_in_time.hpp"

namespace skinledger {

// The three meanings of httpProxy: no proxy, the system's proxy, or a proxy listening on this
// machine at the given port.
struct NoProxy {
    bool operator==(const NoProxy&) const = default;
};
struct SystemProxy {
    bool operator==(const SystemProxy&) const = default;
};
struct LocalProxy {
    std::int64_t port = 0; // above 0, and taken as written even beyond 65535
    bool operator==(const LocalProxy&) const = default;
};
using ProxySetting = std::variant<NoProxy, SystemProxy, LocalProxy>;

struct Settings {
    double exchangeRate = 0;
    std::int64_t interval = 0;
    ProxySetting httpProxy;
    PointInTime buffStart;
    PointInTime buffEnd;
    PointInTime steamStart;
    // A second worksheet with the totals, the months and a chart, and Sheet1 made readable.
    bool summarySheet = false;
    // A store of the records read, so that a repeat run reads only what is new.
    bool historyCache = false;
};

} // namespace skinledger
