// A grid of exact decimals with rows and columns counted from 1, all zero at
// first: the accumulators that programs add table cells into. A fixed grid
// refuses a place outside it; a growing one grows to the highest row and
// column added, and a cell nothing was added to reads zero.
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
    Decimal at(int row, int col) const
    {
        check(row, col);
        if (row > rows_ || col > cols_)
            return Decimal();
        return v_[index(row, col)];
    }
    void add(int row, int col, const Decimal& v)
    {
        check(row, col);
        if (grows_)
            grow(row, col);
        v_[index(row, col)] += v;
    }
    void clear() { std::fill(v_.begin(), v_.end(), Decimal()); }
    int rows() const { return rows_; }
    int cols() const { return cols_; }

protected:
    struct Growing {};
    DecimalGrid(Growing, int cols, std::string what) : rows_(0), cols_(std::max(0, cols)), what_(std::move(what)), grows_(true)
    {
    }

private:
    void check(int row, int col) const
    {
        if (row < 1 || col < 1 || (!grows_ && (row > rows_ || col > cols_)))
            throw std::out_of_range(what_ + "(" + std::to_string(row) + "," + std::to_string(col) + ")越界");
    }
    std::size_t index(int row, int col) const { return static_cast<std::size_t>((row - 1) * cols_ + (col - 1)); }
    void grow(int rows, int cols)
    {
        rows = std::max(rows, rows_);
        cols = std::max(cols, cols_);
        if (rows == rows_ && cols == cols_)
            return;
        std::vector<Decimal> v(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < cols_; ++c)
                v[static_cast<std::size_t>(r * cols + c)] = v_[static_cast<std::size_t>(r * cols_ + c)];
        v_ = std::move(v);
        rows_ = rows;
        cols_ = cols;
    }

    int rows_, cols_;
    std::string what_;
    bool grows_ = false;
    std::vector<Decimal> v_;
};

}  // namespace qv::engine
