// Reading a large cookie export or history page: the whole text into the value tree.
#include "common/json/json_tree.hpp"

#include <benchmark/benchmark.h>

#include <string>

using namespace skinledger;

namespace {

std::string cookieExport(std::size_t bytes) {
    const std::string cookie = R"({"domain":".163.com","name":"n","value":"0123456789abcdef"},)";
    std::string text = "[";
    while (text.size() + cookie.size() < bytes)
        text += cookie;
    text.back() = ']';
    return text;
}

void parseCookieExport(benchmark::State& state) {
    const std::string text = cookieExport(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(parseJson(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(parseCookieExport)->Arg(100'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
