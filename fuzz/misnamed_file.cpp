// Near names of the settings and cookie files among a directory's file names ('/' between them,
// as no name holds one): whatever the names, a file found is one of them, differs from the name
// meant, does not depend on the order of the listing, and a name with ".txt" added is always found.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/misnamed_file.hpp"

using namespace skinledger;

namespace {

const std::vector<std::string> accepted = {"config.txt.yaml", "config.txt", "cookies_buff.txt"};

std::vector<std::string> namesOf(std::string_view text) {
    std::vector<std::string> names;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find('/', at), text.size());
        names.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> names = namesOf({reinterpret_cast<const char*>(data), size});
    const std::optional<MisnamedFile> found = findMisnamedFile(names, accepted);
    if (found && (!contains(names, found->found) || !contains(accepted, found->meant) ||
                  found->found == found->meant))
        std::abort();
    std::reverse(names.begin(), names.end());
    if (findMisnamedFile(names, accepted) != found)
        std::abort();
    if (found && renameAdvice(*found).find(found->found) == std::string::npos)
        std::abort();
    names.push_back(names.front() + ".txt");
    if (contains(accepted, names.front()) && !findMisnamedFile(names, accepted))
        std::abort();
    return 0;
}
