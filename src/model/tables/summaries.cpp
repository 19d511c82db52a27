// Summary tables gjz11 to gjz922: the unit stamp, the row name and number
// from the row catalogue, and R rows of K cells. Cells hold national totals:
// a cell summed from base cells is two digits wider than they are.
#include "model/layout_groups.h"
#include "engine/text.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

namespace qv::model::tables {

namespace {

using engine::C;
using engine::N;

constexpr int kWider = 2;       // digits beyond those of the base cells summed
constexpr int kCountWidth = 12; // people and institutions of the whole country
constexpr int kNameWidth = 60;  // bhname, as the row catalogue's
// The unit stamp: a province code or, at school level, a school code; a
// department's or a school's name.
constexpr int kStampCode = 5;
constexpr int kStampName = 60;

std::string x(int i) { return "x" + std::to_string(i); }

// Grid column of value column i (from 1): 0 and 1 are the row name and number.
constexpr int col(int i) { return i + 1; }

// A label over value columns first .. first + span - 1 on caption line `row`.
CaptionCell over(int row, int first, int span, std::string text, int rows = 1)
{
    return {row, col(first), rows, span, std::move(text)};
}

// The row-name and row-number labels, all lines high.
std::vector<CaptionCell> rowHead(int rows)
{
    return {{0, 0, rows, 1, "项    目"}, {0, 1, rows, 1, "编\n号"}};
}

// Measures side by side from value column `first`, each over its parts: the
// measure on line `row`, its parts on the line below.
int blocks(std::vector<CaptionCell>& c, int first, std::initializer_list<const char*> measures,
           std::initializer_list<const char*> parts, int row = 0)
{
    const int n = static_cast<int>(parts.size());
    for (const char* m : measures) {
        c.push_back(over(row, first, n, m));
        int k = first;
        for (const char* p : parts)
            c.push_back(over(row + 1, k++, 1, p));
        first += n;
    }
    return first;
}

const auto kStudentMeasures = {"毕 业 生 数", "招 生 数", "在 校 学 生 数", "预 计 毕 业 生 数"};
const auto kGraduateParts = {"计", "博士", "硕士", "研究生班"};
const auto kCollegeParts = {"计", "本科", "专科"};

struct Caption {
    std::vector<CaptionCell> cells;
    int rows = 0;
};

// Two caption lines: the measures over their parts, after `lead` (cells
// standing over both lines before the first measure).
Caption measuresCaption(std::vector<CaptionCell> lead, int first, std::initializer_list<const char*> measures,
                        std::initializer_list<const char*> parts)
{
    Caption c{rowHead(2), 2};
    c.cells.insert(c.cells.end(), lead.begin(), lead.end());
    blocks(c.cells, first, measures, parts);
    return c;
}

Caption institutionsAndStudents()
{
    return measuresCaption({over(0, 1, 2, "学校(机构)数"), over(1, 1, 1, "计"), over(1, 2, 1, "其中：\n中央部门")}, 3,
                           kStudentMeasures, kCollegeParts);
}

Caption staffCaption()
{
    Caption c{rowHead(4), 4};
    c.cells.push_back(over(0, 1, 14, "教  职  工  数"));
    c.cells.push_back(over(1, 1, 1, "计", 3));
    c.cells.push_back(over(1, 2, 10, "校 本 部 教 职 工"));
    c.cells.push_back(over(2, 2, 1, "计", 2));
    c.cells.push_back(over(2, 3, 6, "专 任 教 师"));
    c.cells.push_back(over(3, 3, 1, "计"));
    int k = 4;
    for (const char* t : {"正高级", "副高级", "中级", "初级", "无职称"})
        c.cells.push_back(over(3, k++, 1, t));
    c.cells.push_back(over(2, 9, 1, "行政\n人员", 2));
    c.cells.push_back(over(2, 10, 1, "教辅\n人员", 2));
    c.cells.push_back(over(2, 11, 1, "工勤\n人员", 2));
    c.cells.push_back(over(1, 12, 1, "科研机\n构人员", 3));
    c.cells.push_back(over(1, 13, 1, "校办企业\n职工", 3));
    c.cells.push_back(over(1, 14, 1, "其他附设\n机构人员", 3));
    return c;
}

// What makes one summary table.
struct Def {
    std::string code;   // "131"
    std::string title;  // as the list of summary tables gives it
    int rows = 0;       // R
    int cells = 0;      // K of a table with columns of its own (counts)
    Caption caption;    // its caption block; empty: the base table's
    std::string base;            // base table whose cells (and caption) it repeats
    std::vector<int> baseCells;  // which of them, in order (empty: all)
    bool rowForRow = false;      // row i sums base row i: R and K are the base table's
    RowKey key = RowKey::Bh;
};

Def own(std::string code, std::string title, int rows, int cells, Caption caption)
{
    Def d;
    d.code = std::move(code);
    d.title = std::move(title);
    d.rows = rows;
    d.cells = cells;
    d.caption = std::move(caption);
    return d;
}

Def rowForRow(std::string code, std::string title, std::string base)
{
    Def d;
    d.code = std::move(code);
    d.title = std::move(title);
    d.base = std::move(base);
    d.rowForRow = true;
    return d;
}

Def like(std::string code, std::string title, int rows, std::string base)
{
    Def d;
    d.code = std::move(code);
    d.title = std::move(title);
    d.rows = rows;
    d.base = std::move(base);
    return d;
}

// A family of members that differ in the institution kind they count:
// "<code><n>" titled "<title><kind>".
void family(std::vector<Def>& v, const std::string& code, const std::string& title,
            std::initializer_list<const char*> kinds, const std::function<Def(std::string, std::string)>& make)
{
    int n = 1;
    for (const char* k : kinds)
        v.push_back(make(code + std::to_string(n++), title + k));
}

std::vector<Def> definitions()
{
    const auto kinds4 = {"(总计)", "(普通高校)", "(成人高校)", "(民办的其他高等教育机构)"};
    std::vector<Def> v;

    Caption c12{rowHead(2), 2};
    for (auto cell : {over(0, 1, 1, "合计", 2), over(0, 2, 3, "中 央 部 门"), over(1, 2, 1, "计"),
                      over(1, 3, 1, "Harnel"), over(1, 4, 1, "其他部门"), over(0, 5, 3, "地    方"),
                      over(1, 5, 1, "计"), over(1, 6, 1, "教育部门"), over(1, 7, 1, "非教育部门"),
                      over(0, 8, 1, "民办", 2)})
        c12.cells.push_back(cell);
    v.push_back(own("12", "高等教育学校(机构)数", 10, 8, c12));

    Caption c13{rowHead(2), 2};
    for (auto cell : {over(0, 1, 1, "毕业生数", 2), over(0, 2, 1, "授予\n学位数", 2), over(0, 3, 3, "招 生 数"),
                      over(1, 3, 1, "计"), over(1, 4, 1, "其中：\n应届生"), over(1, 5, 1, "其中：\n春季招生"),
                      over(0, 6, 1, "在校\n学生数", 2), over(0, 7, 1, "预计毕\n业生数", 2)})
        c13.cells.push_back(cell);
    family(v, "13", "高等教育学校(机构)学生数",
           {"(总计)", "(科研机构)", "(普通高校)", "(成人高校)", "(民办的其他高等教育机构)"},
           [&](std::string c, std::string t) { return own(std::move(c), std::move(t), 21, 7, c13); });

    const Caption c21 = measuresCaption({over(0, 1, 1, "学校\n(机构)数", 2)}, 2, kStudentMeasures, kGraduateParts);
    family(v, "21", "分部门、分计划研究生数", {"(总计)", "(普通高校)", "(科研机构)"},
           [&](std::string c, std::string t) { return own(std::move(c), std::move(t), 28, 17, c21); });
    const Caption c22 = measuresCaption({}, 1, kStudentMeasures, kGraduateParts);
    family(v, "22", "分学科研究生数", {"(总计)", "(普通高校)", "(科研机构)"},
           [&](std::string c, std::string t) { return own(std::move(c), std::move(t), 15, 16, c22); });
    v.push_back(own("224", "分类别专业学位研究生数", 21, 12,
                    measuresCaption({}, 1, kStudentMeasures, {"计", "博士", "硕士"})));

    const Caption c31 = measuresCaption({}, 1, kStudentMeasures, kCollegeParts);
    v.push_back(own("311", "普通本科、专科分形式、分学科学生数(总计)", 22, 12, c31));
    v.push_back(own("312", "普通本科、专科分形式、分学科学生数(普通高校)", 22, 12, c31));
    v.push_back(own("313", "普通本科、专科分形式、分学科学生数(成人高校)", 29, 12, c31));
    v.push_back(own("314", "普通本科、专科学生数(学校分类型、性质类别及举办者)", 27, 14, institutionsAndStudents()));
    Caption c315{rowHead(2), 2};
    blocks(c315.cells, 1, {"合    计", "普 通 高 校", "成 人 高 校"},
           {"毕业生数", "招生数", "在校\n学生数", "预计毕\n业生数"});
    v.push_back(own("315", "普通专科分学科学生数", 21, 12, c315));
    v.push_back(own("321", "成人本科、专科分形式、分学科学生数(合计)", 28, 12, c31));
    v.push_back(own("322", "成人本科、专科分形式、分学科学生数(普通高校)", 29, 12, c31));
    v.push_back(own("323", "成人本科、专科分形式、分学科学生数(成人高校)", 28, 12, c31));
    v.push_back(own("324", "成人本科、专科学生数(成人高校分类型、举办者)", 24, 14, institutionsAndStudents()));
    v.push_back(own("331", "网络本科、专科分学科学生数", 15, 9,
                    measuresCaption({}, 1, {"毕 业 生 数", "招 生 数", "在 校 学 生 数"}, kCollegeParts)));

    const auto rows = [](const char* base) {
        return [base](std::string c, std::string t) { return rowForRow(std::move(c), std::move(t), base); };
    };
    v.push_back(rowForRow("411", "在校学生年龄情况", "gjj221"));
    family(v, "412", "招生、在校学生来源情况", {"(总计)", "(普通高校)", "(成人高校)"}, rows("gjj222"));
    family(v, "421", "学生变动情况", {"(总计)", "(普通高校)", "(成人高校)"}, rows("gjj231"));
    v.push_back(rowForRow("422", "学生休退学的主要原因", "gjj232"));
    v.push_back(rowForRow("43", "在校学生其他情况", "gjj24"));

    const Caption c51 = measuresCaption({}, 1, {"授 予 学 位 数", "招 生 数", "在 校 学 生 数"}, {"计", "博士", "硕士"});
    v.push_back(own("511", "在职人员攻读博士、硕士学位分学科学生数", 15, 9, c51));
    v.push_back(own("512", "在职人员攻读博士、硕士学位中专业学位分类别学生数", 21, 9, c51));

    v.push_back(rowForRow("521", "学历文凭考试、电大注册视听生、自考助学班分学科学生数", "gjj261"));
    v.push_back(rowForRow("522", "学历文凭考试、电大注册视听生、自考助学班在校（学）学生年龄情况", "gjj262"));
    v.push_back(rowForRow("523", "学历文凭考试、电大注册视听生、自考助学班在校（学）学生来源情况", "gjj263"));
    v.push_back(rowForRow("524", "学历文凭考试、电大注册视听生、自考助学班在校（学）学生中其他情况", "gjj264"));
    family(v, "53", "其他学生情况", kinds4, rows("gjj27"));
    v.push_back(rowForRow("54", "外国留学生情况", "gjj28"));

    const Caption c61 = staffCaption();
    const int rows61[] = {5, 26, 16, 2};
    int member = 0;
    family(v, "61", "教职工情况", kinds4,
           [&](std::string c, std::string t) { return own(std::move(c), std::move(t), rows61[member++], 14, c61); });
    Caption c62{rowHead(2), 2};
    blocks(c62.cells, 1, {"普 通 高 校", "成 人 高 校", "民办的其他高等教育机构"},
           {"聘请校外\n教师", "离退休\n人员", "附属中小\n学幼儿园\n教职工", "集体所有\n制人员"});
    v.push_back(own("62", "教职工情况中另有其他人员", 7, 12, c62));

    family(v, "63", "专任教师、聘请校外教师岗位分类情况", kinds4, rows("gjj32"));
    family(v, "64", "专任教师、聘请校外教师学历（位）情况", kinds4, rows("gjj33"));
    family(v, "65", "专任教师年龄情况", kinds4, rows("gjj34"));
    family(v, "66", "分学科专任教师数", kinds4, rows("gjj35"));
    v.push_back(like("67", "专任教师变动情况", 8, "gjj36"));
    v.push_back(like("68", "教职工中其他情况", 16, "gjj38"));
    family(v, "69", "研究生指导教师情况", {"(总计)", "(普通高校)", "(科研机构)"}, rows("gjj37"));
    v.push_back(like("711", "资产情况", 8, "gjj411"));
    v.push_back(like("712", "资产情况", 8, "gjj412"));

    // Buildings: the floor area used alone (x7 of table 42) stands in cell 6.
    Caption c72{rowHead(2), 2};
    c72.cells.push_back(over(0, 1, 4, "学校产权建筑面积"));
    int k = 1;
    for (const char* t : {"计", "其中：危房", "其中：\n当年新增", "其中：\n被外单位借用"})
        c72.cells.push_back(over(1, k++, 1, t));
    c72.cells.push_back(over(0, 5, 1, "正在施工\n面积", 2));
    c72.cells.push_back(over(0, 6, 1, "非学校产权\n独立使用", 2));
    family(v, "72", "校舍情况", kinds4, [&](std::string c, std::string t) {
        Def d = rowForRow(std::move(c), std::move(t), "gjj42");
        d.baseCells = {1, 2, 3, 4, 5, 7};
        d.caption = c72;
        return d;
    });

    v.push_back(rowForRow("91", "补充资料", "gjj91"));
    Def d921 = like("921", "民办高校、独立学院校园占地权属情况", 7, "gjj921");
    d921.key = RowKey::Bh3;
    v.push_back(std::move(d921));
    Def d922 = like("922", "民办高校、独立学院建筑面积权属情况", 7, "gjj922");
    d922.key = RowKey::Bh3;
    v.push_back(std::move(d922));
    return v;
}

// A summary cell summing a base cell: two digits wider; text stays text.
engine::Field widened(const engine::Field& f, const std::string& name)
{
    engine::Field w = f;
    w.name = name;
    if (f.type == engine::FieldType::Numeric || f.type == engine::FieldType::Float)
        w.width = f.width + kWider;
    return w;
}

const engine::Field& fieldOf(const TableLayout& l, const std::string& name)
{
    for (const auto& f : l.fields)
        if (f.name == name)
            return f;
    throw engine::TableError("表 " + l.name + " 没有字段 " + name);
}

// Caption of a form without one: one line, each value column under its header.
Caption flatCaption(const TableLayout& base)
{
    Caption c{rowHead(1), 1};
    for (std::size_t i = 0; i < base.values.size(); ++i)
        c.cells.push_back(over(0, static_cast<int>(i) + 1, 1, base.values[i].header));
    return c;
}

TableLayout summary(const Def& d, const std::vector<TableLayout>& made)
{
    TableLayout l;
    l.name = "gjz" + d.code;
    l.kind = TableKind::Summary;
    l.form = "高综" + d.code;
    l.title = d.title;
    l.folder = "data";
    l.key = d.key;
    l.keyField = "bh";
    l.catalogue = d.key == RowKey::Bh3 ? "bhgjj2" : "bhgjj";
    l.tabcode = l.name;
    l.rowColumns = {{"bhname", "甲"}, {"bh", "乙"}};
    // The unit stamp and the row number stay out of the header-template
    // workbook: column A takes the row name.
    l.fields = {C("provcode", kStampCode), C("provname", kStampName), C("bh", d.key == RowKey::Bh3 ? 3 : 2),
                C("bhname", kNameWidth)};
    l.sheetField = 4;

    Caption caption = d.caption;
    if (!d.base.empty()) {
        const TableLayout& b = tables::made(made, d.base);
        l.rowCount = d.rowForRow ? b.rowCount : d.rows;
        if (d.rowForRow)
            l.source = b.name;
        std::vector<int> cells = d.baseCells;
        if (cells.empty())
            for (std::size_t i = 1; i <= b.values.size(); ++i)
                cells.push_back(static_cast<int>(i));
        for (std::size_t k = 0; k < cells.size(); ++k)
            l.fields.push_back(widened(fieldOf(b, x(cells[k])), x(static_cast<int>(k) + 1)));
        if (caption.cells.empty()) {
            if (b.caption.empty())
                caption = flatCaption(b);
            else
                caption = {b.caption, b.captionRows};
            // A base form's "编号" over both row columns heads them apart here.
            for (std::size_t i = 0; i < caption.cells.size(); ++i) {
                const CaptionCell c = caption.cells[i];
                if (c.col != 0 || c.colSpan != 2 || (c.text != "编号" && c.text != "编\n号"))
                    continue;
                caption.cells[i] = {c.row, 0, c.rowSpan, 1, "项    目"};
                caption.cells.insert(caption.cells.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                     {c.row, 1, c.rowSpan, 1, "编\n号"});
                break;
            }
            // Some forms leave the row names' column without a label.
            if (std::none_of(caption.cells.begin(), caption.cells.end(), [](const CaptionCell& c) { return c.col == 0; }))
                caption.cells.insert(caption.cells.begin(), {0, 0, caption.rows, 1, "项    目"});
        }
    } else {
        l.rowCount = d.rows;
        for (int k = 1; k <= d.cells; ++k)
            l.fields.push_back(N(x(k), kCountWidth));
    }
    const int cellCount = static_cast<int>(l.fields.size()) - 4;
    for (int k = 1; k <= cellCount; ++k)
        l.values.push_back({x(k), std::to_string(k)});
    l.caption = std::move(caption.cells);
    l.captionRows = caption.rows;
    return l;
}

// 高综11: the cover sheet, one row naming the reporting unit and its contacts.
TableLayout cover()
{
    TableLayout l;
    l.name = "gjz11";
    l.kind = TableKind::Summary;
    l.form = "高综11";
    l.title = "面表";
    l.folder = "data";
    // Widths of the widest source: the department table at levels 1 and 2,
    // the institution-code table at school level (its address, its principal).
    l.fields = {C("provcode", kStampCode), C("provname", kStampName), C("yzbm", 6), C("dwdz", 80),
                C("lxdh", 20),             C("dzxx", 40),             C("dwfzr", 20), C("tbr", 20)};
    l.rowCount = 1;
    return l;
}

// 高综92: the one-row summary of the retired ownership table 92; its odd
// cells are areas, the even ones stay as the base table's certificate texts.
TableLayout retiredOwnership(const std::vector<TableLayout>& made)
{
    const TableLayout& b = tables::made(made, "gjj92");
    TableLayout l;
    l.name = "gjz92";
    l.kind = TableKind::Retired;
    l.form = "高综92";
    l.title = b.title;
    l.folder = "data";
    l.key = RowKey::Bh3;
    l.keyField = "bh";
    l.catalogue = "bhgjj";
    l.tabcode = l.name;
    l.rowCount = 1;
    l.fields = {C("provcode", kStampCode), C("provname", kStampName), C("bh", 3), C("bhname", kNameWidth)};
    for (int k = 1; k <= 14; ++k)
        l.fields.push_back(widened(fieldOf(b, x(k)), x(k)));
    l.rowColumns = {{"bhname", "甲"}, {"bh", "乙"}};
    for (int k = 1; k <= 14; ++k)
        l.values.push_back({x(k), std::to_string(k)});
    l.sheetField = 4;
    return l;
}

}  // namespace

void addSummaryLayouts(std::vector<TableLayout>& out)
{
    std::vector<TableLayout> made;
    made.push_back(cover());
    for (const Def& d : definitions())
        made.push_back(summary(d, out));
    made.push_back(retiredOwnership(out));
    for (auto& l : made)
        out.push_back(std::move(l));
}

const TableLayout& made(const std::vector<TableLayout>& out, std::string_view name)
{
    for (const auto& l : out)
        if (l.name == name)
            return l;
    throw engine::TableError("未定义的表: " + std::string(name));
}

}  // namespace qv::model::tables
