// Memory that runs out ends the stage that met it with a stop, never with an exception past the
// stage's boundary, which would end the process with a crash report and no prompt.
#pragma once

#include <new>
#include <stdexcept>

#include "common/stop.hpp"

namespace skinledger {

// Why a step failed when memory ran out, as a failed save shows it ("write <name>: 内存不足").
inline constexpr const char* outOfMemoryReason = "内存不足";

inline Stop outOfMemoryStop() {
    return Stop{.message = "内存不足，程序无法继续运行，请关闭其他程序后重试，"
                           "或缩小buffStart和buffEnd的时间范围分几次运行"};
}

// A stage's work, its stop when memory ran out on the way: an allocation refused, or a size
// beyond what a container can hold.
template <class Work> auto stopIfMemoryRunsOut(Work&& work) -> decltype(work()) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return outOfMemoryStop();
    } catch (const std::length_error&) {
        return outOfMemoryStop();
    }
}

} // namespace skinledger
