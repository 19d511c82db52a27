// Check of table 214 (online undergraduate and junior-college students by
// major): six cells, no years of study; categories 001, 002, the
// undergraduate group 450 to 453 and the junior-college group 460 to 462.
#include "checks/permajor.h"
#include "checks/studentchecks.h"

#include "engine/text.h"

namespace qv::checks::tables {

namespace {

using namespace permajor;

Categories categories()
{
    return Categories({{"001", 1, 0},
                       {"002", 2, 0},
                       {"450", 15, 0},
                       {"451", 16, 0},
                       {"452", 17, 18},
                       {"453", 19, 20},
                       {"460", 21, 0},
                       {"461", 22, 0},
                       {"462", 23, 24}},
                      25);
}

// At the national level, the rows of a provincial or municipal TV university
// (an adult institution of type 46 with a local or private sponsor).
void tvUniversity(const Row& r, Context& c)
{
    if (c.level() != "1" || !televisionUniversity(r) || !(engine::trim(r.text("xxjbz")) > "810"))
        return;
    c.add(c.school(r.code(), "省市电大不应有数，应由中央电大统一填报"));
}

std::vector<SchoolRule> schoolRules(Categories& c)
{
    std::vector<ColumnRule> columns = {
        lessThan(c, "001", "002"),
        noWomen(c, "001", "002"),
        sumOf(c, "001", {"450", "460"}),
        sumOf(c, "002", {"451", "461"}, "行002[{}]<>行451(计)+461(计)"),
    };
    for (const ColumnRule& r : group(c, "450", "451", {"452", "453"}))
        columns.push_back(r);
    for (const ColumnRule& r : group(c, "460", "461", {"462"}))
        columns.push_back(r);

    const SchoolPred any = nonzero(cell(1, 1) + cell(1, 3) + cell(1, 6));
    CrossRule pilot{any, "ycjy", {""}, Missing::Line, "非远程教育试点校,不应有数据"};
    pilot.folder = "local";
    return {
        KindRule{cell(1, 1), "15", "科研机构、民办的其他高等教育机构不应填报此表"},
        ColumnRules{1, 6, columns},
        pilot,
        CrossRule{any, "gjj221", {"17", "19"}, Missing::Zero, "",
                  {{cell(1, 6), Op::Ne, col(1), "行列(001,6)<>GJJ221->行列(17,1)+(19,1)"}}},
        CrossRule{any, "gjj221", {"18", "20"}, Missing::Zero, "",
                  {{cell(2, 6), Op::Ne, col(1), "行列(002,6)<>GJJ221->行列(18,1)+(20,1)"}}},
        CrossRule{all(any, nonzero(cell(1, 6))), "gjj222", {"01"}, Missing::Line,
                  "在gjj214表中有网络本专科数据但在gjj222表中无网络本专科数据，请补全gjj222表！",
                  {{cell(1, 6), Op::Ne, col(7), "行列(1,6)<>gjj222->行列(01,7)"}}},
        CrossRule{any, "gjj231", {"08", "09"}, Missing::Zero, "",
                  {{cell(1, 1), Op::Ne, col(8), "行列(001,1)<>GJJ231->行列(8,8)+(9,8)"},
                   {cell(1, 3), Op::Ne, col(3), "行列(001,3)<>GJJ231->行列(8,3)+(9,3)"},
                   {cell(1, 6), Op::Ne, col(16), "行列(001,6)<>GJJ231->行列(8,16)+(9,16)"}}},
    };
}

CheckSpec build()
{
    Categories cats = categories();
    CheckSpec s = spec("gjj214", "15", {{"gxzydm", "zydm"}, {"ycjy", "xxdm"}}, cats, "非正规招生形式");
    s.format = {
        shortCode(10),
        emptyName("zydmname1", "标准专业名称"),
        emptyName("zydmname2", "自主专业名称"),
        wrongLevel({"452", "453"}, "56", "应填本科专业代码"),
        wrongLevel({"432", "462"}, "01", "应填高职高专专业代码"),
        disciplineCode(),
    };
    s.rows = {
        RowFn(tvUniversity),
        unknownMajor("gxzydm"),
        RowRule{categoryIn({"460", "462"}), col(2), Op::Ne, ColSum{}, "专科的授予学位数项应为零,数据库中为[{}]"},
        RowRule{{}, col(3), Op::Lt, col(4), "列3[{}]<列4[{}]"},
        RowRule{{}, col(4), Op::Ne, ColSum{}, "列4[{}]应为零，应届生应填零！"},
        RowRule{{}, col(3), Op::Lt, col(5), "列3[{}]<列5[{}]"},
        RowRule{{}, col(3), Op::Gt, col(6), "列3[{}]>列6[{}]"},
    };
    s.school = schoolRules(cats);
    return s;
}

}  // namespace

const CheckSpec& gjj214()
{
    static const CheckSpec spec = build();
    return spec;
}

}  // namespace qv::checks::tables
