#include "lastyear/threshold.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "model/layout.h"
#include "model/msglog.h"
#include "model/progs.h"

#include <stdexcept>

namespace qv::lastyear {

namespace {

constexpr int kTitleBlanks = 30;

std::string value(const Decimal& v, int wholeWidth, bool twoDecimals)
{
    return twoDecimals ? fixed(v, 14, 2) : fixed(v, wholeWidth, 0);
}

std::string columnHeading()
{
    return std::string(13, ' ') + "本年数据中" + std::string(51, ' ') + "上年数据中 ";
}

const Decimal& thresholdOf(const std::vector<Decimal>& thresholds, int gate)
{
    if (gate < 1 || static_cast<std::size_t>(gate) > thresholds.size())
        throw std::logic_error("报告的警示值序号 " + std::to_string(gate) + " 超出范围");
    return thresholds[static_cast<std::size_t>(gate) - 1];
}

void growthLines(const Section& s, const ThresholdReport& report, const Comparison& cmp, const Decimal& threshold,
                 std::vector<std::string>& out)
{
    out.push_back(s.heading + fixed(threshold, 5) + report.growthHeadingEnd);
    const std::size_t slot = figureSlot(s.figure);
    for (const Row& r : cmp.rows) {
        if (!r.inBoth())
            continue;
        const Growth g{r.c[slot], r.h[slot]};
        if (!g.reaches(threshold))
            continue;
        // A zero is counted as 1, and shown as counted beside the rate.
        out.push_back(std::string(s.leadingBlank ? " " : "") + r.now.code + " " + r.now.name + " —>" + s.label +
                      "-本年[" + value(g.countedNow(), 12, s.twoDecimals) + "] 上年[" +
                      value(g.countedLast(), 12, s.twoDecimals) +
                      "] 增长率[" + fixed(g.rate(0), 10) + "]");
    }
}

void checkLines(const Section& s, const Comparison& cmp, std::vector<std::string>& out)
{
    out.push_back(s.heading);
    const std::size_t stockSlot = figureSlot(s.stock);
    const std::size_t againstSlot = figureSlot(s.against);
    const bool less = !s.additions.empty();
    const std::size_t addSlot = less ? figureSlot(s.additions) : 0;
    for (const Row& r : cmp.rows) {
        if (!r.inBoth())
            continue;
        const Decimal now = less ? r.c[stockSlot] - r.c[addSlot] : r.c[stockSlot];
        const Decimal& last = r.h[againstSlot];
        if (now == last)
            continue;
        std::vector<Decimal> shown = {r.c[stockSlot]};
        if (less)
            shown.push_back(r.c[addSlot]);
        shown.push_back(last);
        std::string line = r.now.code + " " + r.now.name;
        for (std::size_t k = 0; k < s.texts.size(); ++k) {
            line += s.texts[k];
            if (k < shown.size())
                line += value(shown[k], 10, s.twoDecimals);
        }
        out.push_back(std::move(line));
    }
}

}  // namespace

Section growth(std::string heading, int gate, std::string figure, std::string label, bool twoDecimals,
               bool leadingBlank)
{
    Section s;
    s.kind = Section::Kind::Growth;
    s.heading = std::move(heading);
    s.gate = gate;
    s.figure = std::move(figure);
    s.label = std::move(label);
    s.twoDecimals = twoDecimals;
    s.leadingBlank = leadingBlank;
    return s;
}

Section carried(std::string heading, int gate, std::string now, std::string last, const std::string& left,
                const std::string& right, bool twoDecimals)
{
    Section s;
    s.kind = Section::Kind::Check;
    s.heading = std::move(heading);
    s.gate = gate;
    s.stock = std::move(now);
    s.against = std::move(last);
    s.texts = {"->" + left + "[", "]<>" + right + "[", "]"};
    s.twoDecimals = twoDecimals;
    return s;
}

Section stock(std::string heading, int gate, std::string stockFigure, std::string additions,
              const std::string& label, bool twoDecimals)
{
    Section s;
    s.kind = Section::Kind::Check;
    s.heading = std::move(heading);
    s.gate = gate;
    s.stock = stockFigure;
    s.additions = std::move(additions);
    s.against = std::move(stockFigure);
    s.texts = {"->" + label + "[", "]-当年新增[", "]<>上年" + label + "[", "]"};
    s.twoDecimals = twoDecimals;
    return s;
}

const ThresholdReport& thresholdReport(std::string_view program)
{
    for (const ThresholdReport& r : thresholdReports())
        if (r.program == program)
            return r;
    throw progs::Missing("程序 " + std::string(program) + " 尚未提供");
}

std::string separator()
{
    std::string s;
    for (int i = 0; i < 68; ++i)
        s += "—";
    return s;
}

std::vector<Decimal> readThresholds(const ThresholdReport& report)
{
    std::vector<Decimal> out(report.thresholds.size(), Decimal());
    engine::Table t = model::openTable("flag2");
    if (t.size() == 0)
        return out;
    engine::Record r = t.record(0);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = r.num(report.thresholds[i]);
    return out;
}

std::vector<std::string> reportLines(const ThresholdReport& report, const Comparison& cmp,
                                     const std::vector<Decimal>& thresholds)
{
    std::vector<std::string> out = {std::string(kTitleBlanks, ' ') + report.title};
    if (cmp.stopped()) {
        out.push_back(cmp.stop);
        return out;
    }

    out.push_back(report.countHeading);
    out.push_back(separator());
    out.push_back(columnHeading());
    for (const CountLine& line : report.counts) {
        std::size_t now = 0, last = 0;
        for (const Row& r : cmp.rows) {
            now += r.now.present() && line.counts(r.now);
            last += r.last.present() && line.counts(r.last);
        }
        out.push_back(line.left + fixed(Decimal(static_cast<std::int64_t>(now)), 10) + line.middle +
                      fixed(Decimal(static_cast<std::int64_t>(last)), 10) + line.end);
    }
    if (report.blankAfterCounts)
        out.emplace_back();

    out.push_back(separator());
    out.push_back(report.newHeading);
    for (const Row& r : cmp.rows)
        if (r.isNew() && admits(report.newKinds, r.now.code))
            out.push_back(report.newOpen + r.now.code + report.newArrow + r.now.name + " ");
    out.push_back(separator());
    out.push_back(report.closedHeading);
    for (const Row& r : cmp.rows)
        if (r.closed())
            out.push_back(report.closedOpen + r.last.code + report.closedArrow + r.last.name + " ");

    for (const Section& s : report.sections) {
        if (s.gate != 0 && thresholdOf(thresholds, s.gate).isZero())
            continue;
        out.push_back(separator());
        if (s.kind == Section::Kind::Growth)
            growthLines(s, report, cmp, thresholdOf(thresholds, s.gate), out);
        else
            checkLines(s, cmp, out);
    }
    out.push_back(separator());
    out.emplace_back();
    return out;
}

bool runThresholdReport(const ThresholdReport& report)
{
    const std::vector<Decimal> thresholds = readThresholds(report);
    const Comparison cmp = compare(report.sources);
    writeComparisonTable(cmp, comparisonTablePath());

    const std::vector<std::string> lines = reportLines(report, cmp, thresholds);
    model::MessageLog log;
    log.clear();
    for (const std::string& l : lines) {
        if (l.empty())
            log.spacer();
        else
            log.append(l);
    }
    log.save();
    return !cmp.stopped();
}

void markComparisonRun()
{
    model::markInGjj93("x3", "与上年数据核查");
}

}  // namespace qv::lastyear
