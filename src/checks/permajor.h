// What the checks of the per-major tables (211, 212, 213, 214, 25) share:
// their categories and slots, and builders of the rules they have in common.
// Rules name categories ("212"), never slot numbers.
#pragma once

#include "checks/check.h"

#include <string>
#include <string_view>
#include <vector>

namespace qv::checks::permajor {

// A table's categories with their slots, and the spare slots a check uses
// for thresholded values (after the last category slot).
class Categories {
public:
    Categories(std::vector<CategorySlot> list, int spareFrom);
    int slot(std::string_view code) const;    // summary slot; throws when unknown
    int detail(std::string_view code) const;  // detail slot; throws when none
    std::vector<int> summarySlots(const std::vector<std::string>& codes) const;
    const std::vector<CategorySlot>& list() const { return list_; }
    // A spare slot that holds, column by column, the summary slot of `code`
    // where it exceeds `threshold`, and zero elsewhere (filled by overRule()).
    int over(std::string_view code, int threshold);
    // Fills the spare slots; a school rule placed before the rules that read them.
    SchoolFn overRule() const;

private:
    std::vector<CategorySlot> list_;
    int spareFrom_;
    struct Spare {
        int from, to, threshold;
    };
    std::vector<Spare> spare_;
};

// A spec with the table's catalogues, kinds and categories.
CheckSpec spec(std::string table, std::string kinds, std::vector<Catalogue> catalogues, const Categories& cats,
               std::string outOfRange);

// A field of the row as stored (GBK bytes, blank padded); empty when the
// table has no such field. Cheaper than Row::text for codes.
std::string_view stored(const Row& r, std::string_view field);

// ---- row predicates ----

RowTest categoryIn(std::vector<std::string> codes);
RowTest detailRow();
RowTest summaryRow();
RowTest nzIn(std::string chars);  // the years of study is one of `chars`
RowTest nzFrom(char first);       // the years of study sorts at or after `first`
RowTest nzGiven();                // the years of study is not blank

// ---- format rules (bracket shape) ----

// A detail row whose code, trimmed, is shorter than `width`.
FormatRule shortCode(std::size_t width);
// An empty name field: " 专业代码[<zydm>] <label>[<name>]为空".
FormatRule emptyName(std::string field, std::string label);
// A kind's detail row whose major code begins with one of `firstChars`:
// " 专业代码[<zydm>] 错，" + text.
FormatRule wrongLevel(std::vector<std::string> codes, std::string firstChars, std::string text);
// A discipline-level code (places 6 to 9 "0000").
FormatRule disciplineCode();

// ---- row rules ----

// A detail row with no years of study: "专业(<zydm>)->年制 [<nz>]==> 超界".
RowFn nzMissing();
// A summary row with years of study; `text` follows the arrow.
RowFn nzOnSummary(std::string text);
// A detail row whose major part (places 4 on) is not in the catalogue.
RowFn unknownMajor(std::string catalogue);
// For years of study 1..maxNz: the top year's column differs from `expected`.
std::vector<RowRuleV> topYear(int firstYear, int maxNz, int expected);
// For years of study 1..maxNz: students in the years after the course.
std::vector<RowRuleV> beyondCourse(int firstYear, int lastYear, int maxNz);
// In school differs from the years first..last: "列S[<n>]<>列F+...+L[<n>]".
RowRule yearsSum(int inSchool, int firstYear, int lastYear, RowTest when = {});
// Detail rows of each years of study in `nzs`: in school against the years of
// the course, then (when `expected`) the last year against the expected graduates.
std::vector<RowRuleV> course(int inSchool, int firstYear, int expected, std::string nzs);
// Column a over `over` while column b is zero: text filled with both.
RowFn overAndZero(int a, int over, int b, std::string text, RowTest when = {});

// ---- school rules ----

// "行A[<n>]<行B[<n>]".
ColumnRule lessThan(const Categories& c, const std::string& a, const std::string& b);
// "行A[<n>]有数据而行B[<n>]女生数为零，请核实！"; with `over`, only where A
// exceeds it (a spare slot of `c`).
ColumnRule noWomen(Categories& c, const std::string& a, const std::string& b, int over = 0);
// "行A[<n>]<>行P(计)+Q(计)[<n>]" (or `text` where given).
ColumnRule sumOf(const Categories& c, const std::string& a, const std::vector<std::string>& parts,
                 std::string text = {});
// "行K[<n>]<>行K分专业之和[<n>]".
ColumnRule majors(const Categories& c, const std::string& kind);
// A group's rules: total against women, the total against its kinds' summary
// rows (when `sumText` is not "-"), each kind against its majors.
std::vector<ColumnRule> group(Categories& c, const std::string& total, const std::string& women,
                              const std::vector<std::string>& kinds, int womenOver = 0, std::string sumText = {});
// The expected graduates of a total over `over` and of its women zero or less:
// text filled with the women's value.
SchoolFn womenAmong(SlotSum total, SlotSum women, int over, std::string text);
// The two kind rules of the graduate tables (211, 25), when the '001' row's
// first column is not zero.
std::vector<SchoolRule> graduateKinds();
// The school property rules (row 01 of gjj411, gjj412 and gjj42) of a school
// of kind '1' or '5', of a type other than '21' and '49', whose `students` are
// not zero; `prefix` opens each line ("在gjj212表中有普通本专科在校生，但在"),
// `buildings` names what gjj42 lacks.
std::vector<SchoolRule> property(SlotSum students, const std::string& prefix, const std::string& buildings);

}  // namespace qv::checks::permajor

namespace qv::checks::tables {

const CheckSpec& gjj211();
const CheckSpec& gjj212();
const CheckSpec& gjj213();
const CheckSpec& gjj214();
const CheckSpec& gjj25();

// Registers the checks of the per-major tables under both their names.
void registerPerMajorChecks();

}  // namespace qv::checks::tables
