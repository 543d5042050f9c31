// The process's memory as the workbook benchmarks report it, in megabytes. Peaks compare best with
// one candidate per process (--benchmark_filter).
#pragma once

namespace skinledger {

double residentMegabytes();
// Lowers the process's high-water mark to what is resident now, so each run shows its own peak.
void resetPeak();
double peakMegabytes();

} // namespace skinledger
