// The threshold reports of the comparison with last year's data: one frame
// that writes a report into the message log (title, count block, new and
// closed institutions, growth and consistency sections), driven by one
// ThresholdReport per institution kind. No Qt inside.
#pragma once

#include "lastyear/compare.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::lastyear {

// A line of the count block: the left text, this year's count, the middle
// text, last year's count, the end text. Each count takes the rows whose
// identity of that year passes `counts`.
struct CountLine {
    std::string left;
    std::string middle;
    std::string end;
    std::function<bool(const Identity&)> counts;
};

// A section of a report, examining the institutions present in both years.
struct Section {
    enum class Kind { Growth, Check };
    Kind kind = Kind::Growth;
    // Growth: the heading up to the threshold; Check: the whole heading.
    std::string heading;
    // The threshold (1-based) that must not be 0 for the section to stand;
    // 0: the section always stands. A growth section is judged by it.
    int gate = 0;
    bool twoDecimals = false;  // values 14 wide with 2 decimals, else whole numbers

    // Growth: the figure pair and the label of its lines.
    std::string figure;
    std::string label;
    bool leadingBlank = false;  // lines begin with a blank before the code

    // Check: this year's `stock` less this year's `additions` (when named)
    // against last year's `against`; the line shows this year's stock, the
    // additions and last year's value between the pieces of `texts`.
    std::string stock;
    std::string additions;
    std::string against;
    std::vector<std::string> texts;
};

// A growth section: heading up to the threshold, threshold, figure, label.
Section growth(std::string heading, int gate, std::string figure, std::string label, bool twoDecimals = false,
               bool leadingBlank = false);
// A carried-over figure against last year's current figure:
// "->" left "[" this "]<>" right "[" last "]".
Section carried(std::string heading, int gate, std::string now, std::string last, const std::string& left,
                const std::string& right, bool twoDecimals = false);
// A stock less this year's additions against last year's stock:
// "->" label "[" stock "]-当年新增[" additions "]<>上年" label "[" last "]".
Section stock(std::string heading, int gate, std::string stock, std::string additions, const std::string& label,
              bool twoDecimals);

struct ThresholdReport {
    std::string program;                  // "chkgxhis"
    std::string title;                    // written after 30 blanks
    std::vector<std::string> thresholds;  // flag2 fields, thresholds 1 to n
    SourceList sources;
    std::string countHeading;
    std::vector<CountLine> counts;
    bool blankAfterCounts = false;
    std::string newHeading = "  二、今年新增加的学校";
    Kinds newKinds;  // codes of the new institutions listed (empty: every code)
    std::string closedHeading = "  三、今年已撤并的学校";
    // New and closed lines: open, code, arrow, name, " ".
    std::string newOpen = "学校[";
    std::string newArrow = "]——>";
    std::string closedOpen = "学校[";
    std::string closedArrow = "]——>";
    std::string growthHeadingEnd = "]的学校";
    std::vector<Section> sections;
};

// The four reports: chkgxhis, chkcrhis, chkyjhis, chkmbhis.
const std::vector<ThresholdReport>& thresholdReports();
const ThresholdReport& thresholdReport(std::string_view program);  // throws progs::Missing

// The separator line: 68 em dashes.
std::string separator();

// The thresholds of a report from the first record of local/flag2 (all 0
// when the record is missing).
std::vector<Decimal> readThresholds(const ThresholdReport& report);

// The lines of a report over a built comparison (the title included).
std::vector<std::string> reportLines(const ThresholdReport& report, const Comparison& comparison,
                                     const std::vector<Decimal>& thresholds);

// Runs a report: the thresholds, the comparison over data and 上年数据, the
// comparison table temp/c_temp, and the report written into the message log
// (emptied first). True when the report reached its end; false when it
// stopped at a table missing or unreadable (the log then holds the title and
// the stop line).
bool runThresholdReport(const ThresholdReport& report);

// Marks the comparison as run: x3 of the first record of data/gjj93 (nothing
// when the table is missing or empty, a line of the log when it cannot be
// read or written).
void markComparisonRun();

}  // namespace qv::lastyear
