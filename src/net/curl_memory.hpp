// libcurl's allocations, watched: curl gives the same code for memory the machine refused and for
// a part of an answer larger than it accepts (a header line over 100 KiB), and only the first is
// the machine's fault.
#pragma once

namespace skinledger {

// Starts libcurl on the watched allocator; once, before curl is first used.
void prepareCurl();

// Whether an allocation of curl's failed since the last call.
bool curlRanOutOfMemory();

} // namespace skinledger
