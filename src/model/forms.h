// The survey's list of base forms: the 31 base tables in the survey's order,
// each with the title that list gives it. The titles differ from the tables'
// own in places (gjj11, 222, 232, 35); the lists of the check and spreadsheet
// windows show them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv::model {

struct SurveyForm {
    std::string table;  // "gjj24"
    std::string title;  // "在校学生中其他情况"
};
const std::vector<SurveyForm>& surveyForms();

// The entry of a table in a list: its code padded to eight, then the title.
std::string formEntry(std::string_view table, std::string_view title);
// The table code of a list entry: its first six characters without blanks.
std::string entryTable(std::string_view entry);

}  // namespace qv::model
