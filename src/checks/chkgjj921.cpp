// Checks of the ownership tables of private colleges, 921 (campus land) and
// 922 (floor area): free rows under three-character codes whose first
// character is the ownership group; the subtotal rows x00 against the rows
// they sum.
#include "checks/tables.h"

#include <array>
#include <string>

namespace qv::checks::tables {

bool notPrivateSchool(const Row& r)
{
    return r.kind() == '6' || r.kind() == '8' || ((r.kind() == '1' || r.kind() == '5') && r.trimmed("xxjbz") != "999");
}

namespace {

// Slots of a row: subtotal rows (characters 2-3 "00") of group d in slot d,
// detail rows in slot 10 + d; every row of the school, in range or not.
int groupSlot(const Row& r)
{
    const std::string bh = r.bh();
    if (bh.empty() || bh[0] < '1' || bh[0] > '9')
        return 0;
    const int group = bh[0] - '0';
    return bh.size() >= 3 && bh.compare(1, 2, "00") == 0 ? group : 10 + group;
}

struct Ownership {
    const char* table;
    const char* form;  // "921"
    int lastArea;      // area columns x2..x<lastArea>
    std::array<const char*, 7> groups;  // what each group's line names
};

const Ownership kLand{"gjj921", "921", 2,
                      {"学校产权占地面积", "未取得国有土地使用证的占地面积", "非学校产权独立使用占地面积",
                       "独立学院中高校的土地面积", "独立学院中出资方的土地面积", "民办高校出资方提供的土地面积",
                       "借、租用其他单位的土地面积"}};
const Ownership kFloor{"gjj922", "922", 6,
                       {"学校产权建筑面积", "未取得房屋所有权证的建筑面积", "非学校产权独立使用建筑面积",
                        "独立学院中高校的产权建筑面积", "独立学院中出资方的产权建筑面积",
                        "民办高校出资方提供的产权建筑面积", "借、租用其他单位的建筑面积"}};

CheckSpec build(const Ownership& o)
{
    CheckSpec s;
    s.table = o.table;
    s.kinds = "15";
    s.header.tails[0] = "请对码进行置换";
    const std::string form = o.form;
    const RowTest notPrivate = ownTest(notPrivateSchool);
    s.rows = {
        RowRule{notPrivate, ColSum{}, Op::Always, ColSum{}, "不是民办高校、独立学院，不应填报" + form + "表！",
                RowShape::Bracket},
        RowRule{rowKindIn("6"), ColSum{}, Op::Always, ColSum{}, "民办的其他高等教育机构，不应填报" + form + "表！",
                RowShape::Bracket},
    };
    if (o.lastArea > 2)
        s.rows.push_back(RowRule{{}, col(2), Op::Ne, colRange(3, o.lastArea), "列2[{}]<>列3+4+5+6[{}]"});
    s.accepted = codeRanges({{"100", "300"}, {"400", "799"}});
    s.slotOf = groupSlot;
    s.outOfRange = " 超界";
    s.remember = [](const Row&) { return false; };

    // Each group's subtotal against its detail rows; group 3 against the
    // subtotals of groups 4 to 7. One line per group, whichever area differs.
    const int lastArea = o.lastArea;
    const std::array<const char*, 7> names = o.groups;
    s.school.push_back(SchoolFn([lastArea, names](School& school, Context& ctx) {
        const Slots& f = school.figures;
        for (int g = 1; g <= 7; ++g) {
            bool differ = false;
            for (int c = 2; c <= lastArea; ++c) {
                Decimal parts = f.at(10 + g, c);
                if (g == 3) {
                    parts = Decimal();
                    for (int sub = 4; sub <= 7; ++sub)
                        parts += f.at(sub, c);
                }
                differ = differ || f.at(g, c) != parts;
            }
            if (differ)
                ctx.add(ctx.bracket(school.code, std::string(names[static_cast<std::size_t>(g - 1)]) + "小计不等于分项！"));
        }
    }));
    return s;
}

}  // namespace

const CheckSpec& gjj921()
{
    static const CheckSpec spec = build(kLand);
    return spec;
}

const CheckSpec& gjj922()
{
    static const CheckSpec spec = build(kFloor);
    return spec;
}

}  // namespace qv::checks::tables
