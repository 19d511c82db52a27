#include "fixture.h"

#include "codes/replacers.h"
#include "engine/paths.h"
#include "model/msglog.h"
#include "shell/msgwin.h"

#include <QPushButton>
#include <QTableWidget>

namespace qv::test {
namespace {

namespace fs = std::filesystem;

class ExcessTest : public CodesTest {
protected:
    // A key row (or another row) of a school in a base table, stamped with a type.
    static void keyRow(const std::string& table, const std::string& code, const std::string& type,
                       const std::string& key)
    {
        engine::Table t = model::openTable(table);
        engine::Record r = t.appendBlank();
        r.setText("xxdm", code);
        r.setText("bxlx", type);
        r.setText(t.hasField("zydm") ? "zydm" : "bh", key);
        t.save();
    }

    static std::vector<std::string> log() { return model::MessageLog().lines(); }

    static std::string block(const char* first, const std::vector<int>& n, const char* gap)
    {
        auto c = [](int v) {
            std::string s = std::to_string(v);
            return std::string(10 - s.size(), ' ') + s;
        };
        const std::string ten(10, ' ');
        return std::string(first) + "——>[" + c(n[0]) + "]个\n" +
               "普通高校单位总数为————————>[" + c(n[1]) + "]个  普通高校学校总数为————————>[" + c(n[2]) + "]所\n" +
               "普通高校中大学为————————>[" + c(n[3]) + "]所      学院为————————>[" + c(n[4]) + "]所\n" + ten +
               "专科学校为——————>[" + c(n[5]) + "]所      高职学校为————————>[" + c(n[6]) + "]所\n" + ten +
               "独立学院为——————>[" + c(n[7]) + "]所" + gap + "分校大专班——>[" + c(n[8]) + "]个\n" +
               "成人高校单位总数为————————>[" + c(n[9]) + "]个  成人高校学校总数为————————>[" + c(n[10]) + "]所\n" +
               "成人高校中职工高校————————>[" + c(n[11]) + "]所  农民高校为————————>[" + c(n[12]) + "]所\n" + ten +
               "管理干部学院——————>[" + c(n[13]) + "]所  教育学院————————>[" + c(n[14]) + "]所\n" + ten +
               "独立函授学院——————>[" + c(n[15]) + "]所  广播电视大学————————>[" + c(n[16]) + "]所\n" + ten +
               "成人高校中其他机构—————>[" + c(n[17]) + "]个\n" + "科研机构单位总数为—————>[" + c(n[18]) +
               "]个\n" + "民办的其他高等教育机构单位总数为—————>[" + c(n[19]) + "]个";
    }

    static std::string joined(const std::vector<std::string>& lines, std::size_t from, std::size_t count)
    {
        std::string out;
        for (std::size_t i = from; i < from + count && i < lines.size(); ++i)
            out += (i > from ? "\n" : "") + lines[i];
        return out;
    }
};

TEST_F(ExcessTest, ReportCountsEachCodeOnceAndListsTheCodesWithoutKeyRows)
{
    addSchool("10001", "甲大学", "11");
    addSchool("10002", "乙大学", "11");
    addSchool("10003", "丙大学", "11", "13普通高等学校：专科院校：高等专科学校");
    addSchool("10004", "丁大学", "11", "21普通高等学校：其他机构：分校、大专班");
    addSchool("10004", "丁大学重复", "11", "21普通高等学校：其他机构：分校、大专班");
    addSchool("10005", "戊学院", "11", "22普通高等学校：其他机构：独立学院");
    addSchool("50001", "职工大学", "11", "41成人高等学校：职工高校");
    addSchool("50002", "成人其他", "11", "49成人高等学校：其他机构");
    addSchool("60001", "民办机构", "11", "52");
    keyRow("gjj211", "10001", "11", "001");
    keyRow("gjj221", "10001", "12", "01");  // the first table's type holds
    keyRow("gjj921", "10002", "12", "100");  // data only in 921
    keyRow("gjj93", "10003", "13", "01");    // 93 is not scanned
    keyRow("gjj221", "10005", "22", "02");   // not a key row
    keyRow("gjj24", "50001", "41", "01");
    keyRow("gjj922", "50002", "49", "100");
    keyRow("gjj231", "60001", "52", "01");

    ASSERT_TRUE(codes::detectExcessCodes());
    EXPECT_EQ(waits, std::vector<std::string>{"正在进行高等教育代码表中多余代码检测，请稍候。。。"});
    const std::vector<std::string> lines = log();
    ASSERT_EQ(lines.size(), 33u);
    EXPECT_EQ(lines[0], std::string(30, ' ') + "高等教育代码表中多余代码检测报告");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(joined(lines, 2, 12),
              block("本套数据中收录的单位总数", {5, 2, 2, 1, 1, 0, 0, 0, 0, 2, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0}, "       "));
    EXPECT_EQ(lines[14], "");
    EXPECT_EQ(joined(lines, 15, 12),
              block("代码表中收录的单位总数", {8, 5, 4, 2, 0, 1, 0, 1, 1, 2, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0}, "      "));
    EXPECT_EQ(lines[27], "");
    EXPECT_EQ(lines[28], "");
    EXPECT_EQ(lines[29], "%%代码表中有下列单位，数据表中不包含下列单位，请检查是否合理或遗漏%%");
    EXPECT_EQ(lines[30], "代码(10003)---->丙大学");
    EXPECT_EQ(lines[31], "代码(10004)---->丁大学");
    EXPECT_EQ(lines[32], "代码(10005)---->戊学院");
    EXPECT_EQ(column("gjddm", "xxdm"), (std::vector<std::string>{"10003", "10004", "10005"}));
    EXPECT_EQ(column("gjddm", "yzbm"), (std::vector<std::string>{"*****", "*****", "*****"}));
    EXPECT_EQ(column("gjddm", "bxlx"), (std::vector<std::string>{"13", "21", "22"}));

    // The window: the log, then a deletion of one row per listed code.
    model::globals().setLock(true);
    windows::open("gjddm");
    flush();
    QWidget* w = windows::find("gjddm");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle().toStdString(), "报告");
    EXPECT_EQ(w->findChild<QTableWidget*>(QStringLiteral("grid"))->rowCount(), 33);
    std::vector<std::string> printed;
    auto previous = shell::setLinePrinter([&](const std::vector<std::string>& l) { printed = l; });
    w->findChild<QPushButton*>(QStringLiteral("print"))->click();
    shell::setLinePrinter(previous);
    EXPECT_EQ(printed, lines);
    waits.clear();
    w->findChild<QPushButton*>(QStringLiteral("delete"))->click();
    flush();
    EXPECT_EQ(messages.back(), "删除代码表中多余代码前请先备份。是否要删除代码表中多余代码？");
    EXPECT_EQ(waits.at(0), "删除完成！");
    EXPECT_EQ(column("gjj11", "xxmc"),
              (std::vector<std::string>{"甲大学", "乙大学", "丁大学重复", "职工大学", "成人其他", "民办机构"}));
    // The rerun lists the code held twice again, and the window is back.
    EXPECT_EQ(column("gjddm", "xxdm"), std::vector<std::string>{"10004"});
    ASSERT_NE(windows::find("gjddm"), nullptr);
    EXPECT_TRUE(model::globals().j1);

    ui::setMessageHandler([this](const ui::Message& m) {
        messages.push_back(m.text);
        return ui::Answer::No;
    });
    waits.clear();
    windows::find("gjddm")->findChild<QPushButton*>(QStringLiteral("delete"))->click();
    flush();
    EXPECT_EQ(waits, std::vector<std::string>{"正在进行高等教育代码表中多余代码检测，请稍候。。。"});
    EXPECT_EQ(column("gjj11", "xxdm").size(), 6u);
    windows::find("gjddm")->findChild<QPushButton*>(QStringLiteral("exit"))->click();
    flush();
    EXPECT_EQ(windows::find("gjddm"), nullptr);
    EXPECT_FALSE(model::globals().j1);
}

TEST_F(ExcessTest, RowsMarkedDeletedCountUntilAPack)
{
    addSchool("10001", "甲大学", "11");
    addSchool("10002", "乙大学", "11");
    keyRow("gjj211", "10001", "11", "001");
    markDeleted("gjj211", 0);  // 10001's key row
    markDeleted("gjj11", 1);   // 10002's code
    ASSERT_TRUE(codes::detectExcessCodes());
    const std::vector<std::string> lines = log();
    const auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
    EXPECT_TRUE(has("本套数据中收录的单位总数——>[         1]个"));
    EXPECT_TRUE(has("代码表中收录的单位总数——>[         2]个"));
    EXPECT_TRUE(has("代码(10002)---->乙大学"));
    EXPECT_FALSE(has("代码(10001)---->甲大学"));
}

TEST_F(ExcessTest, WithoutExcessCodesTheListIsEmpty)
{
    addSchool("10001", "甲大学", "11");
    keyRow("gjj211", "10001", "11", "001");
    ASSERT_TRUE(codes::detectExcessCodes());
    const std::vector<std::string> lines = log();
    ASSERT_EQ(lines.size(), 29u);
    EXPECT_EQ(lines[27], "");
    EXPECT_EQ(lines[28], "");
    ASSERT_TRUE(engine::Table::exists(engine::localDir() / "gjddm"));
    EXPECT_TRUE(column("gjddm", "xxdm").empty());
    EXPECT_EQ(codes::deleteExcessCodes(), std::optional<std::size_t>(0));
    EXPECT_EQ(column("gjj11", "xxdm").size(), 1u);
}

TEST_F(ExcessTest, AStoppedRunLeavesNoListToDeleteBy)
{
    addSchool("10001", "甲大学", "11");
    ASSERT_TRUE(codes::detectExcessCodes());
    ASSERT_EQ(column("gjddm", "xxdm"), std::vector<std::string>{"10001"});

    const fs::path table = engine::dataDir() / "gjj922";
    fs::remove(table.string() + ".dbf");
    EXPECT_FALSE(codes::detectExcessCodes());
    EXPECT_EQ(log(), (std::vector<std::string>{std::string(30, ' ') + "高等教育代码表中多余代码检测报告",
                                               table.string() + ".dbf 不存在  无法检测"}));
    EXPECT_FALSE(engine::Table::exists(engine::localDir() / "gjddm"));

    model::globals().setLock(true);
    windows::open("gjddm");
    flush();
    ASSERT_NE(windows::find("gjddm"), nullptr);
    windows::find("gjddm")->findChild<QPushButton*>(QStringLiteral("delete"))->click();
    flush();
    EXPECT_EQ(messages.back(), "多余代码检测没有完成，无法删除代码表中多余代码！");
    EXPECT_EQ(column("gjj11", "xxdm"), std::vector<std::string>{"10001"});

    fs::remove(engine::dataDir() / "gjj11.dbf");
    EXPECT_FALSE(codes::detectExcessCodes());
    EXPECT_EQ(log().back(), (engine::dataDir() / "gjj11").string() + ".dbf 不存在  无法校验");
}

}  // namespace
}  // namespace qv::test
