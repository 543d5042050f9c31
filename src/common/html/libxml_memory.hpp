// libxml2's allocations, made so that a failed one never reaches libxml2: some of its failure
// paths crash, others leave half a page or an empty text that would pass for a page without rows.
#pragma once

namespace skinledger {

// Puts libxml2 on our allocator and silences its error printing (its messages would land in
// crash.log); once, before libxml2 is first used.
void prepareLibxml();

// Throws std::bad_alloc when an allocation of libxml2 failed since the last call: whatever
// libxml2 gave back since then is not to be trusted, and the stage ends as memory running out.
void throwIfLibxmlRanOutOfMemory();

} // namespace skinledger
