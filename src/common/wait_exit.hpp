// The end of every run after start-up: the prompt, one line of input, exit status 0.
#pragma once

namespace skinledger {

[[noreturn]] void waitExit();

} // namespace skinledger
