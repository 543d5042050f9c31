// The system proxy lookup against settings written into the registry as Windows keeps them: the
// current user's connection settings, then the computer's WinHTTP default.
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
// Winsock first: windows.h would bring in the old winsock.h otherwise.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include "net/proxy_list.hpp"
#include "platform/platform.hpp"

namespace skinledger {

namespace {

constexpr wchar_t connectionsKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
constexpr wchar_t userValue[] = L"DefaultConnectionSettings";
constexpr wchar_t machineValue[] = L"WinHttpSettings";

// Flags of both blobs.
constexpr DWORD direct = 0x1;
constexpr DWORD manualProxy = 0x2;
constexpr DWORD configurationScript = 0x4;

void appendDword(std::vector<BYTE>& blob, DWORD value) {
    const auto* bytes = reinterpret_cast<const BYTE*>(&value);
    blob.insert(blob.end(), bytes, bytes + sizeof value);
}

void appendText(std::vector<BYTE>& blob, const std::string& text) {
    appendDword(blob, static_cast<DWORD>(text.size()));
    blob.insert(blob.end(), text.begin(), text.end());
}

struct Settings {
    DWORD flags = direct;
    std::string list;
    std::string bypass;
    std::string script; // the user's only
};

// Version, change counter, flags, then the lists and the script address as counted ANSI text.
std::vector<BYTE> userBlob(const Settings& settings) {
    std::vector<BYTE> blob;
    appendDword(blob, 0x46);
    appendDword(blob, 1);
    appendDword(blob, settings.flags);
    appendText(blob, settings.list);
    appendText(blob, settings.bypass);
    appendText(blob, settings.script);
    blob.resize(blob.size() + 32, 0); // what Windows keeps after the script address
    return blob;
}

std::vector<BYTE> machineBlob(const Settings& settings) {
    std::vector<BYTE> blob;
    appendDword(blob, 0x18);
    appendDword(blob, 0);
    appendDword(blob, settings.flags);
    appendText(blob, settings.list);
    appendText(blob, settings.bypass);
    return blob;
}

// One registry value, put back as it was (or removed) when the test ends.
class SavedValue {
public:
    SavedValue(HKEY root, const wchar_t* name) : name_(name) {
        RegCreateKeyExW(root, connectionsKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_,
                        nullptr);
        DWORD size = 0;
        if (RegQueryValueExW(key_, name_, nullptr, &type_, nullptr, &size) != ERROR_SUCCESS)
            return;
        former_.emplace(size);
        if (RegQueryValueExW(key_, name_, nullptr, &type_, former_->data(), &size) != ERROR_SUCCESS)
            former_.reset();
    }
    ~SavedValue() {
        if (former_)
            RegSetValueExW(key_, name_, 0, type_, former_->data(),
                           static_cast<DWORD>(former_->size()));
        else
            RegDeleteValueW(key_, name_);
        RegCloseKey(key_);
    }
    SavedValue(const SavedValue&) = delete;
    SavedValue& operator=(const SavedValue&) = delete;

    bool write(const std::vector<BYTE>& blob) {
        return RegSetValueExW(key_, name_, 0, REG_BINARY, blob.data(),
                              static_cast<DWORD>(blob.size())) == ERROR_SUCCESS;
    }

private:
    HKEY key_ = nullptr;
    const wchar_t* name_;
    DWORD type_ = REG_BINARY;
    std::optional<std::vector<BYTE>> former_;
};

class SystemProxyWin32 : public ::testing::Test {
protected:
    // Automatic detection stays off unless a case asks for it: it would look for a WPAD server
    // on the network.
    void configure(const Settings& user, const Settings& machine) {
        ASSERT_TRUE(user_.write(userBlob(user)));
        ASSERT_TRUE(machine_.write(machineBlob(machine)));
    }

    SavedValue user_{HKEY_CURRENT_USER, userValue};
    SavedValue machine_{HKEY_LOCAL_MACHINE, machineValue};
};

std::string shown(const std::optional<platform::ProxyEndpoint>& proxy) {
    return proxy ? proxy->host + ":" + std::to_string(proxy->port) : "none";
}

TEST_F(SystemProxyWin32, UserListThenMachineDefault) {
    const Settings none;
    const Settings machineProxy{manualProxy, "10.0.0.3:8000", "", ""};
    struct Case {
        const char* what;
        Settings user;
        Settings machine;
        const char* found;
    };
    const Case cases[] = {
        {"http entry, not the https one",
         {direct | manualProxy, "http=10.0.0.1:3128;https=10.0.0.1:3129", "", ""},
         machineProxy,
         "10.0.0.1:3128"},
        {"http entry written last",
         {direct | manualProxy, "https=10.0.0.1:3129;http=10.0.0.1:3128", "", ""},
         none,
         "10.0.0.1:3128"},
        {"bare host without a port", {manualProxy, "proxy.corp", "", ""}, none, "proxy.corp:8443"},
        {"the last counting entry",
         {manualProxy, "http=10.0.0.1:3128;ftp=10.0.0.9:21;10.0.0.5:8080", "", ""},
         none,
         "10.0.0.5:8080"},
        {"credentials dropped",
         {manualProxy, "http=me:secret@10.0.0.1:3128", "", ""},
         none,
         "10.0.0.1:3128"},
        {"bypass list that does not match",
         {manualProxy, "10.0.0.1:3128", "*.example.org;<local>", ""},
         none,
         "10.0.0.1:3128"},
        {"bypassed target ends the lookup",
         {manualProxy, "10.0.0.1:3128", "*.example.org;*.BAIDU.com", ""},
         machineProxy,
         "none"},
        {"only an https entry: the machine's",
         {manualProxy, "https=10.0.0.1:3129", "", ""},
         machineProxy,
         "10.0.0.3:8000"},
        {"manual proxy switched off: the machine's",
         {direct, "10.0.0.1:3128", "", ""},
         machineProxy,
         "10.0.0.3:8000"},
        {"machine's bare host", none, {manualProxy, "gateway.corp", "", ""}, "gateway.corp:8443"},
        {"machine's bypass list",
         none,
         {manualProxy, "10.0.0.3:8000", "<local>;www.baidu.com", ""},
         "none"},
        {"machine's http entry",
         none,
         {manualProxy, "https=10.0.0.3:443;http=10.0.0.3:8000", "", ""},
         "10.0.0.3:8000"},
        {"nothing anywhere", none, none, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        configure(c.user, c.machine);
        EXPECT_EQ(shown(platform::systemProxySettings("https://www.baidu.com", judgeProxyLists)),
                  c.found);
    }
}

// Serves one configuration script on the loopback address to the first request that comes.
class ScriptServer {
public:
    explicit ScriptServer(std::string script) : script_(std::move(script)) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            listen(listener_, 1) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
        serving_ = std::thread([this] { serveOnce(); });
    }
    ~ScriptServer() {
        closesocket(listener_); // ends a wait for a request that never came
        if (serving_.joinable())
            serving_.join();
        WSACleanup();
    }
    ScriptServer(const ScriptServer&) = delete;
    ScriptServer& operator=(const ScriptServer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/proxy.pac"; }

private:
    void serveOnce() {
        SOCKET client = accept(listener_, nullptr, nullptr);
        if (client == INVALID_SOCKET)
            return;
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            int got = recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        std::string response = "HTTP/1.1 200 OK\r\n"
                               "Content-Type: application/x-ns-proxy-autoconfig\r\n"
                               "Content-Length: " +
                               std::to_string(script_.size()) + "\r\nConnection: close\r\n\r\n" +
                               script_;
        send(client, response.data(), static_cast<int>(response.size()), 0);
        shutdown(client, SD_SEND);
        closesocket(client);
    }

    std::string script_;
    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    std::thread serving_;
};

std::string scriptAnswering(const std::string& answer) {
    return "function FindProxyForURL(url, host) { return \"" + answer + "\"; }\n";
}

TEST_F(SystemProxyWin32, ConfigurationScriptComesBeforeTheManualList) {
    struct Case {
        const char* what;
        const char* answer;
        const char* found;
    };
    const Case cases[] = {
        {"the script's proxy", "PROXY 10.0.0.7:3130", "10.0.0.7:3130"},
        {"the script's bare host", "PROXY scripted.corp", "scripted.corp:8443"},
        {"a direct answer leaves the manual list", "DIRECT", "10.0.0.1:3128"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptServer server(scriptAnswering(c.answer));
        configure({manualProxy | configurationScript, "10.0.0.1:3128", "", server.url()},
                  Settings{});
        EXPECT_EQ(shown(platform::systemProxySettings("https://www.baidu.com", judgeProxyLists)),
                  c.found);
    }
}

TEST_F(SystemProxyWin32, UnreachableScriptFallsBackToTheManualList) {
    // Port 9 on the loopback address: nothing listens, the download fails at once.
    configure({manualProxy | configurationScript, "10.0.0.1:3128", "", "http://127.0.0.1:9/x.pac"},
              Settings{});
    EXPECT_EQ(shown(platform::systemProxySettings("https://www.baidu.com", judgeProxyLists)),
              "10.0.0.1:3128");
}

TEST_F(SystemProxyWin32, UnreadableTargetFindsNothing) {
    configure({manualProxy, "10.0.0.1:3128", "", ""}, Settings{});
    EXPECT_EQ(shown(platform::systemProxySettings("not an address", judgeProxyLists)), "none");
}

} // namespace

} // namespace skinledger
