// DLLs planted beside a Windows program, for the tests under Wine.
#include "wine/planted_dlls.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "wine/wine.hpp"

namespace skinledger {

namespace {

std::string lowerCase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string plantedFile(const char* name) {
    const char* folder = std::getenv("SKINLEDGER_WINDOWS_PLANTED");
    if (folder == nullptr || *folder == '\0')
        throw std::runtime_error("SKINLEDGER_WINDOWS_PLANTED is not set: run scripts/test-windows");
    return (std::filesystem::path(folder) / name).string();
}

} // namespace

std::string plantedProbe() {
    return plantedFile("planted_probe.exe");
}

PlantedFolder::PlantedFolder() {
    for (const std::string& name : plantedNames)
        copyInto(plantedFile("planted_library.dll"), folder.path, name + ".dll");
}

void PlantedFolder::preferPlanted(ChildOptions& options) const {
    std::string overrides;
    for (const std::string& name : plantedNames)
        overrides += (overrides.empty() ? "" : ",") + name;
    // A program that calls into a stub crashes, and Wine's debugger would then wait for a user.
    overrides += "=n,b;winedbg.exe=d";
    if (const char* inForce = std::getenv("WINEDLLOVERRIDES"); inForce != nullptr && *inForce)
        overrides = std::string(inForce) + ";" + overrides;
    options.env.emplace_back("WINEDLLOVERRIDES", overrides);
}

// The stub names its mark after itself as the loader named it, in whatever case the importer used.
std::vector<std::string> PlantedFolder::loaded() const {
    const std::string suffix = ".dll.loaded";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
        const std::string name = lowerCase(entry.path().filename().string());
        if (name.ends_with(suffix))
            names.push_back(name.substr(0, name.size() - suffix.size()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace skinledger
