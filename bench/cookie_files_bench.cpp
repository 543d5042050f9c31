// Installing a cookie export: reading the file's text and putting every cookie into a new jar. A
// browser export holds tens of cookies; a damaged or foreign file may hold far more.
#include <benchmark/benchmark.h>

#include <string>

#include "sessions/cookie_files.hpp"

using namespace skinledger;

namespace {

std::string cookieExport(int count) {
    std::string text = "[";
    for (int i = 0; i < count; ++i)
        text += R"({"domain":".163.com","name":"cookie)" + std::to_string(i) +
                R"(","value":"0123456789abcdef0123456789abcdef","path":"/","secure":false},)";
    text.back() = ']';
    return text;
}

void installCookieExport(benchmark::State& state) {
    const std::string text = cookieExport(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(makeFileJar(*readCookieFile(text), "https://buff.163.com"));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(installCookieExport)->Arg(50)->Arg(5000)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
