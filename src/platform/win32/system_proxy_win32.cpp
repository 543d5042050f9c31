// The proxy that Windows names for a target: the current user's Internet settings (automatic
// detection, a configuration script, the manual list), then the computer's WinHTTP default.
#include <memory>

#include <windows.h>
#include <winhttp.h>

#include "platform/platform.hpp"
#include "platform/win32/wide_text.hpp"

namespace skinledger::platform {

using win32::narrow;

namespace {

// The settings calls hand their strings over in GlobalAlloc'd memory.
struct GlobalFreeText {
    // unique_ptr skips the deleter for null, so strings the system left unset need no check.
    void operator()(wchar_t* text) const { GlobalFree(text); }
};
using GlobalText = std::unique_ptr<wchar_t, GlobalFreeText>;

struct CloseInternetHandle {
    void operator()(void* handle) const { WinHttpCloseHandle(handle); }
};
using InternetHandle = std::unique_ptr<void, CloseInternetHandle>;

std::string hostOf(const std::wstring& url) {
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // A non-zero length with a null pointer asks WinHttpCrackUrl to point into the URL instead of
    // copying. The host is therefore not terminated, and it must be converted while `url` is
    // alive.
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts) || parts.lpszHostName == nullptr)
        return {};
    return narrow(std::wstring_view(parts.lpszHostName, parts.dwHostNameLength));
}

// The settings calls leave a list they do not set as a null pointer.
std::string narrowOrEmpty(const wchar_t* text) {
    // Building a string view from a null pointer is undefined, so the check has to come first.
    return text == nullptr ? std::string() : narrow(text);
}

ProxyVerdict judgeLists(ProxyListJudge judge, const wchar_t* list, const wchar_t* bypass,
                        const std::string& host) {
    return judge(narrowOrEmpty(list), narrowOrEmpty(bypass), host);
}

// Discovery and scripts may reach the network: a session of their own with short limits, so that a
// dead WPAD server cannot hold the run up for long.
InternetHandle discoverySession() {
    // The session itself uses no proxy, as it serves to find out which one applies.
    InternetHandle session(WinHttpOpen(L"skinledger", WINHTTP_ACCESS_TYPE_NO_PROXY,
                                       WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    // Milliseconds for resolving, connecting, sending and receiving. A session that failed to open
    // is returned as null, which discovered() checks.
    if (session)
        WinHttpSetTimeouts(session.get(), 5000, 5000, 20000, 20000);
    return session;
}

// Asks WinHTTP which proxy applies to the target, by the method set in `options`, and has the
// judge read the answer. A failed lookup or an answer without a named proxy gives a default
// verdict.
ProxyVerdict discovered(ProxyListJudge judge, const std::wstring& target, const std::string& host,
                        WINHTTP_AUTOPROXY_OPTIONS options) {
    InternetHandle session = discoverySession();
    if (!session)
        return {};
    WINHTTP_PROXY_INFO info{};
    if (!WinHttpGetProxyForUrl(session.get(), target.c_str(), &options, &info))
        return {};
    // Both strings get their owners before the access type is checked, so the early return frees
    // them too.
    GlobalText list(info.lpszProxy), bypass(info.lpszProxyBypass);
    if (info.dwAccessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY)
        return {};
    return judgeLists(judge, list.get(), bypass.get(), host);
}

WINHTTP_AUTOPROXY_OPTIONS autoDetection() {
    WINHTTP_AUTOPROXY_OPTIONS options{};
    options.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
    options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    return options;
}

// The options only borrow the script's address, so the caller's string must outlive the lookup.
WINHTTP_AUTOPROXY_OPTIONS configurationScript(const wchar_t* scriptUrl) {
    WINHTTP_AUTOPROXY_OPTIONS options{};
    options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
    options.lpszAutoConfigUrl = scriptUrl;
    return options;
}

// Tries detection, then the script, then the manual list, and stops at the first decided verdict.
// The manual list's verdict is returned even if undecided, which sends systemProxySettings on to
// the computer's default.
ProxyVerdict userSettings(ProxyListJudge judge, const std::wstring& target,
                          const std::string& host) {
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
    if (!WinHttpGetIEProxyConfigForCurrentUser(&config))
        return {};
    // From here the three strings are freed on every return, including those after a successful
    // detection.
    GlobalText scriptUrl(config.lpszAutoConfigUrl), list(config.lpszProxy),
        bypass(config.lpszProxyBypass);
    if (config.fAutoDetect) {
        ProxyVerdict verdict = discovered(judge, target, host, autoDetection());
        if (verdict.decided)
            return verdict;
    }
    // The address can be present but empty, which counts as no script.
    if (scriptUrl && *scriptUrl != L'\0') {
        ProxyVerdict verdict =
            discovered(judge, target, host, configurationScript(scriptUrl.get()));
        if (verdict.decided)
            return verdict;
    }
    return judgeLists(judge, list.get(), bypass.get(), host);
}

// Needs no target URL, because this default is a fixed list read without any discovery.
ProxyVerdict machineSettings(ProxyListJudge judge, const std::string& host) {
    WINHTTP_PROXY_INFO info{};
    if (!WinHttpGetDefaultProxyConfiguration(&info))
        return {};
    GlobalText list(info.lpszProxy), bypass(info.lpszProxyBypass);
    if (info.dwAccessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY)
        return {};
    return judgeLists(judge, list.get(), bypass.get(), host);
}

} // namespace

// The judge needs a host to hold against the bypass list, so a URL without a readable one gives no
// proxy before any setting is read.
std::optional<ProxyEndpoint> systemProxySettings(const std::string& targetUrl,
                                                 ProxyListJudge judge) {
    const std::wstring target = win32::widen(targetUrl);
    const std::string host = hostOf(target);
    if (host.empty())
        return std::nullopt;
    // A decided user verdict is final whatever its proxy holds; the computer's default is read
    // only for an undecided one.
    if (ProxyVerdict user = userSettings(judge, target, host); user.decided)
        return user.proxy;
    return machineSettings(judge, host).proxy;
}

} // namespace skinledger::platform
