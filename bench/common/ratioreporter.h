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
    // CPU time of the main thread: steadier than wall time on a machine busy with other work.
    std::map<std::string, double> cpuTimes;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
            cpuTimes[run.benchmark_name()] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace verdanta
