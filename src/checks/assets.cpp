#include "checks/assets.h"

#include "checks/studentchecks.h"

#include <algorithm>
#include <stdexcept>

namespace qv::checks::assets {

const std::vector<Ceiling>& landCeilings()
{
    static const std::vector<Ceiling> list = {
        {"01", 1, 11000000, "学校产权学校占地面积", "平方米"},
        {"01", 2, 6000000, "学校产权绿化用地面积", "平方米"},
        {"01", 3, 650000, "学校产权运动场地面积", "平方米"},
        {"01", 4, 700, "学校产权图书", "万册"},
        {"01", 5, 150, "学校产权图书当年新增", "万册"},
        {"01", 6, 100000, "学校产权数字资源量", "GB"},
        {"01", 7, 100000, "学校产权电子图书", "GB"},
        {"01", 8, 23000, "学校产权计算机数", "台"},
        {"01", 9, 23000, "学校产权教学用计算机", "台"},
        {"01", 10, 9000, "学校产权语音实验室座位数", "个"},
        {"01", 11, 60000, "学校产权多媒体教室座位数", "个"},
        {"01", 12, 5000, "学校产权网上教学课程数", "种"},
        {"03", 1, 5100000, "非学校产权独立使用的学校占地面积", "平方米"},
        {"03", 2, 1000000, "非学校产权独立使用的绿化用地面积", "平方米"},
        {"03", 3, 400100, "非学校产权独立使用的运动场地面积", "平方米"},
        {"03", 4, 16000, "非学校产权独立使用的图书", "万册"},
        {"03", 5, 6000, "非学校产权独立使用的图书当年新增", "万册"},
        {"03", 8, 8000, "非学校产权独立使用的计算机数", "台"},
        {"03", 9, 8000, "非学校产权独立使用的教学用计算机", "台"},
        {"03", 10, 4000, "非学校产权独立使用的语音实验室座位数", "个"},
        {"03", 11, 20000, "非学校产权独立使用的多媒体教室座位数", "个"},
        {"03", 12, 5000, "非学校产权独立使用的网上教学课程数", "种"},
    };
    return list;
}

const std::vector<Ceiling>& fixedAssetCeilings()
{
    static const std::vector<Ceiling> list = {
        {"01", 1, 510000, "学校产权固定资产总值", "万元"},
        {"01", 2, 160000, "学校产权教学、科研仪器设备资产", "万元"},
        {"01", 3, 30000, "学校产权教学、科研仪器设备资产当年新增", "万元"},
        {"03", 1, 200000, "非学校产权独立使用的固定资产总值", "万元"},
        {"03", 2, 90000, "非学校产权独立使用的教学、科研仪器设备资产", "万元"},
        {"03", 3, 5000, "非学校产权独立使用的教学、科研仪器设备资产当年新增", "万元"},
    };
    return list;
}

RowRule below(int a, int b)
{
    return RowRule{{}, col(a), Op::Lt, col(b), "列" + std::to_string(a) + "[{}]< 列" + std::to_string(b) + "[{}]"};
}

std::vector<RowRuleV> ceilings(const std::vector<Ceiling>& list)
{
    std::vector<RowRuleV> out;
    for (const Ceiling& c : list)
        out.push_back(RowRule{keyIs(c.bh), col(c.column), Op::Ge, figure(Decimal(c.limit)),
                              "==>[" + c.label + "]为[{}]" + c.unit + "，请核实...", RowShape::Bare});
    return out;
}

std::vector<Ceiling> moved(const std::vector<Ceiling>& list, const std::string& bh,
                           std::initializer_list<std::pair<int, int>> columns)
{
    std::vector<Ceiling> out;
    for (const auto& [from, to] : columns) {
        const auto it = std::find_if(list.begin(), list.end(),
                                     [&](const Ceiling& c) { return c.bh == bh && c.column == from; });
        if (it == list.end())
            throw std::logic_error("资产表上限缺少编号" + bh + "列" + std::to_string(from));
        Ceiling c = *it;
        c.column = to;
        out.push_back(std::move(c));
    }
    return out;
}

RowRule negativeCells(int n)
{
    return RowRule{anyBelowZero(1, n), ColSum{}, Op::Always, ColSum{}, "==>存在值为负数的非法数值，请核实...",
                   RowShape::Bare};
}

RowFn equipmentShare(int total, int equipment)
{
    return [total, equipment](const Row& r, Context& ctx) {
        if (r.bh() > "01")
            return;
        const Decimal assets = r.x(total);
        const Decimal part = r.x(equipment);
        // Above one half without dividing. With no fixed assets there is no
        // share to name: equipment above 0 is reported as such.
        const Decimal twice = part + part;
        if (assets.isZero()) {
            if (part > Decimal())
                ctx.add(ctx.rule(r, "固定资产总值为0，无法计算仪器设备占固定资产的比例，请核实！"));
        } else if (assets > Decimal() ? twice > assets : twice < assets) {
            const std::string pct = num(Decimal::divide(part * Decimal(100), assets, 0));
            ctx.add(ctx.rule(r, "仪器设备占固定资产的比例[" + pct + "%]大于50%，请核实！"));
        }
        if (part < assets * Decimal::parse("0.2") || part > assets * Decimal::parse("0.5"))
            ctx.add(ctx.rule(r, "仪器设备小于固定资产的20%或大于固定资产的50%，请核实！"));
    };
}

SlotSum landFilled()
{
    SlotSum s;
    for (int c : {1, 4, 6, 8, 9, 10})
        s = s + cell(1, c) + cell(2, c);
    return s + cell(1, 11) + cell(1, 12) + cell(2, 12);
}

ColumnRules notOwned(std::vector<int> columns)
{
    const int first = columns.front(), last = columns.back();
    return ColumnRules{first, last, {{{2}, Op::Ne, {3, 4}, "行2[{}]<>行3+4[{}]", std::move(columns)}}};
}

SlotRule emptyBelow(int c, const std::vector<int>& rows)
{
    SlotSum cells;
    std::string names;
    for (int r : rows) {
        cells = cells + cell(r, c);
        names += (names.empty() ? "" : "、") + std::to_string(r);
    }
    return SlotRule{{}, cells, Op::Ne, SlotSum{}, "列" + std::to_string(c) + " ==>行" + names + "->应为零"};
}

std::vector<SchoolRule> landShares()
{
    const SchoolPred measured = negate(lastIn("bxlx", {"10", "21", "22", "49", "51"}));
    return {
        SlotRule{{}, cell(1, 2) + cell(1, 3), Op::Gt, cell(1, 1), "绿化和运动场地面积[{}]超过占地面积的50%[{}]，请核实！",
                 Decimal::parse("0.5")},
        SlotRule{measured, cell(1, 2) + cell(2, 2), Op::Lt, cell(1, 1) + cell(2, 1),
                 "绿化面积[{}]小于占地面积的 20%[{}]，请核实", Decimal::parse("0.2")},
        SlotRule{measured, cell(1, 3) + cell(2, 3), Op::Lt, slotFigure(500), "运动场地面积[{}] < 500平方米，请核实"},
    };
}

CrossRule onlineCourses(int courses, const std::string& table)
{
    return CrossRule{zero(cell(1, courses)), "gjj214", {"001"}, Missing::Skip, "",
                     {{SlotSum{}, Op::Ne, col(6), "在gjj214中有在校生但" + table + "中无网上教学课程数，请核实！"}}};
}

std::vector<SchoolRule> studentsWithout(SchoolPred when, const std::string& what)
{
    return {
        CrossRule{when, "gjj212", {"001"}, Missing::Line, "在gjj212中编号[001]==>不存在",
                  {{SlotSum{}, Op::Ne, col(6), "有普通本专科在校生，" + what + "，请核实！"}}},
        CrossRule{when, "gjj213", {"001"}, Missing::Line, "在gjj213中编号[001]==>不存在",
                  {{SlotSum{}, Op::Ne, col(5), "有成人本专科在校生，" + what + "，请核实！"}}},
    };
}

SchoolPred privateCollege()
{
    return [](const School& s) {
        if (s.last("xxjbz") != "999")
            return false;
        const std::string type = s.last("bxlx");
        return (s.kindIn("1") && type != "21") || (s.kindIn("5") && type != "49");
    };
}

SchoolPred campusSchool()
{
    return all(kindIn("15"), negate(lastIn("bxlx", {"21", "49"})));
}

}  // namespace qv::checks::assets
