// Check of table 42 (buildings): rows 01-15, eight floor areas; against the
// student totals of 212 and 213 and, for private colleges, the floor-area
// ownership table 922.
#include "checks/assets.h"
#include "checks/tables.h"

#include <string>

namespace qv::checks::tables {

namespace {

using namespace assets;

std::vector<Ceiling> buildingCeilings()
{
    const struct {
        long long limit;
        const char* name;
    } rows[] = {
        {3100000, "学校产权建筑面积"}, {1100000, "教学及辅助用房"},   {600000, "教室"},
        {200000, "图书馆"},           {800000, "实验室.实习场所"},   {800000, "体育馆"},
        {80000, "会堂"},              {200000, "行政办公用房"},     {1000000, "生活用房"},
        {700000, "学生宿舍（公寓）"}, {200000, "学生食堂"},         {60000, "教工单身宿舍"},
        {50000, "教工食堂"},          {500000, "生活福利及其他用房"}, {1200000, "教工住宅"},
    };
    const struct {
        int column;
        long long limit;
        const char* name;
    } row01[] = {
        {2, 100000, "危房"},           {3, 700000, "当年新增"}, {4, 60000, "被外单位借用"},
        {5, 900000, "正在施工面积"},   {6, 2000000, "非学校产权建筑面积"},
        {7, 2000000, "独立使用"},       {8, 2000000, "共同使用"},
    };
    std::vector<Ceiling> list;
    int r = 0;
    for (const auto& row : rows)
        list.push_back({twoDigits(++r), 1, row.limit, row.name, "平方米"});
    for (const auto& c : row01)
        list.push_back({"01", c.column, c.limit, c.name, "平方米"});
    return list;
}

CheckSpec build()
{
    CheckSpec s = fixedRowSpec("gjj42", "156", 15, RowNumbers::TextRange);
    s.header.tails[0] = "请对码进行置换";
    s.rows = {negativeCells(8)};
    for (RowRuleV& r : ceilings(buildingCeilings()))
        s.rows.push_back(std::move(r));
    s.rows.push_back(below(1, 2));
    s.rows.push_back(below(1, 3));
    s.rows.push_back(below(1, 4));
    s.rows.push_back(RowRule{{}, col(6), Op::Ne, cols({7, 8}), "列6[{}]<> 列7+8[{}]"});

    s.school.push_back(KindRule{cell(1, 1) + cell(1, 5) + cell(1, 6), "156", "科研机构不应填报此表"});
    s.school.push_back(ColumnRules{1, 8,
                                   {{{1}, Op::Ne, {2, 8, 9, 15}, "行1[{}]<>行2+8+9+15[{}]"},
                                    {{2}, Op::Ne, numbers(3, 7), "行2[{}]<>行3+4+5+6+7[{}]"},
                                    {{9}, Op::Ne, numbers(10, 14), "行9[{}]<>行10+11+12+13+14[{}]"}}});
    s.school.push_back(SlotRule{{}, cell(15, 6) + cell(15, 7) + cell(15, 8), Op::Ne, SlotSum{}, "行15 ==>列6、7、8->应为零"});

    // Students without school-owned buildings; a missing total row says nothing.
    const SchoolPred noBuildings = all(all(zero(cell(1, 1)), zero(cell(1, 7))), campusSchool());
    s.school.push_back(CrossRule{noBuildings, "gjj212", {"001"}, Missing::Skip, "",
                                 {{SlotSum{}, Op::Ne, col(6), "有普通本专科在校生，学校产权建筑面积为零，请核实！"}}});
    s.school.push_back(CrossRule{noBuildings, "gjj213", {"001"}, Missing::Skip, "",
                                 {{SlotSum{}, Op::Ne, col(5), "有成人本专科在校生，学校产权建筑面积为零，请核实！"}}});

    // Private colleges against table 922: rows 01, 02, 08, 09 and 15 against
    // its columns 2 to 6; a missing ownership row counts as zero.
    const int rows[] = {1, 2, 8, 9, 15};
    std::vector<CrossCmp> owned, independent;
    for (int k = 0; k < 5; ++k) {
        const std::string r = std::to_string(rows[k]), c = std::to_string(k + 2);
        owned.push_back({cell(rows[k], 1), Op::Ne, col(k + 2), "行列(" + r + ",1)<>gjj922->行列(100," + c + ")"});
        independent.push_back({cell(rows[k], 7), Op::Ne, col(k + 2),
                               "行列(" + r + ",7)<>gjj922->行列(200," + c + ")+(300," + c + ")"});
    }
    s.school.push_back(CrossRule{privateCollege(), "gjj922", {"100"}, Missing::Zero, "", std::move(owned)});
    s.school.push_back(CrossRule{privateCollege(), "gjj922", {"200", "300"}, Missing::Zero, "", std::move(independent)});
    return s;
}

}  // namespace

const CheckSpec& gjj42()
{
    static const CheckSpec spec = build();
    return spec;
}

}  // namespace qv::checks::tables
