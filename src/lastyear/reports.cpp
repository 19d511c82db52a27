// The four threshold reports as data: what each reads and what it writes.
#include "lastyear/threshold.h"

#include <array>
#include <string>
#include <vector>

namespace qv::lastyear {

namespace {

const std::vector<std::string> kAllSix = {"gjj231", "gjj261", "gjj31", "gjj411", "gjj412", "gjj42"};

// Row 01 of gjj261, gjj31, gjj411 and gjj42, codes of one kind.
std::vector<Gather> keyRows(const Kinds& kinds)
{
    std::vector<Gather> g;
    for (const char* t : {"gjj261", "gjj31", "gjj411", "gjj42"})
        g.push_back({t, {"01"}, kinds});
    return g;
}

// The same institution list in both years: rows of gjj231 (when given),
// then the key rows of the four tables.
SourceList lists(const std::vector<std::string>& presence, const std::vector<std::string>& rows231,
                 const Kinds& kinds)
{
    SourceList s;
    std::vector<Gather> g;
    if (!rows231.empty())
        g.push_back({"gjj231", rows231, kinds});
    for (Gather& k : keyRows(kinds))
        g.push_back(std::move(k));
    s.thisYear = {presence, g};
    s.lastYear = {presence, g};
    return s;
}

Read read(std::string table, std::string row, const Kinds& kinds, std::vector<std::string> cells,
          std::vector<std::string> figures)
{
    Read r;
    r.table = std::move(table);
    r.row = std::move(row);
    r.thisKinds = kinds;
    r.lastKinds = kinds;
    r.cells = std::move(cells);
    r.figures = std::move(figures);
    return r;
}

// Teachers, land, books, equipment, assets and buildings, in report order:
// the reads shared by the regular, adult and private reports.
std::vector<Read> resourceReads(const Kinds& kinds)
{
    Read buildings = read("gjj42", "01", kinds, {"x1", "x3"}, {"j1", "j2"});
    buildings.lastCells = {"x1"};
    buildings.lastFigures = {"j1"};
    return {
        read("gjj36", "01", kinds, {"x1", "x14"}, {"z1", "z2"}),
        read("gjj411", "01", kinds, {"x1", "x4", "x5", "x6", "x7", "x8", "x9", "x10", "x11", "x12"},
             {"b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "b9", "b9a"}),
        buildings,
        read("gjj412", "01", kinds, {"x1", "x2", "x3"}, {"b11", "b12", "b13"}),
    };
}

// The full-time teachers: growth and the carried-over figure.
std::vector<Section> teacherSections(const std::string& growthNumeral, const std::string& checkNumeral)
{
    return {
        growth("  " + growthNumeral + "、专任教师增长率超过警示值[", 2, "z2", "专任教师"),
        carried("  " + checkNumeral + "、今年报表中‘上学年报表专任教师’与上年数据中在‘专任教师’不相等的学校", 0,
                "z1", "z2", "上学年报表专任教师", "上年专任教师"),
    };
}

// The fifteen resource sections, numbered from the given numerals on;
// thresholds 3 to 16 of the report.
std::vector<Section> resourceSections(const std::array<const char*, 15>& numerals)
{
    auto n = [&](int i) { return std::string("  ") + numerals[static_cast<std::size_t>(i)]; };
    auto up = [&](int i, const char* name) { return n(i) + " 、" + name + "增长率超过警示值["; };
    auto stockHeading = [&](int i, const char* name) {
        return n(i) + "、今年报表中‘" + name + "’与‘当年新增’之差与上年数据中‘" + name + "’不相等的学校";
    };
    return {
        growth(n(0) + "、学校占地面积增长率超过警示值[", 3, "b1", "占地面积"),
        growth(up(1, "图书"), 4, "b2", "图书", true),
        stock(stockHeading(2, "图书"), 4, "b2", "b3", "图书", true),
        growth(up(3, "数字资源量"), 6, "b4", "数字资源量", true),
        growth(up(4, "电子图书"), 7, "b5", "电子图书", true),
        growth(up(5, "计算机数"), 8, "b6", "计算机数"),
        growth(up(6, "教学用计算机数"), 9, "b7", "教学用计算机数"),
        growth(up(7, "语音座位"), 10, "b8", "语音座位"),
        growth(up(8, "多媒体座位"), 11, "b9", "多媒体座位"),
        growth(up(9, "上网课程"), 12, "b9a", "上网课程"),
        growth(up(10, "固定资产"), 13, "b11", "固定资产", true),
        growth(up(11, "教学仪器"), 14, "b12", "教学仪器", true),
        stock(stockHeading(12, "教学仪器"), 14, "b12", "b13", "教学仪器", true),
        growth(up(13, "建筑面积"), 16, "j1", "建筑面积"),
        stock(stockHeading(14, "建筑面积"), 16, "j1", "j2", "建筑面积", false),
    };
}

std::vector<std::string> fields(const std::string& prefix, int from, int to)
{
    std::vector<std::string> f;
    for (int i = from; i <= to; ++i)
        f.push_back(prefix + std::to_string(i));
    return f;
}

// A count line: the label (its em dashes included) and the unit after each
// count; the right-hand label stands 12 blanks after the first unit and is
// the left one unless given.
CountLine countLine(const std::string& label, const std::string& unit, std::function<bool(const Identity&)> counts,
                const std::string& right = {}, const std::string& end = {})
{
    return {label + ">[", "]" + unit + std::string(12, ' ') + (right.empty() ? label : right) + ">[",
            "]" + unit + end, std::move(counts)};
}

ThresholdReport regular()
{
    ThresholdReport r;
    r.program = "chkgxhis";
    r.title = "《普通高等学校》数据‘与上年数据核查’报告";
    r.thresholds = fields("x", 1, 16);
    r.sources = lists(kAllSix, {"04", "05"}, "1");
    // This year's rows 04 and 05 of gjj231 place adult institutions on the
    // list too; they are counted by sponsor but never listed as new.
    r.sources.thisYear.gather.front().kinds = "15";
    r.newKinds = "1";
    r.sources.reads = {
        read("gjj231", "04", "1", {"x1", "x16"}, {"x1", "x2"}),
        read("gjj231", "05", "1", {"x1", "x16"}, {"x4", "x5"}),
    };
    for (Read& rd : resourceReads("1"))
        r.sources.reads.push_back(std::move(rd));

    r.countHeading = "  一、普通高等学校学校数";
    r.counts = {
        countLine("本年数据中收录的单位总数—", "个", typeIn({"11", "12", "22", "13", "14", "21"}),
              "本套数据中收录的单位总数—", " "),
        countLine("学校总数为————————", "所", typeIn({"11", "12", "22", "13", "14"})),
        countLine("  本科院校————————", "所", typeIn({"11", "12", "22"})),
        countLine("    其中：独立学院————", "个", typeIn({"22"})),
        countLine("  专科院校————————", "所", typeIn({"13", "14"})),
        countLine("    其中：高等职业学校——", "所", typeIn({"14"})),
        countLine("  中央部委所属——————", "所", bandBut(Band::Central, "21")),
        countLine("  地方所属————————", "所", bandBut(Band::Local, "21")),
        countLine("  民办——————————", "所", bandBut(Band::Private, "21")),
        countLine("另有其他机构数——————", "个", typeIn({"21"})),
    };

    r.sections = {
        growth("  四、在校生（本科）增长率超过警示值[", 1, "x2", "在校生数", false, true),
        growth("  五、在校生（专科）增长率超过警示值[", 1, "x5", "在校生数", false, true),
        carried("  六、今年报表中‘上学年报表在校学生数（普通本科）’与上年数据中‘在校学生数（普通本科）’不相等的学校", 0,
                "x1", "x2", "上学年报表在校生（普通本科）", "上年在校生（普通本科）"),
        carried("  七、今年报表中‘上学年报表在校学生数（普通专科）’与上年数据中‘在校学生数（普通专科）’不相等的学校", 0,
                "x4", "x5", "上学年报表在校生（普通专科）", "上年在校生（普通专科）"),
    };
    for (Section& s : teacherSections("八", "九"))
        r.sections.push_back(std::move(s));
    for (Section& s : resourceSections({"十", "十一", "十二", "十三", "十四", "十五", "十六", "十七", "十八", "十九",
                                        "二十", "二十一", "二十二", "二十三", "二十四"}))
        r.sections.push_back(std::move(s));
    return r;
}

ThresholdReport adult()
{
    ThresholdReport r = regular();
    r.program = "chkcrhis";
    r.title = "《成人高等学校》数据‘与上年数据核查’报告";
    const std::vector<Read> regularReads = r.sources.reads;
    r.sources = lists(kAllSix, {"01", "02", "03"}, "5");
    r.newKinds.clear();
    r.sources.reads = {
        read("gjj231", "06", "5", {"x1", "x16"}, {"x1", "x2"}),
        read("gjj231", "07", "5", {"x1", "x16"}, {"x4", "x5"}),
    };
    for (Read& rd : resourceReads("5"))
        r.sources.reads.push_back(std::move(rd));

    r.countHeading = "  一、成人高等学校学校数";
    r.counts = {
        countLine("本年数据中收录的单位总数—", "个", typeIn({"41", "42", "43", "44", "45", "46", "49"}),
              "本套数据中收录的单位总数—", " "),
        countLine("学校总数为————————", "所", typeIn({"41", "42", "43", "44", "45", "46"})),
        countLine("  职工高校————————", "所", typeIn({"41"})),
        countLine("  农民高校————————", "所", typeIn({"42"})),
        countLine("  管理干部学院——————", "所", typeIn({"43"})),
        countLine("  教育学院————————", "所", typeIn({"44"})),
        countLine("  独立函授学院——————", "所", typeIn({"45"})),
        countLine("  广播电视大学——————", "所", typeIn({"46"})),
        countLine("  中央部委所属——————", "所", bandBut(Band::Central, "49")),
        countLine("  地方所属————————", "所", bandBut(Band::Local, "49")),
        countLine("  民办——————————", "所", bandBut(Band::Private, "49")),
        countLine("另有其他机构数——————", "个", typeIn({"49"})),
    };

    // The student sections are the adult ones; the rest stay the regular report's.
    r.sections[0] = growth("  四、在校生（本科）增长率超过警示值[", 1, "x2", "在校生数（本科）", false, true);
    r.sections[1] = growth("  五、在校生（专科）增长率超过警示值[", 1, "x5", "在校生数（专科）", false, true);
    r.sections[2] = carried("  六、今年报表中‘上学年报表在校学生数（本科）’与上年数据中‘在校学生数（本科）’不相等的学校", 0,
                            "x1", "x2", "上学年报表在校生（本科）", "上年在校生（本科）");
    r.sections[3] = carried("  七、今年报表中‘上学年报表在校学生数（专科）’与上年数据中‘在校学生数（专科）’不相等的学校", 0,
                            "x4", "x5", "上学年报表在校生（专科）", "上年在校生（专科）");
    return r;
}

ThresholdReport graduate()
{
    ThresholdReport r;
    r.program = "chkyjhis";
    r.title = "《研究生基表》数据‘与上年数据核查’报告";
    r.thresholds = fields("x", 61, 64);
    r.sources = lists({"gjj231", "gjj261", "gjj31", "gjj411", "gjj42"}, {"01", "02", "03"}, "18");
    // A research institute takes part in every year it has a gathered row; a
    // regular institution only in a year with graduate students.
    r.sources.carried = "x16";
    r.sources.takesPart = [](const ListEntry& e) {
        return e.id.code.front() == '8' || (e.id.code.front() == '1' && !e.carried.isZero());
    };
    r.sources.readsAddRows = false;
    r.sources.reads = {
        read("gjj231", "01", "18", {"x1", "x16"}, {"b1", "b2"}),
        read("gjj231", "02", "18", {"x1", "x16"}, {"b3", "b4"}),
        read("gjj231", "03", "18", {"x1", "x16"}, {"b5", "b6"}),
        read("gjj37", "01", "18", {"x1"}, {"b7"}),
    };

    r.countHeading = "  一、研究生培养机构数";
    auto regularSchool = [](const Identity& id) { return id.code.front() == '1' && typeOf(id) != "21"; };
    auto institute = [](const Identity& id) { return id.code.front() == '8'; };
    r.counts = {
        countLine("本年数据中收录的单位总数—", "个",
              [=](const Identity& id) { return regularSchool(id) || institute(id); }, "本套数据中收录的单位总数—",
              " "),
        countLine("  普通高校————————", "所", regularSchool),
        countLine("  科研机构————————", "所", institute),
    };
    r.newHeading = "  二、今年新增加的学校(机构)";
    r.closedHeading = "  三、今年已撤并的学校(机构)";
    r.closedOpen = "学校[ ";
    r.closedArrow = "]——> ";
    r.growthHeadingEnd = "]的学校(机构)";

    auto carriedStudents = [](const char* numeral, const char* level, const char* now, const char* last) {
        return carried(std::string("  ") + numeral + "、今年报表中" + level +
                           "‘上学年报表在校学生数’与上年数据中‘在校学生数’不相等的学校(机构)",
                       0, now, last, "上学年报表在校生", "上年在校生");
    };
    r.sections = {
        growth("  四、博士在校生增长率超过警示值[", 1, "b2", "在校生数", false, true),
        carriedStudents("五", "博士", "b1", "b2"),
        growth("  六、硕士在校生增长率超过警示值[", 2, "b4", "在校生数", false, true),
        carriedStudents("七", "硕士", "b3", "b4"),
        growth("  八、研究生班在校生增长率超过警示值[", 3, "b6", "在校生数", false, true),
        carriedStudents("九", "研究生班", "b5", "b6"),
        growth("  十、研究生指导教师增长率超过警示值[", 4, "b7", "指导教师"),
    };
    return r;
}

ThresholdReport privateOther()
{
    ThresholdReport r;
    r.program = "chkmbhis";
    r.title = "《民办的其他高等教育机构》数据‘与上年数据核查’报告";
    r.thresholds = fields("x", 41, 58);
    r.sources = lists(kAllSix, {}, "6");
    r.sources.reads = {read("gjj261", "01", "6", {"x9"}, {"x2"})};
    for (Read& rd : resourceReads("6"))
        r.sources.reads.push_back(std::move(rd));

    r.countHeading = "  一、民办的其他高等教育机构数";
    r.counts = {countLine("本年数据中收录的机构总数—", "个", typeIn({"51", "52"}), "本套数据中收录的机构总数—", " ")};
    r.blankAfterCounts = true;

    r.sections = {growth("  四、自考助学班在校生增长率超过警示值[", 1, "x2", "自考助学班在校生数", false, true)};
    for (Section& s : teacherSections("五", "六"))
        r.sections.push_back(std::move(s));
    for (Section& s : resourceSections({"七", "八", "九", "十", "十一", "十二", "十三", "十四", "十五", "十六", "十七",
                                        "十八", "十九", "二十", "二十一"}))
        r.sections.push_back(std::move(s));
    return r;
}

}  // namespace

const std::vector<ThresholdReport>& thresholdReports()
{
    static const std::vector<ThresholdReport> reports = {regular(), adult(), graduate(), privateOther()};
    return reports;
}

}  // namespace qv::lastyear
