// Shared by the spreadsheet tests: the independent reader (xlrd) and writer
// (xlwt) of the system's Python, and small record helpers.
#pragma once

#include "xls/biff.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::xlstest {

// Runs a Python program with /usr/bin/python3 and returns what it printed
// (UTF-8). The test fails when it exits with an error.
std::string python(const std::string& program, const std::vector<std::string>& args = {});

// Every cell of the first sheet as xlrd reads it, one line per cell:
// "row<TAB>col<TAB>kind<TAB>value" (rows and columns from 1; kind "text",
// "number", "bool", "blank"; numbers in repr()), then one line
// "merge<TAB>r1<TAB>c1<TAB>r2<TAB>c2" per merged range (inclusive, from 1).
std::vector<std::string> xlrdCells(const std::filesystem::path& file);

// The xlrd line of one cell, or "" when xlrd has none there.
std::string xlrdCell(const std::vector<std::string>& cells, int row, int col);

bool xlrdReady();  // /usr/bin/python3 with xlrd and xlwt

// An .xls file's bytes with its workbook stream changed by `edit`, which is
// given the stream and its records (offsets as they were before the edit).
using StreamEdit = std::function<void(std::string& stream, const std::vector<xls::biff::Record>& records)>;
std::string editStream(const std::string& xlsBytes, const StreamEdit& edit);

// The same with records put just before the EOF of the last sheet.
std::string withRecords(const std::string& xlsBytes, const std::string& records);

// One record, its header included.
std::string record(std::uint16_t id, const std::string& data);

// Cell records of other programs at (row, col), from 1, in the default
// format, for withRecords(): an error value (BOOLERR with its code); a
// formula by its last result: a number, a logical value, an error value,
// its text (in the STRING record after it), an empty text as programs that
// do not calculate store every result, or none (no STRING after it).
std::string errorCell(int row, int col, unsigned code);
std::string formulaNumber(int row, int col, double v);
std::string formulaLogical(int row, int col, bool v);
std::string formulaError(int row, int col, unsigned code);
std::string formulaText(int row, int col, std::u16string_view text);
std::string formulaEmptyText(int row, int col);
std::string formulaWithoutResult(int row, int col);

}  // namespace qv::xlstest
