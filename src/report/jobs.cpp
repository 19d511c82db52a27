/*
 * Turns the errors of single jobs into kept pairs of job and reason, so a batch can go on, and
 * groups the pairs by reason into one message for the end of the run.
 */
#include "report/jobs.h"

#include "engine/table.h"
#include "model/messages.h"
#include "model/progs.h"
#include "report/error.h"

namespace qv::report {

bool JobRun::run(const std::string& job, const std::function<void()>& work)
{
    std::string reason;
    try {
        work();
        return true;
    } catch (const ReportError& e) {
        reason = e.what();
    } catch (const engine::TableError& e) {
        reason = e.what();
    } catch (const progs::Missing& e) {
        reason = e.what();
    }
    failures_.push_back({job, reason});
    return false;
}

std::string JobRun::summary() const
{
    if (failures_.empty())
        return {};
    // One line per reason, in the order the reasons first came up.
    std::vector<std::pair<std::string, std::string>> lines;  // reason, jobs
    // Reasons are compared as whole texts. If a and b fail with X and c with Y, the result is two
    // lines, "a、b：X" and "c：Y"; a linear search keeps their order.
    for (const Failure& f : failures_) {
        auto it = lines.begin();
        while (it != lines.end() && it->first != f.reason)
            ++it;
        if (it == lines.end())
            lines.push_back({f.reason, f.job});
        else
            it->second += "、" + f.job;
    }
    std::string text = heading_;
    for (const auto& [reason, jobs] : lines)
        text += "\n" + jobs + "：" + reason;
    return text;
}

void JobRun::tell() const
{
    if (failed())
        ui::warn(summary());
}

}  // namespace qv::report
