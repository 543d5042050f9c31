// The program as the tests run it: the same run, pointed at the loopback fake sites.
// Never installed; the shipped executable has no way to change its endpoints.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/run.hpp"
#include "common/console.hpp"
#include "common/masked_key.hpp"
#include "platform/platform.hpp"
#include "support/kill_switch.hpp"

using namespace skinledger;

namespace {

void override(std::string& value, const char* variable) {
    if (const char* given = std::getenv(variable))
        value = given;
}

// A comma-separated list.
void overrideList(std::vector<std::string>& value, const char* variable) {
    const char* given = std::getenv(variable);
    if (given == nullptr)
        return;
    value.clear();
    std::string text = given;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = std::min(text.find(',', start), text.size());
        if (end > start)
            value.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

void overrideMs(std::chrono::milliseconds& value, const char* variable) {
    if (const char* given = std::getenv(variable))
        value = std::chrono::milliseconds(std::atoll(given));
}

// Runs out of stack: the report must still be written, from a stack of its own.
int recurseWithoutEnd(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth < 0)
        return 0;
    return recurseWithoutEnd(depth + 1) + frame[0];
}

// A deliberate crash right after start-up, so the tests can read its report in crash.log. The
// thrown text carries the registered key, a cookie value and a key's shape, which the report must
// show masked only.
[[noreturn]] void crash(const std::string& kind) {
    const std::string key = "TESTKEY0123456789ABCDEF";
    setSecretForMasking(key);
    addCookieValueForMasking("1-abcdEFGHijklMNOP2045678901");
    if (kind == "throw")
        throw std::runtime_error("GetTradeHistory failed: key=" + key +
                                 " session=1-abcdEFGHijklMNOP2045678901"
                                 " page=0123456789abcdef0123456789abcdef");
    if (kind == "terminate")
        std::terminate();
    if (kind == "fpe")
        std::raise(SIGFPE);
    if (kind == "segv") {
        // Read at run time, so the compiler cannot see the null pointer and drop the store.
        static volatile std::uintptr_t nowhere = 0;
        *reinterpret_cast<volatile int*>(nowhere) = 1;
    }
    if (kind == "overflow")
        std::exit(recurseWithoutEnd(0));
    std::abort();
}

} // namespace

int main(int argc, char** argv) {
    platform::loadSystemLibrariesOnly();
    armKillSwitch();
    RunConfig config = shippedConfig();
    // A log directory of the test's own, so that the fallback is seen to be taken.
    override(config.fallbackLogDirectory, "SKINLEDGER_TEST_FALLBACK_LOG_DIR");
    // "1": as if the console window had been opened for the program alone; "0": as if shared.
    if (const char* own = std::getenv("SKINLEDGER_TEST_OWN_CONSOLE"))
        config.ownConsoleWindow = std::string(own) == "1";
    if (const char* kind = std::getenv("SKINLEDGER_TEST_CRASH")) {
        if (const MaybeStop failed = startUp(argv[0], config)) {
            printLine(failed->message);
            return 1;
        }
        crash(kind);
    }
    override(config.endpoints.buffOrigin, "SKINLEDGER_TEST_BUFF_ORIGIN");
    override(config.endpoints.steamCommunityOrigin, "SKINLEDGER_TEST_STEAM_COMMUNITY_ORIGIN");
    override(config.endpoints.steamApiOrigin, "SKINLEDGER_TEST_STEAM_API_ORIGIN");
    override(config.endpoints.steamStoreDomain, "SKINLEDGER_TEST_STEAM_STORE_DOMAIN");
    override(config.endpoints.buffCookieDomain, "SKINLEDGER_TEST_BUFF_COOKIE_DOMAIN");
    override(config.endpoints.proxyProbeUrl, "SKINLEDGER_TEST_PROXY_PROBE_URL");
    override(config.clientSettings.caFile, "SKINLEDGER_TEST_CA_FILE");
    if (const char* start = std::getenv("SKINLEDGER_TEST_RUN_START"))
        config.runStart = std::atoll(start);
    overrideList(config.clientSettings.resolve, "SKINLEDGER_TEST_RESOLVE");
    overrideMs(config.clientSettings.exchangeLimit, "SKINLEDGER_TEST_EXCHANGE_LIMIT_MS");
    overrideMs(config.clientSettings.retryPause, "SKINLEDGER_TEST_RETRY_PAUSE_MS");
    overrideMs(config.clientSettings.rateLimitWait, "SKINLEDGER_TEST_RATE_LIMIT_WAIT_MS");
    return runProgram(platform::commandLineArguments(argc, argv), config);
}
