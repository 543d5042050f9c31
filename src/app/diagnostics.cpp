// Placeholder until this stage is built.
#include "app/diagnostics.hpp"

std::string getCurrentAbPathByExecutable() {
    return {};
}
std::string getCurrentAbPathByCaller() {
    return {};
}
std::string getCurrentAbPath() {
    return {};
}
std::string chooseLogDirectory(const std::string&, const std::string&, const std::string&) {
    return {};
}
std::string runLogName(const std::string&) {
    return {};
}
bool startDiagnostics(const char*) {
    return true;
}
