// Base tables 261 to 264, 31 to 38, 411, 412, 42, 91, 921, 922, 93 and the
// retired tables 41 and 92.
#include "model/layout_groups.h"

#include <string>
#include <utility>

namespace qv::model::tables {

namespace {

using engine::C;
using engine::L;
using engine::M;
using engine::N;

// Numeric cells. Where the form leaves the width open it is chosen so that a
// national total of the cell still fits.
struct Num {
    int width;
    int decimals;
};
constexpr Num kCount{10, 0};  // people, items, seats, courses
constexpr Num kArea{14, 2};   // square metres
constexpr Num kBooks{12, 2};  // 10,000 volumes
constexpr Num kMoney{14, 2};  // 10,000 yuan
constexpr Num kData{14, 2};   // GB, Mbps

constexpr int kNameWidth = 60;  // bhname: as wide as the row catalogues' bhname

std::string x(int i) { return "x" + std::to_string(i); }

// Grid column of value cell x<i>: 0 is the row name, 1 the row number.
constexpr int col(int i) { return i + 1; }

// A run of numeric cells x<from>..x<to> of one kind.
struct Cells {
    int from;
    int to;
    Num num;
};

engine::Structure numericCells(std::initializer_list<Cells> runs)
{
    engine::Structure s;
    for (const Cells& r : runs)
        for (int i = r.from; i <= r.to; ++i)
            s.push_back(N(x(i), r.num.width, r.num.decimals));
    return s;
}

// The school header, the row key and name in the table's own order, then the cells.
engine::Structure record(bool nameFirst, int keyWidth, const engine::Structure& cells)
{
    engine::Structure s = schoolHeader();
    if (nameFirst) {
        s.push_back(C("bhname", kNameWidth));
        s.push_back(C("bh", keyWidth));
    } else {
        s.push_back(C("bh", keyWidth));
        s.push_back(C("bhname", kNameWidth));
    }
    s.insert(s.end(), cells.begin(), cells.end());
    return s;
}

// Value columns x1..x<n> headed "1".."<n>".
std::vector<Column> numberedValues(int n)
{
    std::vector<Column> v;
    for (int i = 1; i <= n; ++i)
        v.push_back({x(i), std::to_string(i)});
    return v;
}

const std::vector<Column>& rowColumns()
{
    static const std::vector<Column> cols = {{"bhname", "甲"}, {"bh", "乙"}};
    return cols;
}

// "编" over "号" across both row columns, all caption lines high.
CaptionCell rowLabel(int rows, const char* text = "编\n号") { return {0, 0, rows, 2, text}; }

// One caption line: the row label and one label per value column.
std::vector<CaptionCell> flatCaption(const char* rowText, std::initializer_list<const char*> labels)
{
    std::vector<CaptionCell> c = {rowLabel(1, rowText)};
    int i = 1;
    for (const char* l : labels)
        c.push_back({0, col(i++), 1, 1, l});
    return c;
}

struct FixedRow {
    const char* name;
    const char* form;
    const char* title;
    int rows;
    bool nameFirst;
    engine::Structure cells;
    std::vector<CaptionCell> caption;
    int captionRows;
    // Where the printed form heads the row columns: the forms whose label
    // stands over the row numbers alone print it there.
    RowHead rowHead = RowHead::Grid;
    TableKind kind = TableKind::Base;
};

// A table with fixed two-character rows named from `bhgjj`.
TableLayout fixedRow(FixedRow f)
{
    TableLayout l;
    l.name = f.name;
    l.kind = f.kind;
    l.form = f.form;
    l.title = f.title;
    l.fields = record(f.nameFirst, 2, f.cells);
    l.key = RowKey::Bh;
    l.keyField = "bh";
    l.catalogue = "bhgjj";
    l.tabcode = f.name;
    l.rowCount = f.rows;
    l.rowColumns = rowColumns();
    l.values = numberedValues(static_cast<int>(f.cells.size()));
    l.caption = std::move(f.caption);
    l.captionRows = f.captionRows;
    l.rowHead = f.rowHead;
    l.sheetField = 11;
    return l;
}

// 261 to 264: non-degree students.
void addNonDegree(std::vector<TableLayout>& out)
{
    // The three kinds in two lines each, as narrow as their columns.
    const char* kinds[] = {"学历文凭\n考试", "电大注册\n视听生", "自考助\n学班"};
    std::vector<CaptionCell> c261 = {rowLabel(2)};
    const char* groups[] = {"毕（结）业生数", "招生数", "在校（学）学生数"};
    for (int g = 0; g < 3; ++g) {
        c261.push_back({0, col(3 * g + 1), 1, 3, groups[g]});
        for (int k = 0; k < 3; ++k)
            c261.push_back({1, col(3 * g + k + 1), 1, 1, kinds[k]});
    }
    out.push_back(fixedRow({"gjj261", "高基261", "学历文凭考试、电大注册视听生、自考助学班分学科学生数", 13,
                            false, numericCells({{1, 9, kCount}}), std::move(c261), 2, RowHead::Codes}));

    std::vector<CaptionCell> c262 = {rowLabel(1), {0, col(1), 1, 1, "计"}, {0, col(2), 1, 1, "17岁及\n以下"}};
    static const std::string ages[] = {"18岁", "19岁", "20岁", "21岁", "22岁", "23岁", "24岁",
                                       "25岁", "26岁", "27岁", "28岁", "29岁", "30岁"};
    for (int i = 3; i <= 15; ++i)
        c262.push_back({0, col(i), 1, 1, ages[i - 3]});
    c262.push_back({0, col(16), 1, 1, "30岁\n以上"});
    out.push_back(fixedRow({"gjj262", "高基262", "学历文凭考试、电大注册视听生、自考助学班在校（学）学生年龄情况", 6,
                            false, numericCells({{1, 16, kCount}}), std::move(c262), 1, RowHead::Codes}));

    out.push_back(fixedRow({"gjj263", "高基263", "学历文凭考试、电大注册视听生、自考助学班在校（学）学生来源情况", 33,
                            false, numericCells({{1, 3, kCount}}),
                            flatCaption("编\n号", {kinds[0], kinds[1], kinds[2]}), 1, RowHead::Codes}));

    out.push_back(fixedRow({"gjj264", "高基264", "学历文凭考试、电大注册视听生、自考助学班在校（学）学生中其他情况", 3,
                            false, numericCells({{1, 6, kCount}}),
                            flatCaption("编号", {"共产党员", "共青团员", "民主党派", "华侨", "港澳台", "少数民族"}), 1}));
}

// 31 to 38: staff and teachers.
void addStaff(std::vector<TableLayout>& out)
{
    out.push_back(fixedRow({"gjj31", "高基31", "教职工情况", 14, true, numericCells({{1, 13, kCount}}),
                            {
                                rowLabel(3),
                                {0, col(1), 1, 9, "教 职 工 数"},
                                {0, col(10), 1, 4, "另有其他人员"},
                                {1, col(1), 2, 1, "计"},
                                {1, col(2), 1, 5, "校 本 部 教 职 工"},
                                {2, col(2), 1, 1, "计"},
                                {2, col(3), 1, 1, "专任\n教师"},
                                {2, col(4), 1, 1, "行政\n人员"},
                                {2, col(5), 1, 1, "教辅\n人员"},
                                {2, col(6), 1, 1, "工勤\n人员"},
                                {1, col(7), 2, 1, "科研机\n构人员"},
                                {1, col(8), 2, 1, "校办企业\n职工"},
                                {1, col(9), 2, 1, "其他附设\n机构人员"},
                                {1, col(10), 2, 1, "聘请校外\n教师"},
                                {1, col(11), 2, 1, "离退休\n人员"},
                                {1, col(12), 2, 1, "附属中小\n学幼儿园\n教职工"},
                                {1, col(13), 2, 1, "集体所有\n制人员"},
                            },
                            3, RowHead::Codes}));

    out.push_back(fixedRow({"gjj32", "高基32", "专任教师、聘请校外教师岗位分类情况", 7, true,
                            numericCells({{1, 14, kCount}}),
                            {
                                rowLabel(3),
                                {0, col(1), 1, 4, "专任教师中按授课内容分"},
                                {1, col(1), 2, 1, "计"},
                                {1, col(2), 2, 1, "公共课\n基础课"},
                                {1, col(3), 1, 2, "专业课"},
                                {2, col(3), 1, 1, "计"},
                                {2, col(4), 1, 1, "其中：\n双师型"},
                                {0, col(5), 1, 4, "聘请校外教师中按授课内容分"},
                                {1, col(5), 2, 1, "计"},
                                {1, col(6), 2, 1, "公共课\n基础课"},
                                {1, col(7), 1, 2, "专业课"},
                                {2, col(7), 1, 1, "计"},
                                {2, col(8), 1, 1, "其中：\n双师型"},
                                {0, col(9), 1, 6, "专任教师中不任课人数"},
                                {1, col(9), 2, 1, "计"},
                                {1, col(10), 1, 2, "进修"},
                                {2, col(10), 1, 1, "计"},
                                {2, col(11), 1, 1, "其中：\n国(境)外"},
                                {1, col(12), 2, 1, "科研"},
                                {1, col(13), 2, 1, "病休"},
                                {1, col(14), 2, 1, "其他"},
                            },
                            3}));

    std::vector<CaptionCell> c33 = {rowLabel(3), {0, col(1), 3, 1, "计"}};
    const char* levels[] = {"博士研究生", "硕士研究生", "本科", "专科及以下"};
    for (int g = 0; g < 4; ++g) {
        const int first = 2 + 3 * g;  // the level's "计" column
        c33.push_back({0, col(first), 1, 3, levels[g]});
        c33.push_back({1, col(first), 2, 1, "计"});
        c33.push_back({1, col(first + 1), 1, 2, "其中:获学位"});
        c33.push_back({2, col(first + 1), 1, 1, "博士"});
        c33.push_back({2, col(first + 2), 1, 1, "硕士"});
    }
    out.push_back(fixedRow({"gjj33", "高基33", "专任教师、聘请校外教师学历（位）情况", 16, true,
                            numericCells({{1, 13, kCount}}), std::move(c33), 3, RowHead::Codes}));

    out.push_back(fixedRow({"gjj34", "高基34", "专任教师年龄情况", 19, true, numericCells({{1, 10, kCount}}),
                            flatCaption("编\n号", {"计", "30岁及\n以下", "31--35岁", "36--40岁", "41--45岁",
                                                   "46--50岁", "51--55岁", "56--60岁", "61--65岁", "66岁及\n以上"}),
                            1, RowHead::Codes}));

    out.push_back(fixedRow({"gjj35", "高基35", "分科专任教师数", 18, true, numericCells({{1, 6, kCount}}),
                            flatCaption("编号", {"计", "正高级", "副高级", "中级", "初级", "无职称"}), 1,
                            RowHead::Codes}));

    out.push_back(fixedRow({"gjj36", "高基36", "专任教师变动情况", 2, true, numericCells({{1, 14, kCount}}),
                            {
                                rowLabel(4),
                                {0, col(1), 4, 1, "上学年初\n报表专任\n教师数"},
                                {0, col(2), 1, 8, "增 加 教 师 数"},
                                {1, col(2), 3, 1, "计"},
                                {1, col(3), 1, 3, "录用毕业生"},
                                {2, col(3), 2, 1, "计"},
                                {2, col(4), 1, 2, "其中：研究生"},
                                {3, col(4), 1, 1, "计"},
                                {3, col(5), 1, 1, "本校\n毕业"},
                                {1, col(6), 1, 2, "外单位教师调入"},
                                {2, col(6), 2, 1, "计"},
                                {2, col(7), 2, 1, "其中：\n高校调入"},
                                {1, col(8), 1, 2, "校内外非教师调入"},
                                {2, col(8), 2, 1, "计"},
                                {2, col(9), 2, 1, "其中：\n本校调整"},
                                {0, col(10), 1, 4, "减 少 教 师 数"},
                                {1, col(10), 3, 1, "计"},
                                {1, col(11), 3, 1, "自然\n减员"},
                                {1, col(12), 3, 1, "调离教\n师岗位"},
                                {1, col(13), 3, 1, "其他"},
                                {0, col(14), 4, 1, "本学年初\n报表专任\n教师数"},
                            },
                            4}));

    out.push_back(fixedRow({"gjj37", "高基37", "研究生指导教师情况", 11, true, numericCells({{1, 10, kCount}}),
                            flatCaption("编号", {"计", "30岁及\n以下", "31--35岁", "36--40岁", "41--45岁",
                                                 "46--50岁", "51--55岁", "56--60岁", "61--65岁", "66岁及\n以上"}),
                            1, RowHead::Codes}));

    out.push_back(fixedRow({"gjj38", "高基38", "教职工中其他情况", 4, true, numericCells({{1, 6, kCount}}),
                            flatCaption("编号", {"共产党员", "共青团员", "民主党派", "华侨", "港澳台", "少数民族"}), 1}));
}

// 411, 412, 42: resources.
void addResources(std::vector<TableLayout>& out)
{
    out.push_back(fixedRow({"gjj411", "高基411", "资产情况", 4, false,
                            numericCells({{1, 3, kArea}, {4, 5, kBooks}, {6, 7, kData}, {8, 12, kCount}}),
                            {
                                rowLabel(2),
                                {0, col(1), 1, 3, "占地面积（平方米）"},
                                {1, col(1), 1, 1, "计"},
                                {1, col(2), 1, 1, "其中：\n绿化用\n地面积"},
                                {1, col(3), 1, 1, "其中：\n运动场\n地面积"},
                                {0, col(4), 1, 2, "图书（万册）"},
                                {1, col(4), 1, 1, "计"},
                                {1, col(5), 1, 1, "当年\n新增"},
                                {0, col(6), 1, 2, "数字资源量（GB）"},
                                {1, col(6), 1, 1, "计"},
                                {1, col(7), 1, 1, "电子\n图书\n(GB)"},
                                {0, col(8), 1, 2, "计算机数（台）"},
                                {1, col(8), 1, 1, "计"},
                                {1, col(9), 1, 1, "教学用\n（台）"},
                                {0, col(10), 2, 1, "语音\n实验室\n座位数\n（个）"},
                                {0, col(11), 2, 1, "多媒体\n教室\n座位数\n（个）"},
                                {0, col(12), 2, 1, "上网\n课程数\n（门）"},
                            },
                            2, RowHead::Codes}));

    // Bandwidth (x9) and data volume (x11) are kept with decimals like the other measures.
    out.push_back(fixedRow({"gjj412", "高基412", "资产情况", 4, true,
                            numericCells({{1, 8, kMoney}, {9, 9, kData}, {10, 10, kCount}, {11, 11, kData},
                                          {12, 14, kCount}}),
                            {
                                rowLabel(3),
                                {0, col(1), 1, 5, "固定资产总值（万元）"},
                                {1, col(1), 2, 1, "计"},
                                {1, col(2), 1, 2, "其中：教学、实\n习仪器设备资产\n值"},
                                {2, col(2), 1, 1, "计"},
                                {2, col(3), 1, 1, "当年\n新增"},
                                {1, col(4), 1, 2, "其中：信息化\n设备资产"},
                                {2, col(4), 1, 1, "计"},
                                {2, col(5), 1, 1, "其中\n软件"},
                                {0, col(6), 1, 3, "上学年度信息化经费投入\n（万元）"},
                                {1, col(6), 2, 1, "合计"},
                                {1, col(7), 2, 1, "建设\n经费"},
                                {1, col(8), 2, 1, "运行\n经费"},
                                {0, col(9), 3, 1, "校园网出\n口总带宽\n（Mbps）"},
                                {0, col(10), 3, 1, "网络信\n息点数\n（个）"},
                                {0, col(11), 3, 1, "管理信\n息系统\n数据总\n量\n（GB）"},
                                {0, col(12), 3, 1, "电子邮\n件系统\n用户数\n（个）"},
                                {0, col(13), 3, 1, "信息化\n工作人\n员数\n（人）"},
                                {0, col(14), 3, 1, "信息化\n培训人\n次\n（人次）"},
                            },
                            3}));

    out.push_back(fixedRow({"gjj42", "高基42", "校舍情况", 15, true, numericCells({{1, 8, kArea}}),
                            {
                                rowLabel(2),
                                {0, col(1), 1, 4, "学校产权建筑面积"},
                                {1, col(1), 1, 1, "计"},
                                {1, col(2), 1, 1, "其中：危房"},
                                {1, col(3), 1, 1, "其中：\n当年新增"},
                                {1, col(4), 1, 1, "其中：\n被外单位借用"},
                                {0, col(5), 2, 1, "正在施工\n面积"},
                                {0, col(6), 1, 3, "非学校产权建筑面积"},
                                {1, col(6), 1, 1, "计"},
                                {1, col(7), 1, 1, "独立使用"},
                                {1, col(8), 1, 1, "共同使用"},
                            },
                            2}));
}

// One row '01' per school, made without a catalogue; the grid's headers name the items.
TableLayout onePerSchool(const char* name, const char* form, const char* title, engine::Structure cells)
{
    TableLayout l;
    l.name = name;
    l.kind = TableKind::Base;
    l.form = form;
    l.title = title;
    l.fields = record(true, 2, cells);
    l.key = RowKey::OnePerSchool;
    l.rowCount = 1;
    return l;
}

// Free rows under three-character codes; `catalogue` names the rows, its first
// seven records of the table being the head rows '100' to '700'.
TableLayout codedRows(const char* name, const char* form, const char* title, engine::Structure cells)
{
    TableLayout l;
    l.name = name;
    l.kind = TableKind::Base;
    l.form = form;
    l.title = title;
    l.fields = record(true, 3, cells);
    l.key = RowKey::Bh3;
    l.keyField = "bh";
    l.catalogue = "bhgjj2";
    l.tabcode = name;
    l.rowCount = 7;  // the head rows
    l.captionRows = 1;
    l.sheetField = 11;
    return l;
}

// 91, 921, 922, 93: supplements.
void addSupplements(std::vector<TableLayout>& out)
{
    // x19 is the floor area of the affiliated hospitals; the others are counts.
    TableLayout t91 = onePerSchool("gjj91", "高基91", "补充资料",
                                   numericCells({{1, 18, kCount}, {19, 19, kArea}, {20, 33, kCount}}));
    t91.fields.push_back(M("x34"));
    t91.rowColumns = {{"bhname", "编号名称"}, {"bh", "编号"}};
    static const char* const items[] = {
        "1.直属院(系)数",
        "2.博士后流动站",
        "3.博士点",
        "4.硕士点",
        "5.本科专业",
        "6.专科专业",
        "7.国家重点学科（一级）",
        "8.国家重点学科（二级）",
        "9.国家重点（培育）学科",
        "10.省、部重点学科（一级）",
        "11.省、部重点学科（二级）",
        "12.科研机构",
        "13.其中:国家重点实验室",
        "14.其中:国家工程研究中心",
        "15.省、部级设置的研究（院、所、中心）、实验室",
        "16.定期公开出版的专业刊物",
        "17.院士（人事关系在学校）",
        "18.医学院附属医院",
        "19.附属医院建筑面积",
        "20.附属医院床位数",
        "21.附属医院员工",
        "22.普通本专科在校学生中住宿生",
        "23.普通本专科招生数中普通预科生（转入）",
        "24.五年制高职（中等教育阶段）招生数",
        "25.其中：在中职校培养学生的招生数",
        "26.五年制高职（中等教育阶段）在校学生数",
        "27.1、其中：一年级",
        "28.其中：二年级",
        "29.其中：三年级",
        "30.2、其中：在中职校培养学生的在校学生数",
        "31.本校中职招生数（不含五年制高职生中职段）",
        "32.本校中职在校生数（不含五年制高职生中职段）",
        "33.外校租借本校校舍培养中职以上学历的在校生",
    };
    for (int i = 1; i <= 33; ++i)
        t91.values.push_back({x(i), items[i - 1]});
    out.push_back(std::move(t91));

    // x1 holds the head rows' labels and the catalogue names moved into it.
    TableLayout t921 = codedRows("gjj921", "高基921", "民办高校、独立学院校园占地权属情况",
                                 {C("x1", kNameWidth), N("x2", kArea.width, kArea.decimals)});
    t921.rowColumns = rowColumns();
    t921.values = numberedValues(2);
    t921.caption = {{0, 0, 1, 1, "编号名称"}, {0, 1, 1, 1, "编号"},
                    {0, col(1), 1, 1, "国有土地使用证号及说明"}, {0, col(2), 1, 1, "面积"}};
    out.push_back(std::move(t921));

    engine::Structure cells922 = {C("x1", kNameWidth)};
    for (const engine::Field& f : numericCells({{2, 6, kArea}}))
        cells922.push_back(f);
    TableLayout t922 = codedRows("gjj922", "高基922", "民办高校、独立学院建筑面积权属情况", cells922);
    t922.rowColumns = rowColumns();
    t922.values = numberedValues(6);
    t922.caption = {{0, 0, 1, 1, "编号名称"},          {0, 1, 1, 1, "编\n号"},
                    {0, col(1), 1, 1, "产权证书号及顺序号"}, {0, col(2), 1, 1, "合计"},
                    {0, col(3), 1, 1, "教学及辅助\n用房"},   {0, col(4), 1, 1, "行政办\n公用房"},
                    {0, col(5), 1, 1, "生活\n用房"},         {0, col(6), 1, 1, "教工\n住宅"}};
    out.push_back(std::move(t922));

    // No grid: the explanation is edited in a text box; x2 and x3 are the
    // installation's check flags, read from the table's first record.
    out.push_back(onePerSchool("gjj93", "高基93", "主要数据核查结果说明", {M("x1"), L("x2"), L("x3")}));
}

// 41 and 92: kept readable, no longer keyed.
void addRetired(std::vector<TableLayout>& out)
{
    out.push_back(fixedRow({"gjj41", "高基41", "资产情况", 4, true,
                            numericCells({{1, 3, kArea}, {4, 7, kBooks}, {8, 11, kCount}, {12, 14, kMoney}}),
                            {}, 0, RowHead::Grid, TableKind::Retired}));

    // Odd cells are areas; the even cell after each holds its certificate number.
    engine::Structure cells92;
    for (int i = 1; i <= 14; ++i)
        cells92.push_back(i % 2 ? N(x(i), kArea.width, kArea.decimals) : C(x(i), 30));
    TableLayout t92;
    t92.name = "gjj92";
    t92.kind = TableKind::Retired;
    t92.form = "高基92";
    t92.title = "民办高校、独立学院权属情况";
    t92.fields = record(true, 3, cells92);
    t92.key = RowKey::Bh3;
    t92.keyField = "bh";
    t92.rowColumns = rowColumns();
    t92.values = numberedValues(14);
    out.push_back(std::move(t92));
}

}  // namespace

void addOtherBaseLayouts(std::vector<TableLayout>& out)
{
    addNonDegree(out);
    addStaff(out);
    addResources(out);
    addSupplements(out);
    addRetired(out);
}

}  // namespace qv::model::tables
