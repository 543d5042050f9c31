// The cost of one runLog event as a purchase history page logs a hundred of them: the line made in
// memory, and the line made and written to a file opened for appending, one write per event as
// runLog takes it, so that an event logged is in the file even if the process dies right after.
#include <benchmark/benchmark.h>

#include "common/event_log.hpp"
#include "platform/platform.hpp"
#include "support/output_directory.hpp"

using namespace skinledger;

namespace {

std::vector<LogField> purchaseFields(std::int64_t item) {
    return {{"amount", std::string("1")},
            {"newID", "29" + std::to_string(100000000 + item)},
            {"paidAmount", std::int64_t{100} + item % 5000},
            {"paidFee", std::int64_t{15}},
            {"timeSold", PointInTime{1676000000 - item * 600, 0, 8 * 3600}}};
}

void BM_EncodeEvent(benchmark::State& state) {
    const std::vector<LogField> fields = purchaseFields(7);
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes += encodeEvent(LogLevel::info, fields, localNow(), "purchase").size();
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_EncodeEvent);

void BM_LogEventToFile(benchmark::State& state) {
    const std::string path = outputDirectory() + "/runLog";
    const OrError<platform::FileHandle> opened = platform::openAppendShared(path);
    if (const Error* failed = errorOf(opened)) {
        state.SkipWithError(describe(*failed).c_str());
        return;
    }
    const platform::FileHandle file = std::get<platform::FileHandle>(opened);
    setEventSink([&](std::string_view line) { (void)platform::writeAll(file, line); });
    const std::vector<LogField> fields = purchaseFields(7);
    for (auto _ : state)
        logEvent(LogLevel::info, fields, "purchase");
    setEventSink(nullptr);
    (void)platform::closeFile(file);
    clearOutput();
}
BENCHMARK(BM_LogEventToFile);

} // namespace

BENCHMARK_MAIN();
