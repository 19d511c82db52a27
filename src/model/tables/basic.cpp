// The basic-situation tables gxjbqk, crjbqk, mbjbqk and yjjbqk: one row per
// institution of a kind and the subtotal rows of the grouping, rebuilt by
// their builders and printed by the layouts of the same names.
#include "model/layout_groups.h"

#include <string>

namespace qv::model::tables {

namespace {

using engine::C;
using engine::N;

struct Particulars {
    const char* name;
    const char* title;
    const char* codeLabel;    // caption of the code column
    const char* nameLabel;    // caption of the name column
    engine::Structure cells;  // x1 .. and the school counters
    std::vector<CaptionCell> caption;  // of the value columns, x1 at column 2
};

// Grid column of value column x<i>: 0 is the code, 1 the name.
constexpr int col(int i) { return i + 1; }

constexpr int kCount = 10;  // people; national sums fit
engine::Field count(int i) { return N("x" + std::to_string(i), kCount); }

// Graduates, entrants and students of a group of students from x<first>.
std::vector<CaptionCell> students(int first, const char* group)
{
    return {{0, col(first), 1, 3, group},
            {1, col(first), 2, 1, "毕业生数"},
            {1, col(first + 1), 2, 1, "招生数"},
            {1, col(first + 2), 2, 1, "在校学生数"}};
}

// The sixteen figures of the institutions with undergraduate and college
// students: x1 to x3 of their own kind of students, then staff, teachers by
// title, land, books, fixed assets and buildings; the two school counters.
Particulars institutions(const char* name, const char* title, const char* studentsLabel, const char* schoolsLabel)
{
    Particulars p{name, title, "学校\n代码", "学校名称", {}, students(1, studentsLabel)};
    for (int i = 1; i <= 11; ++i)
        p.cells.push_back(count(i));
    p.cells.push_back(N("x12", 14, 2));  // square metres
    p.cells.push_back(N("x13", 12, 2));  // 10,000 volumes
    p.cells.push_back(N("x14", 14, 2));  // 10,000 yuan
    p.cells.push_back(N("x15", 14, 2));
    p.cells.push_back(N("x16", 14, 2));  // square metres
    p.cells.push_back(N("xs", 6));
    p.cells.push_back(N("zy", 6));
    const std::vector<CaptionCell> rest = {
        {0, col(4), 1, 3, "教职工数"},
        {1, col(4), 2, 1, "计"},
        {1, col(5), 2, 1, "校本部\n教职工"},
        {1, col(6), 2, 1, "专任\n教师"},
        {0, col(7), 1, 5, "专任教师职称"},
        {1, col(7), 2, 1, "正高级"},
        {1, col(8), 2, 1, "副高级"},
        {1, col(9), 2, 1, "中级"},
        {1, col(10), 2, 1, "初级"},
        {1, col(11), 2, 1, "无职称"},
        {0, col(12), 3, 1, "占地面积\n（平方米）"},
        {0, col(13), 3, 1, "图书\n（万册）"},
        {0, col(14), 1, 2, "固定资产总值（万元）"},
        {1, col(14), 2, 1, "计"},
        {1, col(15), 2, 1, "其中：教学、\n实习仪器设备"},
        {0, col(16), 3, 1, "学校产权\n建筑面积\n（平方米）"},
        {0, col(17), 3, 1, schoolsLabel},
        {0, col(18), 3, 1, "其中：\n中央部委\n所属"},
    };
    p.caption.insert(p.caption.end(), rest.begin(), rest.end());
    return p;
}

// Students of the three kinds of graduate study and their supervisors.
Particulars graduates()
{
    Particulars p{"yjjbqk", "研究生基本情况表", "学校(机构)\n代码", "学校(机构)名称", {}, {}};
    for (int i = 1; i <= 10; ++i)
        p.cells.push_back(count(i));
    p.cells.push_back(N("xs", 6));
    int first = 1;
    for (const char* group : {"博士研究生", "硕士研究生", "研究生班"}) {
        const auto c = students(first, group);
        p.caption.insert(p.caption.end(), c.begin(), c.end());
        first += 3;
    }
    p.caption.push_back({0, col(10), 3, 1, "研究生\n指导教师"});
    p.caption.push_back({0, col(11), 3, 1, "学校(机构)\n数"});
    return p;
}

TableLayout build(const Particulars& p)
{
    TableLayout l;
    l.name = p.name;
    l.kind = TableKind::Result;
    l.title = p.title;
    l.folder = "local";
    // The ten fields a header-template fill leaves out come first, so that
    // it writes from field 11 (the code) on, as for the base tables. bhname
    // holds the sort key of the grouping.
    const engine::Structure& header = schoolHeader();
    for (const engine::Field& f : header)
        if (f.name != "xxdm" && f.name != "xxmc")
            l.fields.push_back(f);
    l.fields.push_back(C("bh", 2));
    l.fields.push_back(C("bhname", 12));
    for (const engine::Field& f : header)
        if (f.name == "xxdm" || f.name == "xxmc")
            l.fields.push_back(f);
    l.fields.insert(l.fields.end(), p.cells.begin(), p.cells.end());
    l.sheetField = 11;
    l.rowColumns = {{"xxdm", "甲"}, {"xxmc", "乙"}};
    for (std::size_t i = 0; i < p.cells.size(); ++i)
        l.values.push_back({p.cells[i].name, std::to_string(i + 1)});
    l.caption = {{0, 0, 3, 1, p.codeLabel}, {0, 1, 3, 1, p.nameLabel}};
    l.caption.insert(l.caption.end(), p.caption.begin(), p.caption.end());
    l.captionRows = 3;
    l.reports = {p.name};
    return l;
}

}  // namespace

void addBasicLayouts(std::vector<TableLayout>& out)
{
    out.push_back(build(institutions("gxjbqk", "普通高等学校基本情况表", "普通本科、专科学生", "学校数")));
    out.push_back(build(institutions("crjbqk", "成人高等学校基本情况表", "成人本科、专科学生", "学校数")));
    out.push_back(build(institutions("mbjbqk", "民办的其他高等教育机构基本情况表",
                                     "学历文凭考试、自考助学班学生", "机构数")));
    out.push_back(build(graduates()));
}

}  // namespace qv::model::tables
