// The one line that opens every run.
#pragma once

void printBanner();
