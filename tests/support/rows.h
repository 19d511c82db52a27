// Rows written into the tables of a test's install root.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace qv::test {

using Cells = std::map<int, long>;  // x<i> -> value
using Fields = std::map<std::string, std::string>;

// Appends one row to a table of the install root (made from its layout when
// missing): the text and memo fields the table has, the cells x<i>.
void appendRow(const std::string& table, const Fields& text, const Cells& cells);

// The message log's lines, trailing blanks removed; the log replaced by lines.
std::vector<std::string> logLines();
void seedLog(const std::vector<std::string>& lines);

// The schools written into gjj11, so that their rows in the base tables
// carry their header.
class Schools {
public:
    // Appends a school: its fields, `overrides` over them.
    void add(Fields fields, const Fields& overrides = {});
    // The fields of a school's row: its header (none for a school not
    // added), the code and the row key.
    Fields row(const std::string& code, const std::string& keyField, const std::string& key) const;

private:
    std::map<std::string, Fields> schools_;
};

}  // namespace qv::test
