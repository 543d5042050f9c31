// How long the jar takes per request: the Cookie header for a browser-sized export, taking in a
// response's Set-Cookie headers, and a page that floods the jar: every answer sets N new cookies
// and expires the N it set before, by Max-Age=0 or by their time running out. The flood's cost per
// cookie stays the same from 7,000 to 70,000 a page: the work grows with the cookies, no faster.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "net/cookie_jar.hpp"

using namespace skinledger;

namespace {

const char* const origin = "https://buff.163.com";
const char* const page = "https://buff.163.com/market/sell_order/history?page_num=3";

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
    CookieJar jar = exportedJar(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(cookieHeader(jar, page, 0));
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

enum class Expiry { removedByTheSite, timeRunsOut };

// A flood page's Set-Cookie headers: N new cookies named `set`, and either the removal of the N
// named `removed` or, for cookies that expire before the next page, a Max-Age of a second.
std::vector<std::string> floodPage(const std::string& set, const std::string& removed, int perPage,
                                   Expiry expiry) {
    const std::string attributes = "; Domain=163.com; Path=/";
    std::vector<std::string> headers;
    for (int i = 0; i < perPage; ++i) {
        const std::string n = std::to_string(i);
        if (expiry == Expiry::removedByTheSite && !removed.empty())
            headers.push_back(removed + n + "=; Max-Age=0" + attributes);
        headers.push_back(set + n + "=v" + attributes +
                          (expiry == Expiry::timeRunsOut ? "; Max-Age=1" : ""));
    }
    return headers;
}

// One iteration is one page, two seconds after the one before: its Cookie header, then its
// answer's Set-Cookie headers. Two pages take turns, each expiring what the other set.
void floodedPage(benchmark::State& state, Expiry expiry) {
    const int perPage = static_cast<int>(state.range(0));
    const std::vector<std::string> pages[] = {floodPage("a", "b", perPage, expiry),
                                              floodPage("b", "a", perPage, expiry)};
    CookieJar jar = exportedJar(20);
    std::int64_t now = 1700000000;
    for (const std::string& header : floodPage("b", "", perPage, expiry))
        putSetCookie(jar, page, header, now);
    std::size_t turn = 0;
    for (auto _ : state) {
        now += 2;
        benchmark::DoNotOptimize(cookieHeader(jar, page, now));
        for (const std::string& header : pages[turn++ % 2])
            putSetCookie(jar, page, header, now);
    }
    state.counters["cookies"] = static_cast<double>(jar.count);
    state.SetItemsProcessed(state.iterations() * perPage);
}
BENCHMARK_CAPTURE(floodedPage, removedByTheSite, Expiry::removedByTheSite)
    ->Arg(7'000)
    ->Arg(70'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(floodedPage, timeRunsOut, Expiry::timeRunsOut)
    ->Arg(7'000)
    ->Arg(70'000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
