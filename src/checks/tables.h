// The particulars of each table's check, beside the engine that runs them.
// Each function builds its table's CheckSpec once; module.cpp registers them.
#pragma once

#include "checks/check.h"

namespace qv::checks::tables {

// Rules every fixed-row table shares: the empty row number and the empty row name.
std::vector<FormatRule> fixedRowFormat();
// A fixed-row spec with its format rules, slot rule and out-of-range text.
CheckSpec fixedRowSpec(std::string table, std::string kinds, int rows, RowNumbers numbers = RowNumbers::TwoDigits);

const CheckSpec& gjj231();
const CheckSpec& gjj232();
const CheckSpec& gjj27();
const CheckSpec& gjj28();

}  // namespace qv::checks::tables
