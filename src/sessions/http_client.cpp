// Placeholder until this stage is built.
#include "sessions/http_client.hpp"

void CurlHandleDeleter::operator()(void*) const {}
HttpClient makeClient(const ClientSettings& settings) {
    return HttpClient{settings, {}, {}, {}};
}
Response get(HttpClient&, const std::string&, const HeaderSet*, std::optional<int>) {
    return {};
}
