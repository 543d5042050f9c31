// The BUFF sell history page reader: any bytes as a page. A page gives its rows or one stop; the
// rows end at the first that stops the run; every sale links to the BUFF site and has the time
// text it was read from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "history/buff_history.hpp"

using namespace skinledger;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TZ", "Asia/Shanghai", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Endpoints endpoints = fixedEndpoints();
    const OrStop<BuffRows> page = buffPage(text, endpoints);
    if (const Stop* stop = stopOf(page)) {
        if (stop->message.empty() || !stop->endsLine)
            std::abort();
        return 0;
    }
    const BuffRows& rows = std::get<BuffRows>(page);
    if (rows.empty())
        std::abort();
    for (std::size_t at = 0; at < rows.size(); ++at) {
        if (stopOf(rows[at])) {
            if (at + 1 != rows.size())
                std::abort();
            continue;
        }
        const BuffRow& row = std::get<BuffRow>(rows[at]);
        if (!row.item.buffLink.starts_with(endpoints.buffOrigin))
            std::abort();
        if (row.time && row.item.tradeTime.empty())
            std::abort();
    }
    // The check for a page repeated: a page is the same as itself.
    if (!(rows == rows))
        std::abort();
    return 0;
}
