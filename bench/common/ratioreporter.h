#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace verdanta {

// The console report, keeping each benchmark's wall time so that a program can print the
// ratios between them after the run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> times;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace verdanta
