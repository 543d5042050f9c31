// The prompt that ends every run after start-up, so a console window never closes unannounced.
#pragma once

namespace skinledger {

// Prints the prompt and waits for a key pressed on a console or terminal once it shows, or for one
// line of piped input (or its end); the caller then ends the run.
void waitExit();

} // namespace skinledger
