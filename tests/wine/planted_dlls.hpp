// DLLs planted beside a Windows program under the names of system DLLs, as a download folder may
// hold them: each is a stub that marks its own loading, and Wine is told to prefer it to its own.
#pragma once

#include <string>
#include <vector>

#include "support/child_process.hpp"

namespace skinledger {

// The DLLs the programs import but Windows does not keep among its KnownDLLs, and those that curl
// and the system's TLS load from them in a run over HTTPS.
inline const std::vector<std::string> plantedNames = {"bcrypt",   "crypt32", "winhttp",
                                                      "iphlpapi", "secur32", "schannel",
                                                      "dnsapi",   "rsaenh",  "cryptnet"};

// The program that loads DLLs by name (tests/windows/planted), from SKINLEDGER_WINDOWS_PLANTED, the
// folder it was built in with the stub DLL.
std::string plantedProbe();

struct PlantedFolder {
    PlantedFolder();
    // The options' environment made to prefer the planted DLLs (added to the overrides in force).
    void preferPlanted(ChildOptions& options) const;
    // The names whose stub was loaded by some process.
    std::vector<std::string> loaded() const;
    TempDir folder;
};

} // namespace skinledger
