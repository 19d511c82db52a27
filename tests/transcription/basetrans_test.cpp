// The base-table engine on a fixed-row table (36) and a per-major table
// (214) under each grouping, totals worked out by hand, and its refusals.
#include "fixture.h"

#include "engine/paths.h"
#include "model/progs.h"

#include <algorithm>
#include <functional>
#include <tuple>

namespace qv::transcription::test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Total lines only: those without a school code.
Lines totalsOf(const Lines& all)
{
    Lines out;
    std::copy_if(all.begin(), all.end(), std::back_inserter(out),
                 [](const std::string& l) { return l.find("||") != std::string::npos; });
    return out;
}

class FixedRows : public Transcription {
protected:
    void SetUp() override
    {
        Transcription::SetUp();
        // 乙's row first: its province is the unit at province level.
        row("gjj36", kB, "02", "其中：女", {{1, 3}, {2, 1}});
        row("gjj36", kA, "01", "专任教师（甲）", {{1, 10}, {2, 2}});
        row("gjj36", kA, "02", "其中：女", {{1, 4}});
        row("gjj36", kA, "02", "其中：女", {{1, 1}});
        row("gjj36", kB, "01", "专任教师", {{1, 20}, {2, 5}});
        row("gjj36", kD, "01", "专任教师", {{1, 100}});
        row("gjj36", kE, "01", "专任教师", {{1, 1000}, {2, 7}});
        row("gjj36", kE, "03", "其他（戊）", {{1, 9}});
    }
};

struct Case {
    const char* grouping;
    Lines transcription;
    Lines findings;  // log lines below the header
};

const std::string kType11 = "  普通高等学校：本科院校：大学：";
const std::string kType12 = "  普通高等学校：本科院校：学院：";

const Case kFixedCases[] = {
    {"1",
     {" 专任教师（甲）||01|1130|14", "甲大学|10001|01|10|2", "乙学院|10002|01|20|5", "丙大学|10003|01|0|0",
      "丁学校|10004|01|100|0", "戊学院|10005|01|1000|7", " 其中：女||02|8|1", "甲大学|10001|02|5|0",
      "乙学院|10002|02|3|1", "丙大学|10003|02|0|0", "丁学校|10004|02|0|0", " 其他（戊）||03|9|0",
      "戊学院|10005|03|9|0"},
     {}},
    {"2",
     {kType11 + "专任教师（甲）||01|10|2", "甲大学|10001|01|10|2", "丙大学|10003|01|0|0",
      kType11 + "其中：女||02|5|0", "甲大学|10001|02|5|0", "丙大学|10003|02|0|0",
      kType12 + "专任教师||01|1020|12", "乙学院|10002|01|20|5", "戊学院|10005|01|1000|7",
      kType12 + "其中：女||02|3|1", "乙学院|10002|02|3|1", kType12 + "其他（戊）||03|9|0",
      "戊学院|10005|03|9|0", "  ：专任教师||01|100|0", "丁学校|10004|01|100|0", "  ：其中：女||02|0|0",
      "丁学校|10004|02|0|0"},
     {"错误的编码==》[99 ].", "错误的编码==》[99 ]."}},
    {"3",
     {"  ：专任教师||01|100|0", "丁学校|10004|01|100|0", "  ：其中：女||02|0|0", "丁学校|10004|02|0|0",
      "  Harnel：专任教师（甲）||01|1010|9", "甲大学|10001|01|10|2", "戊学院|10005|01|1000|7",
      "  Harnel：其中：女||02|5|0", "甲大学|10001|02|5|0", "  Harnel：其他（戊）||03|9|0", "戊学院|10005|03|9|0",
      "  北京市教育部门：专任教师||01|20|5", "乙学院|10002|01|20|5", "丙大学|10003|01|0|0",
      "  北京市教育部门：其中：女||02|3|1", "乙学院|10002|02|3|1", "丙大学|10003|02|0|0"},
     {"错误的编码==》[    ].", "错误的编码==》[    ]."}},
};

TEST_F(FixedRows, TranscriptionAndOverlayUnderEachGrouping)
{
    for (const Case& c : kFixedCases) {
        SCOPED_TRACE(std::string("grouping ") + c.grouping);
        level("1", c.grouping);
        transcribe("gjj36", true);
        EXPECT_EQ(lines("gjj36"), c.transcription);
        Lines logged = {header("gjj36")};
        logged.insert(logged.end(), c.findings.begin(), c.findings.end());
        EXPECT_EQ(log(), logged);

        transcribe("gjj36", false);
        EXPECT_EQ(lines("gjj36"), totalsOf(c.transcription));
        EXPECT_EQ(log(), logged);
    }
}

// The output table is the installation's: a field of another kind or width
// takes its values through the table's own fields.
TEST_F(FixedRows, AFieldOfAnotherTypeOrWidthTakesItsValueThroughTheRecord)
{
    const std::pair<const char*, std::function<void(engine::Field&)>> cases[] = {
        {"x2 a four-byte integer", [](engine::Field& f) { f = f.name == "x2" ? engine::I("x2") : f; }},
        {"x1 of fourteen digits", [](engine::Field& f) { f.width = f.name == "x1" ? 14 : f.width; }},
        {"the unit's name of 30 bytes", [](engine::Field& f) { f.width = f.name == "dwmc" ? 30 : f.width; }},
    };
    for (const auto& [what, edit] : cases) {
        SCOPED_TRACE(what);
        engine::Structure fields = model::layout("glgjj36").fields;
        for (engine::Field& f : fields)
            edit(f);
        engine::Table::create(model::tablePath("glgjj36"), fields);
        transcribe("gjj36", true);
        EXPECT_EQ(lines("gjj36"), kFixedCases[0].transcription);
        const engine::Structure kept = model::openTable("glgjj36").structure();
        ASSERT_EQ(kept.size(), fields.size());
        for (std::size_t k = 0; k < kept.size(); ++k) {
            EXPECT_EQ(kept[k].type, fields[k].type) << kept[k].name;
            EXPECT_EQ(kept[k].width, fields[k].width) << kept[k].name;
        }
    }
}

TEST_F(FixedRows, LinesCarryTheUnitAndTheHeaderOfTheLowestSchool)
{
    level("1", "2");
    transcribe("gjj36", true);
    EXPECT_EQ(field("gjj36", "dwdm"), Lines(17, "00"));
    EXPECT_EQ(field("gjj36", "dwmc"), Lines(17, "Harnel"));
    // 乙 (10002) is the lowest school of type 12; 戊 alone holds row 03.
    const Lines sponsor = field("gjj36", "xxjbz");
    const Lines province = field("gjj36", "provcode");
    EXPECT_EQ(sponsor[6], "911");
    EXPECT_EQ(province[6], "11");
    EXPECT_EQ(sponsor[11], "360");
    EXPECT_EQ(province[11], "12");
    // A zero line carries only the school's code, name, type and sponsor.
    EXPECT_EQ(field("gjj36", "xxmc")[2], "丙大学");
    EXPECT_EQ(province[2], "");
    EXPECT_EQ(field("gjj36", "xxmc")[0], "");
}

TEST_F(FixedRows, AnEmptyGroupingIsGroupingByRow)
{
    level("1", "");
    transcribe("gjj36", false);
    EXPECT_EQ(lines("gjj36"), totalsOf(kFixedCases[0].transcription));
    EXPECT_EQ(log(), Lines{header("gjj36")});
}

TEST_F(FixedRows, AnUnknownGroupingOrTheSchoolLevelLeavesTheTableAsItWas)
{
    transcribe("gjj36", false);
    const Lines before = lines("gjj36");
    level("1", "7");
    transcribe("gjj36", true);
    EXPECT_EQ(lines("gjj36"), before);
    EXPECT_EQ(log(), (Lines{header("gjj36"), "过录、迭加的分组代码[7 ]无效，请先选择按何种代码过录（迭加）!."}));

    level("3", "1");
    transcribe("gjj36", true);
    EXPECT_EQ(lines("gjj36"), before);
    EXPECT_EQ(log(), (Lines{header("gjj36"), std::string(kSchoolLevel)}));
}

TEST_F(FixedRows, MissingInputsAreSaidAndTheTableStaysAsItWas)
{
    transcribe("gjj36", false);
    const Lines before = lines("gjj36");
    fs::remove(engine::dataDir() / "gjj42.dbf");
    fs::remove(engine::localDir() / "xxjbz.dbf");
    level("1", "3");
    transcribe("gjj36", true);
    EXPECT_EQ(lines("gjj36"), before);
    EXPECT_EQ(log(), (Lines{header("gjj36"), "\\Quenvar\\data\\gjj42.dbf 不存在，不能生成正确表!.",
                            "\\Quenvar\\local\\xxjbz.dbf 不存在，不能生成正确表!."}));

    // The sponsor list is not read when grouping by row.
    level("1", "1");
    transcribe("gjj36", true);
    EXPECT_EQ(log(), (Lines{header("gjj36"), "\\Quenvar\\data\\gjj42.dbf 不存在，不能生成正确表!."}));

    // A folder in the place of a table, or of the level's table, is named as such.
    fs::create_directory(engine::dataDir() / "gjj42.dbf");
    transcribe("gjj36", true);
    EXPECT_EQ(log(), (Lines{header("gjj36"), "\\Quenvar\\data\\gjj42.dbf 是文件夹，不是表文件，不能生成正确表!."}));
    fs::remove(engine::localDir() / "flag1.dbf");
    fs::create_directory(engine::localDir() / "FLAG1.DBF");
    transcribe("gjj36", true);
    EXPECT_EQ(log(), (Lines{header("gjj36"), "\\Quenvar\\local\\flag1.dbf 是文件夹，不是表文件，不能生成正确表!."}));
    EXPECT_EQ(lines("gjj36"), before);
}

TEST_F(FixedRows, AtProvinceLevelTheUnitIsTheProvinceOfTheFirstStoredRow)
{
    level("2", "1");
    transcribe("gjj36", false);
    EXPECT_EQ(field("gjj36", "dwdm"), Lines(3, "11"));
    EXPECT_EQ(field("gjj36", "dwmc"), Lines(3, "北京市教育委员会"));
    EXPECT_EQ(log(), Lines{header("gjj36")});
}

TEST_F(FixedRows, AUnitMissingFromTheDepartmentsIsSaidAndLeftEmpty)
{
    {
        engine::Table units = model::openTable("prov_cod", engine::OpenMode::Exclusive);
        units.remove([](const engine::Record& r) { return r.trimmed("code1") == "00"; });
        units.pack();
        units.save();
    }
    transcribe("gjj36", false);
    EXPECT_EQ(field("gjj36", "dwdm"), Lines(3, ""));
    EXPECT_EQ(log(), (Lines{header("gjj36"), "请在行政辖区代码库中输入[国家级 ]代码及相关信息方可生成正确表!."}));

    // An empty base table: the zero lines of the schools, and the unit line of an empty table.
    model::createTable("gjj36");
    level("2", "1");
    transcribe("gjj36", false);
    EXPECT_EQ(lines("gjj36"), (Lines{" 专任教师||01|0|0", " 其中：女||02|0|0"}));
    EXPECT_EQ(log(), (Lines{header("gjj36"), "\\Quenvar\\data\\gjj36.dbf 表中无数据，不能生成正确表!."}));
}

TEST_F(FixedRows, ALabelCutAtTheFieldsWidthKeepsWholeCharacters)
{
    // "  " + "X" and 19 characters + "：" + 30 characters: 103 bytes, of
    // which the 80th is the first byte of the row name's 19th character.
    const std::string name = "X" + [] {
        std::string s;
        for (int i = 0; i < 19; ++i)
            s += "类";
        return s;
    }();
    std::string rowName;
    for (int i = 0; i < 30; ++i)
        rowName += "行";
    {
        engine::Table types = model::openTable("bxlx");
        engine::Record r = types.appendBlank();
        r.setText("bxlx", "98");
        r.setText("name1", name);
        types.save();
    }
    row("gjj36", {"10007", "庚学院", "98", "360"}, "01", rowName, {{1, 1}});
    level("1", "2");
    transcribe("gjj36", false);
    engine::Table t = model::openTable("glgjj36");
    const std::string want = "  " + name + "：" + rowName.substr(0, 18 * 3) + " ";
    bool found = false;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t.record(i).trimmed("bxlx") == "98" && t.record(i).trimmed("bh") == "01") {
            EXPECT_EQ(t.record(i).text("bhname"), want);
            found = true;
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(engine::gbkWidth(want), 80);
}

// A total that does not fit its field of the output table is said, naming
// the table's file, the line and the field and what to do, and the table
// keeps its old lines: one too wide for an installed table of one digit,
// which the table made anew takes, and one too wide for the table's twelve.
TEST_F(FixedRows, ATotalTooWideForTheTableIsSaidAndTheTableStaysAsItWas)
{
    const auto narrower = [] {
        engine::Structure narrow = model::layout("glgjj36").fields;
        for (engine::Field& f : narrow)
            if (f.name == "x1")
                f.width = 1;
        engine::Table t = engine::Table::create(model::tablePath("glgjj36"), narrow);
        t.appendBlank().setText("bhname", "上次的行");
        t.save();
    };
    const auto wider = [this] {
        model::createTable("glgjj36");
        transcribe("gjj36", false);
        // 101 more rows of 甲's of ten digits each: the total of row 01 takes
        // thirteen digits, one more than the table's twelve.
        for (int i = 0; i < 101; ++i)
            row("gjj36", kA, "01", "专任教师（甲）", {{1, 9999999999LL}});
    };
    const std::string file = (engine::localDir() / "glgjj36.dbf").string();
    const std::tuple<const char*, std::function<void()>, std::string> cases[] = {
        {"a field of one digit", narrower,
         "表文件 " + file + " 第 1 行的字段 x1 放不下数值 1130（宽度 1，小数 0），未写入该表；"
         "将该文件移走后再启动本系统，即重新建立表 glgjj36"},
        {"a total of thirteen digits", wider,
         "表文件 " + file + " 第 1 行的字段 x1 放不下数值 1010000001029（宽度 12，小数 0），未写入该表；"
         "该数值超出表 glgjj36 的宽度，请核对生成该表所依据的数据"},
    };
    for (const auto& [what, make, said] : cases) {
        SCOPED_TRACE(what);
        make();
        const std::string before = qv::test::readFile(file);
        transcribe("gjj36", false);
        EXPECT_EQ(qv::test::readFile(file), before);
        const Lines l = log();
        ASSERT_EQ(l.size(), 2u);
        EXPECT_EQ(l[1], said);
    }
}

TEST_F(FixedRows, AppendingUnderTheCallersHeader)
{
    model::startReport(45, "[基表迭加表生成报告]");
    transcribe("gjj36", false, false);
    level("3", "1");
    transcribe("gjj36", false, false);
    EXPECT_EQ(log(), (Lines{std::string(45, ' ') + "[基表迭加表生成报告]", std::string(kSchoolLevel)}));
}

// ---- a per-major table ----

class Majors : public Transcription {
protected:
    void SetUp() override
    {
        Transcription::SetUp();
        row("gjj214", kA, "001", "  总  计(甲)", {{1, 50}, {2, 5}});
        row("gjj214", kA, "450", "本科", {{1, 30}});
        row("gjj214", kA, "452", "  第一类", {{1, 30}});
        row("gjj214", kA, "4520806050", "软件工程", {{1, 30}});
        row("gjj214", kB, "001", "  总  计", {{1, 20}});
        row("gjj214", kB, "460", "专科", {{1, 20}});
        row("gjj214", kB, "4605901000", "", {{1, 20}});
        row("gjj214", kE, "001", "  总  计", {{1, 1000}});
    }
};

// The nine summary rows of 214 under a prefix, with the figures of 001, 450, 452 and 460.
Lines block(const std::string& prefix, const std::string& total, long long x001, long long x2, long long x450,
            long long x452, long long x460)
{
    auto n = [](long long v) { return std::to_string(v); };
    return {prefix + total + "||001|" + n(x001) + "|" + n(x2), prefix + "其中:女||002|0|0",
            prefix + "本科||450|" + n(x450) + "|0",           prefix + "其中:女||451|0|0",
            prefix + "第一类||452|" + n(x452) + "|0",         prefix + "第二类||453|0|0",
            prefix + "专科||460|" + n(x460) + "|0",           prefix + "其中:女||461|0|0",
            prefix + "分专业合计||462|0|0"};
}

Lines join(std::initializer_list<Lines> parts)
{
    Lines out;
    for (const Lines& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST_F(Majors, OverlayUnderEachGroupingListsTheSummaryRowsAlone)
{
    const struct {
        const char* grouping;
        Lines totals;
        int wrongCodes;
    } cases[] = {
        {"1", block(" ", "总  计(甲)", 1070, 5, 30, 30, 20), 0},
        // 11: 甲, 丙, 己; 12: 乙, 戊; 99: 丁.
        {"2",
         join({block(kType11, "总  计(甲)", 50, 5, 30, 30, 0), block(kType12, "总  计", 1020, 0, 0, 0, 20),
               block("  ：", "总  计", 0, 0, 0, 0, 0)}),
         9},
        // blank: 丁; 360: 甲, 戊, 己; 911: 乙, 丙.
        {"3",
         join({block("  ：", "总  计", 0, 0, 0, 0, 0), block("  Harnel：", "总  计(甲)", 1050, 5, 30, 30, 0),
               block("  北京市教育部门：", "总  计", 20, 0, 0, 0, 20)}),
         9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("grouping ") + c.grouping);
        level("1", c.grouping);
        transcribe("gjj214", false);
        EXPECT_EQ(lines("gjj214"), c.totals);
        EXPECT_EQ(static_cast<int>(log().size()), 1 + c.wrongCodes);
    }
}

TEST_F(Majors, TranscriptionListsEverySchoolOfTheSourcesUnderEveryRow)
{
    const struct {
        const char* grouping;
        Lines firstRow;  // the lines of the first group's row 001
        std::size_t size;
    } cases[] = {
        // 9 rows of 甲, 乙, 丙, 丁 and 己 (all rows of the sources count), 戊 under 001.
        {"1",
         {" 总  计(甲)||001|1070|5", "甲大学|10001|001|50|5", "乙学院|10002|001|20|0", "丙大学|10003|001|0|0",
          "丁学校|10004|001|0|0", "戊学院|10005|001|1000|0", "己学院|10006|001|0|0"},
         9 + 9 * 5 + 1},
        {"2", {kType11 + "总  计(甲)||001|50|5", "甲大学|10001|001|50|5", "丙大学|10003|001|0|0", "己学院|10006|001|0|0"},
         27 + 9 * 5 + 1},
        {"3", {"  ：总  计||001|0|0", "丁学校|10004|001|0|0"}, 27 + 9 * 5 + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("grouping ") + c.grouping);
        level("1", c.grouping);
        transcribe("gjj214", true);
        const Lines all = lines("gjj214");
        ASSERT_EQ(all.size(), c.size);
        EXPECT_EQ(Lines(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.firstRow.size())), c.firstRow);
        // No major row and no line of another group's school.
        for (const std::string& l : all)
            EXPECT_EQ(l.find("|4520806050|"), std::string::npos) << l;
    }
}

TEST_F(Majors, SchoolsOfAGroupAppearUnderItsTotalLinesOnly)
{
    level("1", "2");
    transcribe("gjj214", true);
    engine::Table t = model::openTable("glgjj214");
    std::string group;
    for (std::size_t i = 0; i < t.size(); ++i) {
        engine::Record r = t.record(i);
        if (r.trimmed("xxdm").empty())
            group = r.trimmed("bxlx");
        else
            EXPECT_EQ(r.trimmed("bxlx"), group) << r.trimmed("xxdm") << " " << r.trimmed("zydm");
    }
}

TEST(BaseTables, TheListOfTheRunsAndWindows)
{
    const auto& list = baseTables();
    ASSERT_EQ(list.size(), 27u);
    EXPECT_EQ(listEntry(list[0]), "gjj211  研究生分专业（领域）学生数");
    EXPECT_EQ(listEntry(list[8]), "gjj24   在校学生中其他情况");
    EXPECT_EQ(listEntry(list[9]), "gjj25   在职人员攻读博士、硕士学位分专业（领域）学生数");
    EXPECT_EQ(listEntry(list[26]), "gjj42   校舍情况");
    EXPECT_EQ(entryTable(listEntry(list[9])), "gjj25");
    std::vector<std::string> perMajor;
    for (const BaseTable& t : list)
        if (t.perMajor)
            perMajor.push_back(t.name);
    EXPECT_EQ(perMajor, (std::vector<std::string>{"gjj211", "gjj212", "gjj213", "gjj214", "gjj25"}));
    const BaseRun r = runOf(list[9], false, true);
    EXPECT_EQ(r.base, "\\Quenvar\\data\\gjj25.dbf");
    EXPECT_EQ(r.output, "\\Quenvar\\local\\glgjj25.dbf");
    EXPECT_TRUE(r.perMajor);
}

}  // namespace
}  // namespace qv::transcription::test
