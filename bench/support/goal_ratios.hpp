// Goals stated as ratios between benchmarks of one run: the usual table is printed, then one line
// per goal with its ratio, its bound and whether it holds, so a run shows at a glance what holds.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace skinledger {

// What one benchmark measured: CPU time per iteration and its counters, by the name the table
// prints (without the "/iterations:N" and "/real_time" parts).
struct Measured {
    double cpuMilliseconds = 0;
    std::map<std::string, double> counters;
};
using MeasuredRuns = std::map<std::string, Measured>;

struct Goal {
    std::string name;
    std::string figures; // how the ratio came about
    double ratio = 0;
    double bound = 0;
};

// Runs the benchmarks the command line chooses, then prints the goals that `goals` computes from
// the runs; a goal whose benchmarks did not run is left out by `goals` itself.
int runWithGoals(int argc, char** argv,
                 const std::function<std::vector<Goal>(const MeasuredRuns&)>& goals);

// The runs named, when all of them ran.
bool allRan(const MeasuredRuns& runs, const std::vector<std::string>& names);

} // namespace skinledger
