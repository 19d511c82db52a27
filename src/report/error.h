// The report writer's failures. what() is Chinese and names the layout,
// table or file.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace qv::report {

class ReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A layout that reports/ does not hold (and no record layout makes).
class LayoutMissing : public ReportError {
public:
    LayoutMissing(std::string layout, const std::string& what) : ReportError(what), layout_(std::move(layout)) {}
    const std::string& layout() const { return layout_; }
    // What the menu says of it until the layout is shipped.
    std::string notProvided() const { return "报表格式 " + layout_ + " 尚未提供"; }

private:
    std::string layout_;
};

}  // namespace qv::report
