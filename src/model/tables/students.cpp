#include "model/layout_groups.h"

#include <string>
#include <utility>

namespace qv::model::tables {

namespace {

using engine::C;
using engine::N;

// Cells count persons; ten digits hold the national totals that the summary
// and transcription tables copy from these structures.
constexpr int kCountWidth = 10;
// Row names: the widest catalogue texts, as bhgjj's bhname.
constexpr int kNameWidth = 60;

struct Cell {
    int row, col, rowSpan, colSpan;
    const char* text;
};

// The particulars of one student base table.
struct Particulars {
    const char* name;
    const char* form;
    const char* title;
    RowKey key;
    int rowCount;     // fixed rows, or the summary rows of a per-major table
    int zydmWidth;    // per-major: width of the row code
    bool hasNz;       // per-major: the years-of-study field
    std::vector<std::pair<const char*, const char*>> rowColumns;  // field, header
    int cells;
    std::vector<Cell> caption;
    int captionRows;
    engine::Structure trailing;  // fields after the cells
    std::vector<std::pair<const char*, const char*>> sheetColumns = {};  // field, heading in the workbook
};

TableLayout build(const Particulars& p)
{
    TableLayout l;
    l.name = p.name;
    l.kind = TableKind::Base;
    l.form = p.form;
    l.title = p.title;
    l.folder = "data";
    l.fields = schoolHeader();
    l.key = p.key;
    if (p.key == RowKey::Bh) {
        l.fields.push_back(C("bhname", kNameWidth));
        l.fields.push_back(C("bh", 2));
        l.keyField = "bh";
        l.catalogue = "bhgjj";
        l.sheetField = 11;
    } else {
        l.fields.push_back(C("zydmname1", kNameWidth));
        l.fields.push_back(C("zydmname2", kNameWidth));
        l.fields.push_back(C("zydm", p.zydmWidth));
        if (p.hasNz)
            l.fields.push_back(C("nz", 1));
        l.keyField = "zydm";
        l.catalogue = "bhzydm2";
        l.sheetField = 12;
    }
    l.tabcode = p.name;
    l.rowCount = p.rowCount;
    for (int i = 1; i <= p.cells; ++i) {
        const std::string f = "x" + std::to_string(i);
        l.fields.push_back(N(f, kCountWidth));
        l.values.push_back({f, std::to_string(i)});
    }
    for (const auto& f : p.trailing)
        l.fields.push_back(f);
    for (const auto& [field, header] : p.rowColumns)
        l.rowColumns.push_back({field, header});
    for (const auto& [field, heading] : p.sheetColumns)
        l.sheetColumns.push_back({field, heading});
    for (const Cell& c : p.caption)
        l.caption.push_back({c.row, c.col, c.rowSpan, c.colSpan, c.text});
    l.captionRows = p.captionRows;
    return l;
}

TableLayout catalogue(std::string name, std::string title, int zydmWidth)
{
    TableLayout l;
    l.name = std::move(name);
    l.title = std::move(title);
    l.kind = TableKind::Catalogue;
    l.folder = "local";
    l.fields = {C("tabcode", 7), C("zydm", zydmWidth), C("zydmname", kNameWidth)};
    return l;
}

const std::vector<std::pair<const char*, const char*>> kFixedRowColumns = {{"bhname", "甲"}, {"bh", "乙"}};

// Caption of a value column standing alone over all caption lines.
std::vector<Cell> singles(int firstCol, int rows, std::initializer_list<const char*> texts)
{
    std::vector<Cell> out;
    int col = firstCol;
    for (const char* t : texts)
        out.push_back({0, col++, rows, 1, t});
    return out;
}

std::vector<Cell> join(std::initializer_list<std::vector<Cell>> parts)
{
    std::vector<Cell> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<Particulars> particulars()
{
    const std::vector<Cell> collegeNames = singles(0, 3, {"专业名称\n（标准）", "专业名称\n（自主专业）", "专业代码"});
    return {
        {"gjj211", "高基211", "研究生分专业(领域)学生数", RowKey::Zydm, 27, 9, true,
         {{"zydmname1", "甲1"}, {"zydmname2", "甲2"}, {"zydm", "乙"}, {"nz", "丙"}}, 9,
         join({singles(0, 3, {"专 业 名 称\n（标准）", "专 业 名 称\n（自主专业）", "专业代码", "年\n制", "毕业生数",
                              "授予学位数"}),
               {{0, 6, 1, 2, "招 生 数"}, {1, 6, 2, 1, "计"}, {1, 7, 2, 1, "其中：\n应届生"},
                {0, 8, 1, 4, "在 校 学 生 数"}, {1, 8, 2, 1, "计"}, {1, 9, 2, 1, "一年级"}, {1, 10, 2, 1, "二年级"},
                {1, 11, 2, 1, "三年级\n及以上"}, {0, 12, 3, 1, "预计毕\n业生数"}}}),
         3, {}},

        {"gjj212", "高基212", "普通本科、专科分专业学生数", RowKey::Zydm, 12, 10, true,
         {{"zydmname1", "甲1"}, {"zydmname2", "甲2"}, {"zydm", "乙"}, {"nz", "丙"}}, 12,
         join({collegeNames, singles(3, 3, {"年制", "毕业生数", "授予学位数"}),
               {{0, 6, 1, 3, "招 生 数"}, {1, 6, 2, 1, "计"}, {1, 7, 1, 2, "其中："}, {2, 7, 1, 1, "应届生"},
                {2, 8, 1, 1, "春季招生"}, {0, 9, 1, 6, "在 校 学 生 数"}, {1, 9, 2, 1, "计"}, {1, 10, 2, 1, "一年级"},
                {1, 11, 2, 1, "二年级"}, {1, 12, 2, 1, "三年级"}, {1, 13, 2, 1, "四年级"},
                {1, 14, 2, 1, "五年级及以上"}, {0, 15, 3, 1, "预计毕业生数"}}}),
         3,
         // The mapped major code and name of the major-code mapping.
         {C("zydmdz", 10), C("zydmnamedz", kNameWidth)},
         {{"zydmdz", "专业代码对照代码"}, {"zydmnamedz", "专业代码对照名称"}}},

        {"gjj213", "高基213", "成人本科、专科分专业学生数", RowKey::Zydm, 29, 10, true,
         {{"zydmname1", "甲1"}, {"zydmname2", "甲2"}, {"zydm", "乙"}, {"nz", "丙"}}, 12,
         join({collegeNames, singles(3, 3, {"年制", "毕业生数", "授予\n学位数"}),
               {{0, 6, 1, 2, "招 生 数"}, {1, 6, 2, 1, "计"}, {1, 7, 2, 1, "其中：\n应届生"},
                {0, 8, 1, 7, "在 校 学 生 数"}, {1, 8, 2, 1, "计"}, {1, 9, 2, 1, "一年级"}, {1, 10, 2, 1, "二年级"},
                {1, 11, 2, 1, "三年级"}, {1, 12, 2, 1, "四年级"}, {1, 13, 2, 1, "五年级"},
                {1, 14, 2, 1, "六年级\n及以上"}, {0, 15, 3, 1, "预计毕\n业生数"}}}),
         3, {}},

        {"gjj214", "高基214", "网络本科、专科分专业学生数", RowKey::Zydm, 9, 10, false,
         {{"zydmname1", "甲1"}, {"zydmname2", "甲2"}, {"zydm", "乙"}}, 6,
         join({collegeNames, singles(3, 3, {"毕业生数", "授予学位数"}),
               {{0, 5, 1, 3, "招 生 数"}, {1, 5, 2, 1, "计"}, {1, 6, 1, 2, "其中："}, {2, 6, 1, 1, "应届生"},
                {2, 7, 1, 1, "春季招生"}, {0, 8, 3, 1, "在校学生数"}}}),
         3, {}},

        {"gjj221", "高基221", "在校学生年龄分组", RowKey::Bh, 20, 0, false, kFixedRowColumns, 16,
         join({{{0, 0, 2, 2, "编\n号"}},
               singles(2, 2, {"计", "17岁及\n以下", "18岁", "19岁", "20岁", "21岁", "22岁", "23岁", "24岁", "25岁", "26岁",
                              "27岁", "28岁", "29岁", "30岁", "30岁\n以上"})}),
         2, {}},

        // "编" / "号" head the row-number column alone.
        {"gjj222", "高基222", "招生、在校学生来源情况", RowKey::Bh, 33, 0, false, kFixedRowColumns, 8,
         {{0, 1, 3, 1, "编\n号"}, {0, 2, 1, 7, "在  校  学  生  数"}, {1, 2, 2, 1, "计"}, {1, 3, 2, 1, "博士生"},
          {1, 4, 2, 1, "硕士生"}, {1, 5, 2, 1, "研究生班学生"}, {1, 6, 2, 1, "普通本科、\n专科生"},
          {1, 7, 2, 1, "成人本科、\n专科生"}, {1, 8, 2, 1, "网络本科、\n专科生"}, {0, 9, 3, 1, "普通本科、\n专科招生数"}},
         3, {}},

        {"gjj231", "高基231", "学生变动情况", RowKey::Bh, 9, 0, false, kFixedRowColumns, 16,
         {{0, 0, 3, 2, "编\n号"}, {0, 2, 3, 1, "上学年初\n报表在校\n学生数"}, {0, 3, 1, 5, "增 加 学 生 数"},
          {1, 3, 2, 1, "计"}, {1, 4, 2, 1, "招生"}, {1, 5, 2, 1, "复学"}, {1, 6, 2, 1, "转入"}, {1, 7, 2, 1, "其他"},
          {0, 8, 1, 9, "减 少 学 生 数"}, {1, 8, 2, 1, "计"}, {1, 9, 2, 1, "毕业"}, {1, 10, 2, 1, "结业"},
          {1, 11, 2, 1, "休学"}, {1, 12, 2, 1, "退学"}, {1, 13, 2, 1, "开除"}, {1, 14, 2, 1, "死亡"},
          {1, 15, 2, 1, "转出"}, {1, 16, 2, 1, "其他"}, {0, 17, 3, 1, "本学年初\n报表在校\n学生数"}},
         3, {}},

        {"gjj232", "高基232", "学生休退学的主要原因", RowKey::Bh, 9, 0, false, kFixedRowColumns, 7,
         join({{{0, 1, 2, 1, "编\n号"}},
               singles(2, 2, {"计", "患病", "停学实践\n（求职）", "贫困", "学习成绩不好", "出国", "其他"})}),
         2, {}},

        {"gjj24", "高基24", "在校学生中其他情况", RowKey::Bh, 10, 0, false, kFixedRowColumns, 7,
         join({{{0, 1, 1, 1, "编号"}},
               singles(2, 1, {"共产党员", "共青团员", "民主党派", "华侨", "港澳台", "少数民族", "残疾人"})}),
         1, {}},

        {"gjj25", "高基25", "在职人员攻读博士、硕士学位分专业（领域）学生数", RowKey::Zydm, 14, 9, true,
         {{"zydmname1", "甲"}, {"zydmname2", "丙"}, {"zydm", "乙"}, {"nz", "丁"}}, 6,
         join({singles(0, 3, {"专 业 名 称\n（标准）", "专 业 名 称\n（自主）", "专业代码", "年\n制", "授予学位数",
                              "招 生 数"}),
               {{0, 6, 1, 4, "在 校 学 生 数"}, {1, 6, 2, 1, "计"}, {1, 7, 2, 1, "一年级"}, {1, 8, 2, 1, "二年级"},
                {1, 9, 2, 1, "三年级\n及以上"}}}),
         3, {}},

        {"gjj27", "高基27", "其他学生情况", RowKey::Bh, 12, 0, false, kFixedRowColumns, 4,
         {{0, 0, 2, 2, "编号"}, {0, 2, 1, 2, "结业生数"}, {0, 4, 1, 2, "注册学生数"}, {1, 2, 1, 1, "计"},
          {1, 3, 1, 1, "其中：女"}, {1, 4, 1, 1, "计"}, {1, 5, 1, 1, "其中：女"}},
         2, {}},

        {"gjj28", "高基28", "外国留学生情况", RowKey::Bh, 18, 0, false, kFixedRowColumns, 10,
         {{0, 0, 3, 2, "编\n号"}, {0, 2, 3, 1, "毕(结)业\n生数"}, {0, 3, 3, 1, "授予\n学位数"}, {0, 4, 1, 2, "招生数"},
          {1, 4, 2, 1, "计"}, {1, 5, 2, 1, "其中：\n春季招生"}, {0, 6, 1, 6, "在 校 学 生 数"}, {1, 6, 2, 1, "计"},
          {1, 7, 2, 1, "第一年"}, {1, 8, 2, 1, "第二年"}, {1, 9, 2, 1, "第三年"}, {1, 10, 2, 1, "第四年"},
          {1, 11, 2, 1, "第五年\n及以上"}},
         3, {}},
    };
}

}  // namespace

void addStudentLayouts(std::vector<TableLayout>& out)
{
    // Per-major catalogues: bhzydm names the summary codes for the code
    // lookup of the college tables, bhzydm1 the rows of the blank forms,
    // bhzydm2 the summary rows in the order the generators write them,
    // bhzydm3 the discipline rows of the per-discipline prints.
    out.push_back(catalogue("bhzydm", "分专业表小计代码", 3));
    out.push_back(catalogue("bhzydm1", "分专业表空表行目录", 3));
    out.push_back(catalogue("bhzydm2", "分专业表小计行目录", 3));
    out.push_back(catalogue("bhzydm3", "分专业表分科行目录", 4));

    for (const Particulars& p : particulars())
        out.push_back(build(p));
}

}  // namespace qv::model::tables
