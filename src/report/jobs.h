// A run of many print jobs that goes on past one that fails: a layout, print
// table, source table or program that is missing or damaged, or an output
// that cannot be reached, fails that job alone; the run ends by listing the
// jobs that failed with their reasons.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qv::report {

class JobRun {
public:
    explicit JobRun(std::string heading = "以下报表未能打印：") : heading_(std::move(heading)) {}

    struct Failure {
        std::string job;     // the job's layouts or table ("epgjj213k、epgjj213kx")
        std::string reason;  // the error's text
    };

    // Does one job; a failure of the kinds above is kept and false returned.
    // Other errors pass on to the caller.
    bool run(const std::string& job, const std::function<void()>& work);

    const std::vector<Failure>& failures() const { return failures_; }
    bool failed() const { return !failures_.empty(); }

    // The heading ("以下报表未能打印：") and one line per reason with the jobs
    // it stopped; empty when nothing failed.
    std::string summary() const;
    // Shows the summary as a warning ("信息窗口") when a job failed.
    void tell() const;

private:
    std::string heading_;
    std::vector<Failure> failures_;
};

}  // namespace qv::report
