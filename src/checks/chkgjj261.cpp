// Check of table 261 (diploma-exam, television-university and self-study
// students by discipline): rows 01-13, nine cells, three per category of
// students; only the self-study columns may hold figures.
#include "checks/studentchecks.h"
#include "checks/tables.h"

#include "engine/text.h"

#include <string>

namespace qv::checks::tables {

namespace {

CheckSpec build()
{
    CheckSpec s = fixedRowSpec("gjj261", "156", 13, RowNumbers::TextRange);
    s.header.tails[0] = "请对码进行置换";
    // The qualifications to train diploma-exam and television-university students.
    const RowFn diploma = [](const Row& r, Context& ctx) {
        if (!(r.x(4) + r.x(7)).isZero() && !engine::eqBegins(engine::trim(r.text("xxjbz")), "999"))
            ctx.add(ctx.school(r.code(), "无学历文凭考试培养资格，请核实"));
    };
    const RowFn television = [](const Row& r, Context& ctx) {
        if (!(r.x(2) + r.x(8)).isZero() && !televisionUniversity(r))
            ctx.add(ctx.school(r.code(), "非广播电视大学无培养此类学生资格，请核实"));
    };
    s.rows.emplace_back(diploma);
    s.rows.emplace_back(television);
    const struct {
        int column;
        const char* students;
    } closed[] = {{1, "学历文凭考试"}, {4, "学历文凭考试"}, {7, "学历文凭考试"},
                  {2, "电大注册视听生"}, {5, "电大注册视听生"}, {8, "电大注册视听生"}};
    for (const auto& c : closed) {
        const std::string n = std::to_string(c.column);
        s.rows.push_back(RowRule{{}, col(c.column), Op::Ne, ColSum{}, "列" + n + "[{}]应为零，" + c.students + "不应填报数据！"});
    }
    s.rows.push_back(RowRule{{}, col(4), Op::Gt, col(7), "列4[{}]>列7[{}]"});
    s.rows.push_back(RowRule{{}, col(5), Op::Gt, col(8), "列5[{}]>列8[{}]"});
    s.rows.push_back(RowRule{{}, col(6), Op::Gt, col(9), "列6[{}]>列9[{}]"});

    s.school.push_back(KindRule{rowOf(1, 7, 9), "156", "科研机构不应填报此表"});
    s.school.push_back(ColumnRules{1, 9,
                                   {{{1}, Op::Lt, {2}, "行1[{}]<行2[{}]"},
                                    {{1}, Op::Ne, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, "行1[{}]<>行3+4+...+13[{}]"}}});
    s.school.push_back(SlotRule{{}, slotRange(5, 1, 13), Op::Ne, SlotSum{}, "列5 ->应为零"});

    // The students in school against the age table (rows 01-06) and the source table (row 01).
    const struct {
        int row, column;
        const char* bh;
        const char* students;
    } ages[] = {
        {1, 7, "01", "学历文凭考试学生"}, {2, 7, "02", "学历文凭考试女学生"}, {1, 8, "03", "电大注册视听生"},
        {2, 8, "04", "电大注册视听生女生"}, {1, 9, "05", "自考助学班学生"},   {2, 9, "06", "自考助学班女学生"},
    };
    for (const auto& a : ages)
        s.school.push_back(CrossRule{nonzero(cell(a.row, a.column)), "gjj262", {a.bh}, Missing::Line,
                                     std::string("在gjj261表中有") + a.students + "数据但在gjj262表中无此类生数据，请补全gjj262表！",
                                     {{cell(a.row, a.column), Op::Ne, col(1),
                                       "行列" + at(a.row, a.column) + "<>gjj262->行列(" + a.bh + ",1)"}}});
    for (const auto& a : ages) {
        if (a.row != 1)
            continue;
        const int theirs = a.column - 6;
        s.school.push_back(CrossRule{nonzero(cell(1, a.column)), "gjj263", {"01"}, Missing::Line,
                                     std::string("在gjj261表中有") + a.students + "数据但在gjj263表中无此类生数据，请补全gjj263表！",
                                     {{cell(1, a.column), Op::Ne, col(theirs),
                                       "行列" + at(1, a.column) + "<>gjj263->行列(01," + std::to_string(theirs) + ")"}}});
    }

    // Diploma-exam and self-study students at an other private institution need its supplement row.
    s.school.push_back(CrossRule{all(nonzero(cell(1, 7) + cell(1, 9)), kindIn("6")), "gjj91", {""}, Missing::Line,
                           "在GJJ91中==>不存在"});
    return s;
}

}  // namespace

const CheckSpec& gjj261()
{
    static const CheckSpec spec = build();
    return spec;
}

}  // namespace qv::checks::tables
