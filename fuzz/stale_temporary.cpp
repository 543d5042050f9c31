// The file names a save of the workbook recognises as the temporary files of killed runs: a name
// is taken for one exactly when it is a name the save itself gives, and every name the workbook
// stage gives its workbook, whatever the nickname, is recognised as one of its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "report/profit_export.hpp"
#include "report/safe_save.hpp"

using namespace skinledger;

namespace {

// Whether the name is the target with the save's ".tmp" or ".<n>.tmp" (n from 1 to 99).
bool isTemporaryNameOf(std::string_view name, std::string_view target) {
    const std::string plain = std::string(target) + ".tmp";
    if (name == plain)
        return true;
    for (int attempt = 1; attempt < 100; ++attempt)
        if (name == std::string(target) + "." + std::to_string(attempt) + ".tmp")
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The input as a name found in the folder.
    if (const std::optional<std::string_view> target = temporaryTarget(input))
        if (!isTemporaryNameOf(input, *target))
            std::abort();
    // The input as a nickname: its workbook, and that workbook's temporary files, are the stage's.
    const PointInTime someTime{.seconds = 1700000000 + static_cast<std::int64_t>(size) * 86399,
                               .offsetSeconds = 8 * 3600};
    const std::string workbook = workbookFileName(input, someTime);
    if (!isWorkbookName(workbook))
        std::abort();
    for (const std::string& temporary : {workbook + ".tmp", workbook + ".42.tmp"})
        if (temporaryTarget(temporary) != std::optional<std::string_view>(workbook))
            std::abort();
    return 0;
}
