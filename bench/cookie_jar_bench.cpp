// How long the jar takes per request: the Cookie header for a browser-sized export, and taking in
// a response's Set-Cookie headers. Every history page pays both once.
#include <benchmark/benchmark.h>

#include <string>

#include "net/cookie_jar.hpp"

using namespace skinledger;

namespace {

const char* const origin = "https://buff.163.com";

CookieJar exportedJar(int count) {
    CookieJar jar;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        putFileCookie(jar, origin, i % 3 == 0 ? ".163.com" : "", "cookie" + n, std::string(40, 'v'),
                      i % 5 == 0 ? "/market" : "/");
    }
    return jar;
}

void cookieHeaderForAPage(benchmark::State& state) {
    const CookieJar jar = exportedJar(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            cookieHeader(jar, "https://buff.163.com/market/sell_order/history?page_num=3", 0));
}
BENCHMARK(cookieHeaderForAPage)->Arg(10)->Arg(50)->Arg(200);

void setCookiesOfAResponse(benchmark::State& state) {
    CookieJar jar = exportedJar(50);
    for (auto _ : state) {
        putSetCookie(jar, "https://buff.163.com/market/sell_order/history",
                     "session=1-abcdef; Path=/; Domain=.163.com; Expires=Wed, 21 Oct 2037 "
                     "07:28:00 GMT; HttpOnly; Secure",
                     1700000000);
        putSetCookie(jar, "https://buff.163.com/market/sell_order/history",
                     "csrf_token=abcdef0123456789; Path=/; Max-Age=3600", 1700000000);
    }
}
BENCHMARK(setCookiesOfAResponse);

} // namespace

BENCHMARK_MAIN();
