// The row conditions of the column builders' settings: a small grammar read
// as data, never run as code.
//
//   condition := or
//   or        := and { (OR | .OR.) and }
//   and       := not { (AND | .AND.) not }
//   not       := (NOT | .NOT. | !) not | compare
//   compare   := operand [ (= | == | <> | != | # | < | <= | > | >=) operand ]
//   operand   := field | 'text' | "text" | [text] | number | .T. | .F. | ( condition )
//
// Keywords and field names in any letter case. Texts compare as the platform
// does: `=` when the left text begins with the right one, `==` equal but for
// trailing blanks, `<` and the others on the code-page bytes; numbers as
// exact decimals; logical values by = and <> alone.
#pragma once

#include "engine/table.h"

#include <memory>
#include <string>
#include <string_view>

namespace qv::scripts {

class RowTest {
public:
    // A blank text is true for every row. Throws engine::TableError naming
    // the text and the place when it is not of the grammar.
    static RowTest parse(std::string_view text);

    // The test over the rows of a table: its fields are looked up and the
    // types of every comparison checked here, before any row is read
    // (engine::TableError naming the field or the comparison).
    engine::Condition bind(const engine::Table& t) const;

    const std::string& text() const { return text_; }

    struct Node;

private:
    std::shared_ptr<const Node> root_;
    std::string text_;
};

}  // namespace qv::scripts
