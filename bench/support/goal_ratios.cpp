// A console reporter that also keeps what each benchmark measured.
#include "support/goal_ratios.hpp"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <unistd.h>

namespace skinledger {

namespace {

class KeepingReporter : public benchmark::ConsoleReporter {
public:
    // As the default reporter prints: in colour on a terminal only, counters after the times.
    KeepingReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

    MeasuredRuns runs;

    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            Measured& measured = runs[plainName(run)];
            measured.cpuMilliseconds =
                run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1000;
            for (const auto& [name, counter] : run.counters)
                measured.counters[name] = counter.value;
        }
    }

private:
    static std::string plainName(const Run& run) {
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty())
            name += "/" + run.run_name.args;
        return name;
    }
};

} // namespace

int runWithGoals(int argc, char** argv,
                 const std::function<std::vector<Goal>(const MeasuredRuns&)>& goals) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const std::vector<Goal> computed = goals(reporter.runs);
    if (!computed.empty())
        std::printf("\nGoals (CPU time, this run):\n");
    for (const Goal& goal : computed)
        std::printf("  %-40s %6.2f (bound %.2f) %-6s %s\n", goal.name.c_str(), goal.ratio,
                    goal.bound, goal.ratio <= goal.bound ? "holds" : "FAILS", goal.figures.c_str());
    return 0;
}

bool allRan(const MeasuredRuns& runs, const std::vector<std::string>& names) {
    for (const std::string& name : names)
        if (!runs.contains(name))
            return false;
    return true;
}

} // namespace skinledger
