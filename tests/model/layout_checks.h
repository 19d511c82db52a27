// Checks shared by the layout tests.
#pragma once

#include "model/layout.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace qv::model::test {

inline const engine::Field* fieldOf(const TableLayout& l, std::string_view name)
{
    for (const auto& f : l.fields)
        if (f.name == name)
            return &f;
    return nullptr;
}

// Every cell of the caption block lies in the grid, and every place of the
// block is covered by exactly one cell.
inline void expectCaptionTilesTheGrid(const TableLayout& l)
{
    if (l.captionRows == 0) {
        EXPECT_TRUE(l.caption.empty()) << l.name;
        return;
    }
    const int cols = static_cast<int>(l.rowColumns.size() + l.values.size());
    std::vector<int> cover(static_cast<std::size_t>(cols * l.captionRows), 0);
    for (const auto& c : l.caption) {
        ASSERT_GE(c.row, 0) << l.name << " " << c.text;
        ASSERT_GE(c.col, 0) << l.name << " " << c.text;
        ASSERT_GE(c.rowSpan, 1) << l.name << " " << c.text;
        ASSERT_GE(c.colSpan, 1) << l.name << " " << c.text;
        ASSERT_LE(c.row + c.rowSpan, l.captionRows) << l.name << " " << c.text;
        ASSERT_LE(c.col + c.colSpan, cols) << l.name << " " << c.text;
        EXPECT_FALSE(c.text.empty()) << l.name;
        for (int r = c.row; r < c.row + c.rowSpan; ++r)
            for (int k = c.col; k < c.col + c.colSpan; ++k)
                ++cover[static_cast<std::size_t>(r * cols + k)];
    }
    for (int r = 0; r < l.captionRows; ++r)
        for (int k = 0; k < cols; ++k)
            EXPECT_EQ(cover[static_cast<std::size_t>(r * cols + k)], 1) << l.name << " line " << r << ", column " << k;
}

}  // namespace qv::model::test
