// Check of table 212 (regular undergraduate and junior-college students by
// major): twelve cells; categories 001, 002, 210 to 214 and 220 to 224.
#include "checks/permajor.h"

#include "engine/text.h"

namespace qv::checks::tables {

namespace {

using namespace permajor;

Categories categories()
{
    return Categories({{"001", 1, 0},
                       {"002", 2, 0},
                       {"210", 3, 0},
                       {"211", 4, 0},
                       {"212", 5, 6},
                       {"213", 7, 8},
                       {"214", 9, 10},
                       {"220", 11, 0},
                       {"221", 12, 0},
                       {"222", 13, 14},
                       {"223", 15, 16},
                       {"224", 17, 18}},
                      19);
}

std::vector<FormatRule> format()
{
    // The mapped major code of the major-code mapping.
    const FormatRule mappedShort{
        [field = FieldRef("zydmdz")](const Row& r) {
            const std::string_view dz = r.stored(field);
            return engine::trim(dz).size() < 10 && dz.size() > 3 && !engine::trim(dz.substr(3)).empty();
        },
        [](const Row& r) { return " 专业代码对照代码[" + r.text("zydmdz") + "]位数不够"; }};
    const FormatRule mappedName{[field = FieldRef("zydmnamedz")](const Row& r) { return r.blank(field); },
                                [](const Row& r) {
                                    return " 专业代码对照代码[" + r.text("zydmdz") + "] 专业代码对照名称[" +
                                           r.text("zydmnamedz") + "]为空";
                                }};
    return {
        shortCode(10),
        emptyName("zydmname1", "标准专业名称"),
        emptyName("zydmname2", "自主专业名称"),
        mappedShort,
        mappedName,
        wrongLevel({"222", "223", "224"}, "01", "应填高职高专专业代码"),
        wrongLevel({"212", "213", "214"}, "56", "应填本科专业代码"),
        disciplineCode(),
    };
}

std::vector<RowRuleV> rows()
{
    std::vector<RowRuleV> r = {
        nzMissing(),
        nzOnSummary(" 超界"),
        unknownMajor("gxzydm"),
        RowRule{allOf({categoryIn({"212"}), detailRow(), nzIn("123")}), ColSum{}, Op::Always, ColSum{},
                "高中起点本科的专业年制小于四年制，请核实！"},
        RowRule{allOf({categoryIn({"222"}), detailRow(), nzIn("5")}), ColSum{}, Op::Always, ColSum{},
                "高职的专业年制为五年制，请核实！"},
    };
    const auto add = [&r](std::vector<RowRuleV> more) { r.insert(r.end(), more.begin(), more.end()); };
    add(topYear(7, 4, 12));
    add(beyondCourse(7, 11, 4));
    const RowTest freshLeavers = allOf({categoryIn({"212", "222"}), keyLength(10), zeroAt(4), nonzeroAt(3)});
    const RowTest noIntake = zeroAt(3);
    add({
        RowRule{freshLeavers, col(3), Op::Ne, col(5), "应届生(应届高中毕业生)为零，请核实！"},
        RowRule{allOf({categoryIn({"213", "214", "223", "224"}), detailRow()}), col(3), Op::NonzeroZero, col(4),
                "应届生为零，请核实"},
        RowRule{categoryIn({"220", "221", "222", "223", "224"}), col(2), Op::Ne, ColSum{},
                "专科的授予学位数项应为零,数据库中为[{}]"},
        RowRule{categoryIn({"210", "211", "212", "213", "214"}), col(1), Op::NonzeroZero, col(2),
                "列1毕业生有数据[{}]而列2授予学位为零[{}]请核实！"},
        RowRule{{}, col(3), Op::Lt, col(4), "列3[{}]<列4[{}]"},
        RowRule{{}, col(3), Op::Lt, col(5), "列3[{}]<列5[{}]"},
        RowRule{{}, col(3), Op::NonzeroZero, col(7), "列3[{}]与列7[{}]不匹配"},
        RowRule{noIntake, col(3), Op::Ne, col(7), "列3[{}]与列7[{}]不匹配，请核实"},
        RowRule{{}, col(3), Op::Gt, col(7), "列3[{}]>列7[{}],请核实."},
        yearsSum(6, 7, 11),
        // Years of study: the first case that applies.
        yearsSum(6, 7, 11, summaryRow()),
    });
    add(course(6, 7, 12, "234"));
    add({yearsSum(6, 7, 11, allOf({detailRow(), nzFrom('5')}))});
    return r;
}

std::vector<SchoolRule> schoolRules(Categories& c)
{
    std::vector<ColumnRule> columns = {
        lessThan(c, "001", "002"),
        noWomen(c, "001", "002"),
        sumOf(c, "001", {"210", "220"}),
        sumOf(c, "002", {"211", "221"}),
    };
    for (const ColumnRule& r : group(c, "210", "211", {"212", "213", "214"}))
        columns.push_back(r);
    for (const ColumnRule& r : group(c, "220", "221", {"222", "223", "224"}, 0, "行220[{}]<>行222(计)+行223(计)+行224(计)[{}]"))
        columns.push_back(r);

    std::vector<SchoolRule> s = {
        KindRule{cell(1, 1), "15", "科研机构、民办的其他高等教育机构不应填报此表"},
        ColumnRules{1, 12, columns},
        womenAmong(cell(1, 12), cell(2, 12), 10, "预计毕业生中未填女生[{}]"),
        womenAmong(cell(3, 12), cell(4, 12), 10, "预计毕业生中无本科女生总数[{}]"),
        womenAmong(cell(11, 12), cell(12, 12), 10, "预计毕业生中无专科女生[{}]"),
    };

    const SchoolPred any = nonzero(cell(1, 1) + cell(1, 3) + cell(1, 6) + cell(1, 12));
    const auto ages = [&](std::vector<std::string> rows, SlotSum mine, const char* text) {
        s.push_back(CrossRule{any, "gjj221", std::move(rows), Missing::Zero, "", {{std::move(mine), Op::Ne, col(1), text}}});
    };
    ages({"09"}, cell(3, 6), "行列(210,6)<>GJJ221->行列(9,1)");
    ages({"11"}, cell(11, 6), "行列(220,6)<>GJJ221->行列(11,1)");
    ages({"09", "11"}, cell(1, 6), "行列(001,6)<>GJJ221->行列(9,1)+(11,1)");
    ages({"10", "12"}, cell(2, 6), "行列(002,6)<>GJJ221->行列(10,1)+(12,1)");
    s.push_back(CrossRule{all(any, nonzero(cell(1, 6))), "gjj222", {"01"}, Missing::Line,
                          "在gjj212表中有普通本专科数据但在gjj222表中无普通本专科数据，请补全gjj222表！",
                          {{cell(1, 6), Op::Ne, col(5), "行列(1,6)<>gjj222->行列(01,5)"}}});
    s.push_back(CrossRule{all(any, nonzero(cell(1, 3))), "gjj222", {"01"}, Missing::Line,
                          "在gjj212表中有普通本专科招生数但在gjj222表中无普通本专科招生数，请补全gjj222表！",
                          {{cell(1, 3), Op::Ne, col(8), "行列(001,3)<>gjj222->行列(01,8)"}}});
    s.push_back(CrossRule{any, "gjj231", {"04", "05"}, Missing::Zero, "",
                          {{cell(1, 1), Op::Ne, col(8), "行列(001,1)<>GJJ231->行列(4,8)+(5,8)"},
                           {cell(1, 3), Op::Ne, col(3), "行列(001,3)<>GJJ231->行列(4,3)+(5,3)"},
                           {cell(1, 6), Op::Ne, col(16), "行列(001,6)<>GJJ231->行列(4,16)+(5,16)"}}});

    s.push_back(CrossRule{nonzero(cell(3, 6)), "gjj24", {"05"}, Missing::Line,
                          "在gjj212表中有普通本科数据但在gjj24表中无普通本科数据，请核实！",
                          {{SlotSum{}, Op::Eq, cols({1, 2}), "在gjj212表中有普通本科数据但在gjj24表中无普通本科党团员,请核实!"}}});
    s.push_back(CrossRule{nonzero(cell(11, 6)), "gjj24", {"06"}, Missing::Line,
                          "在gjj212表中有普通专科数据但在gjj24表中无普通专科数据，请核实！",
                          {{SlotSum{}, Op::Eq, cols({1, 2}), "在gjj212表中有普通专科数据但在gjj24表中无普通专科党团员,请核实!"}}});

    for (SchoolRule& r : property(cell(1, 6), "在gjj212表中有普通本专科在校生，但在", "学校产权情况"))
        s.push_back(std::move(r));

    s.push_back(CrossRule{nonzero(cell(3, 6)), "gjj91", {""}, Missing::Zero, "",
                          {{SlotSum{}, Op::Eq, col(5), "在gjj212表中有普通本科学生，但在gjj91表中无本科专业数，请核实！"}}});
    s.push_back(CrossRule{nonzero(cell(11, 6)), "gjj91", {""}, Missing::Zero, "",
                          {{SlotSum{}, Op::Eq, col(6), "在gjj212表中有普通专科学生，但在gjj91表中无专科专业数，请核实！"}}});
    s.push_back(CrossRule{nonzero(cell(1, 6)), "gjj91", {""}, Missing::Line,
                          "在gjj212表中有普通专科学生，但在gjj91表中无此学校数据，请核实！",
                          {{cell(1, 3), Op::Lt, col(23), "行列(001,3)<gjj91->行列(01,23)！"},
                           {cell(1, 6), Op::Lt, col(22), "行列(001,6)<gjj91->行列(01,22)！"}}});
    return s;
}

CheckSpec build()
{
    Categories cats = categories();
    CheckSpec s = spec("gjj212", "15", {{"gxzydm", "zydm"}}, cats, "非正规招生形式");
    s.header.tails[1] = "请置换";
    s.format = format();
    s.rows = rows();
    s.school = schoolRules(cats);
    return s;
}

}  // namespace

const CheckSpec& gjj212()
{
    static const CheckSpec spec = build();
    return spec;
}

}  // namespace qv::checks::tables
