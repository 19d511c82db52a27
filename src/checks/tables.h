// The particulars of each table's check, beside the engine that runs them.
// Each function builds its table's CheckSpec once; module.cpp registers them.
#pragma once

#include "checks/check.h"

namespace qv::checks::tables {

// Rules every fixed-row table shares: the empty row number and the empty row name.
std::vector<FormatRule> fixedRowFormat();
// A fixed-row spec with its format rules, slot rule and out-of-range text.
CheckSpec fixedRowSpec(std::string table, std::string kinds, int rows, RowNumbers numbers = RowNumbers::TwoDigits);

// The numbers from..to, for the slots and columns of a rule.
std::vector<int> numbers(int from, int to);
// A row code of two digits: 7 -> "07".
std::string twoDigits(int r);
// The school's row `bh` of another table, compared by `cmps` when found;
// a missing row gives "在<table>中编号[<bh>]==>不存在".
CrossRule lookupRow(SchoolPred when, std::string table, std::string bh, std::vector<CrossCmp> cmps);
// "行列(<mineAt>)<><table>->行列(<theirsAt>)" when the school's cells differ
// from the other table's, as "行列(1,3)<>gjj32->行列(1,1+9)".
CrossCmp differs(SlotSum mine, const std::string& mineAt, const std::string& table, ColSum theirs,
                 const std::string& theirsAt);
// A cell's place in those lines: "<r>,<c>" (columns joined by "+").
std::string place(int r, const std::vector<int>& columns);
// The teachers of rows 01 and 02 (the sum of `columns`) against the count at
// the start of this school year, gjj36 x14 of the same row.
std::vector<SchoolRule> teacherCount(SchoolPred when, const std::vector<int>& columns);

// The row's school is neither a private college nor an independent college:
// kinds 6 and 8, and kinds 1 and 5 of a sponsor other than 999.
bool notPrivateSchool(const Row& r);

const CheckSpec& gjj231();
const CheckSpec& gjj232();
const CheckSpec& gjj27();
const CheckSpec& gjj28();

// Staff and teachers.
const CheckSpec& gjj31();
const CheckSpec& gjj32();
const CheckSpec& gjj33();
const CheckSpec& gjj34();
const CheckSpec& gjj35();
const CheckSpec& gjj36();
const CheckSpec& gjj37();
const CheckSpec& gjj38();
// Resources, the retired assets table 41 included.
const CheckSpec& gjj411();
const CheckSpec& gjj412();
const CheckSpec& gjj41();
const CheckSpec& gjj42();
// Supplements, the retired ownership table 92 included.
const CheckSpec& gjj91();
const CheckSpec& gjj921();
const CheckSpec& gjj922();
const CheckSpec& gjj92();

}  // namespace qv::checks::tables
