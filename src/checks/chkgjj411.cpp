// Check of table 411 (land, books, digital resources, computers, seats and
// online courses): rows 01-04, twelve cells; against the student totals of
// 212 to 214 and, for private colleges, the land-ownership table 921.
#include "checks/assets.h"
#include "checks/tables.h"

namespace qv::checks::tables {

namespace {

using namespace assets;

CheckSpec build()
{
    CheckSpec s = fixedRowSpec("gjj411", "156", 4, RowNumbers::TextRange);
    s.rows = {negativeCells(12)};
    for (RowRuleV& r : ceilings(landCeilings()))
        s.rows.push_back(std::move(r));
    for (const auto& [a, b] : {std::pair{1, 2}, {1, 3}, {4, 5}, {6, 7}, {8, 9}})
        s.rows.push_back(below(a, b));

    s.school.push_back(KindRule{landFilled(), "156", "科研机构不应填报此表"});
    s.school.push_back(notOwned(numbers(1, 12)));
    for (int c : {12, 6, 7})
        s.school.push_back(emptyBelow(c, {2, 3, 4}));
    for (SchoolRule& r : landShares())
        s.school.push_back(std::move(r));
    s.school.push_back(onlineCourses(12, "gjj411"));
    for (SchoolRule& r : studentsWithout(all(all(zero(cell(1, 1)), zero(cell(3, 1))), campusSchool()),
                                         "学校产权占地面积为零"))
        s.school.push_back(std::move(r));
    for (SchoolRule& r : studentsWithout(all(all(zero(cell(1, 4)), zero(cell(3, 4))), kindIn("15")),
                                         "学校产权图书为零"))
        s.school.push_back(std::move(r));
    // A missing ownership row counts as zero.
    s.school.push_back(CrossRule{privateCollege(), "gjj921", {"100"}, Missing::Zero, "",
                                 {{cell(1, 1), Op::Ne, col(2), "行列(1,1)<>gjj921->行列(100,2) "}}});
    s.school.push_back(CrossRule{privateCollege(), "gjj921", {"200", "300"}, Missing::Zero, "",
                                 {{cell(3, 1), Op::Ne, col(2), "行列(3,1)<>gjj921->行列(200,2)+(300,2) "}}});
    return s;
}

}  // namespace

const CheckSpec& gjj411()
{
    static const CheckSpec spec = build();
    return spec;
}

}  // namespace qv::checks::tables
