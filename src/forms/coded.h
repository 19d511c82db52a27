// The coded-row tables: the code rule of a typed row code and the rebuild of
// the class head rows from the detail rows. No Qt here.
#pragma once

#include "forms/particulars.h"
#include "forms/rows.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::forms {

// What the code rule makes of a typed code (trimmed): a code the catalogue
// lists takes its name; a code whose leading number lies in one of the
// table's ranges stands without a name; any other code is refused.
struct CodeVerdict {
    bool accepted = false;
    std::string name;
};
CodeVerdict judgeCode(const FormParticulars& p, std::string_view code,
                      const std::vector<std::pair<std::string, std::string>>& catalogue);

// The refusal the grid shows for a code it empties.
inline constexpr const char* kCodeRefused = "填写的编号不在规定的范围中，请重填";

// A detail row: its code begins with a class that a head row sums and does
// not have "00" in places 2 and 3.
bool isDetailRow(const HeadRowPlan& plan, const std::string& code);

// In memory: the head rows (one per entry of `heads`, code and name from the
// catalogue, each summing the classes the plan gives it), then the detail
// rows as they were, in code order (stable). A row whose cells are all zero
// is dropped, except the key row and a detail row holding a text. `rows`
// carry their text field in `texts`. Empty when there is no detail row.
std::vector<Row> headRows(const std::vector<Row>& rows, const HeadRowPlan& plan,
                          const std::vector<std::pair<std::string, std::string>>& heads);

// The rebuild on the stored table, in one atomic rewrite.
struct HeadRowRun {
    std::string notice;  // what to tell; "" when nothing
    bool reopen = true;  // false: the catalogue or the table is missing (nothing changed)
};
HeadRowRun rebuildHeadRows(const FormParticulars& p, std::string_view school, bool merging);

}  // namespace qv::forms
