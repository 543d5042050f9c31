// The test program's kill switch for the history store's commits (see kill_switch.cpp).
#pragma once

namespace skinledger {

// Makes SQLite count writes and syncs and kill the process at the Nth, when
// SKINLEDGER_TEST_KILL_AT_WRITE names N, or report their count at the end, when
// SKINLEDGER_TEST_WRITE_COUNT_FILE names a file.
void armKillSwitch();

} // namespace skinledger
