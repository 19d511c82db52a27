// Rows written into the tables of a test's install root.
#pragma once

#include "engine/decimal.h"
#include "engine/table.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qv::test {

using Cells = std::map<int, long>;  // x<i> -> value
using Fields = std::map<std::string, std::string>;

// Appends one row to a table of the install root (made from its layout when
// missing): the text and memo fields the table has, the cells x<i>.
void appendRow(const std::string& table, const Fields& text, const Cells& cells);

// Values as a national run writes them: a text as wide as its field (a
// code of sevens up to eight places, else a name of double-byte characters
// to its last byte, an odd one a letter); a
// figure of up to `digits` whole digits (a school's forms eight, the
// summaries nine) and its decimals, as its field holds it.
std::string nationalText(const engine::Field& field);
engine::Decimal nationalFigure(const engine::Field& field, int digits);
// A school's history of `n` characters as the entry form keeps it: years,
// events, figures and a Latin name, paragraphs ended by CR LF (not counted).
std::string schoolHistory(int n);
// Writes every field of a record by its kind: texts from `text`, figures
// from `number`, memos "沿革文字"; the others stay as they are.
void fillRecord(engine::Record& r, const std::function<std::string(const engine::Field&)>& text,
                const std::function<engine::Decimal(const engine::Field&)>& number);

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
