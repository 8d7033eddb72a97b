#pragma once
// Keeps each benchmark's throughput (the median when repeated, e.g. with
// --benchmark_repetitions=5) so a benchmark can print ratios at the end.
#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("bytes_per_second");
            if (it == run.counters.end())
                continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                rates[name] = it->second.value;
                medians.insert(name);
            } else if (run.run_type == Run::RT_Iteration && medians.count(name) == 0) {
                rates[name] = it->second.value;
            }
        }
    }
    std::map<std::string, double> rates;
    std::set<std::string> medians;
};
