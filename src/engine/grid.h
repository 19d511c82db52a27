// A grid of exact decimals with rows and columns counted from 1, all zero at
// first: the accumulators that programs add table cells into.
#pragma once

#include "engine/decimal.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::engine {

class DecimalGrid {
public:
    // `what` names the grid in the error of a place outside it.
    DecimalGrid(int rows, int cols, std::string what)
        : rows_(rows), cols_(cols), what_(std::move(what)),
          v_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols))
    {
    }
    const Decimal& at(int row, int col) const
    {
        if (row < 1 || row > rows_ || col < 1 || col > cols_)
            throw std::out_of_range(what_ + "(" + std::to_string(row) + "," + std::to_string(col) + ")越界");
        return v_[static_cast<std::size_t>((row - 1) * cols_ + (col - 1))];
    }
    void add(int row, int col, const Decimal& v) { const_cast<Decimal&>(at(row, col)) += v; }
    void clear() { std::fill(v_.begin(), v_.end(), Decimal()); }
    int rows() const { return rows_; }
    int cols() const { return cols_; }

private:
    int rows_, cols_;
    std::string what_;
    std::vector<Decimal> v_;
};

}  // namespace qv::engine
