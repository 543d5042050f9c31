// Where the system looks for the libraries the program loads: on POSIX the dynamic loader's own
// paths, which never include the working directory or the program's folder.
#include "platform/platform.hpp"

namespace skinledger::platform {

void loadSystemLibrariesOnly() {}

} // namespace skinledger::platform
