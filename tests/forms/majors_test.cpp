// The per-major tables 211, 212, 213, 214 and 25: keying by major code, the
// padding rows, the category subtotals, the re-sort and the mapped codes.
#include "fixture.h"

#include "model/progs.h"

#include "forms/majors.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {

using namespace qv;

// A stored per-major row: school, code, cells x1.. in order, standard name.
struct MajorRow {
    std::string school;
    std::string zydm;
    std::vector<long> cells;
    std::string name = {};
};

class MajorsTest : public test::FormsTest {
protected:
    static void appendMajors(const std::string& table, const std::vector<MajorRow>& rows)
    {
        engine::Table t = model::openTable(table);
        for (const MajorRow& m : rows) {
            engine::Record r = t.appendBlank();
            r.setText("xxdm", m.school);
            r.setText("xxmc", "学校" + m.school);
            r.setText("zydm", m.zydm);
            r.setText("zydmname1", m.name);
            for (std::size_t i = 0; i < m.cells.size(); ++i)
                r.setNum("x" + std::to_string(i + 1), engine::Decimal(m.cells[i]));
        }
        t.save();
    }

    // The codes of a school's rows in file order.
    static std::vector<std::string> codes(const std::string& table, const std::string& school = "10001")
    {
        std::vector<std::string> out;
        engine::Table t = model::openTable(table);
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t.record(i).trimmed("xxdm") == school)
                out.push_back(t.record(i).trimmed("zydm"));
        return out;
    }

    // The cells x1.. of the first row of a school with this code.
    static std::vector<long> cellsOf(const std::string& table, const std::string& zydm,
                                     const std::string& school = "10001")
    {
        engine::Table t = model::openTable(table);
        const std::size_t n = model::layout(table).values.size();
        for (std::size_t i = 0; i < t.size(); ++i) {
            engine::Record r = t.record(i);
            if (r.trimmed("xxdm") != school || r.trimmed("zydm") != zydm)
                continue;
            std::vector<long> out;
            for (std::size_t c = 1; c <= n; ++c)
                out.push_back(static_cast<long>(r.num("x" + std::to_string(c)).toInt()));
            return out;
        }
        ADD_FAILURE() << table << " " << school << "/" << zydm << " missing";
        return {};
    }

    static std::string text(const std::string& table, const std::string& zydm, const std::string& field,
                            const std::string& school = "10001")
    {
        engine::Table t = model::openTable(table);
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t.record(i).trimmed("xxdm") == school && t.record(i).trimmed("zydm") == zydm)
                return engine::trimRight(t.record(i).text(field));
        ADD_FAILURE() << table << " " << school << "/" << zydm << " missing";
        return {};
    }

    // Types into a cell and presses Enter in its editor.
    static void enter(forms::EntryForm* f, int row, const std::string& field, const std::string& value)
    {
        type(f, row, field, value);
        QWidget* editor = f->view()->indexWidget(f->model()->index(row, column(f, field)));
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();  // the delegate commits on Enter through a queued call
    }

    // A small college major catalogue: code, name, mapped code, mapped name.
    static void installGxzydm()
    {
        // The test's own catalogue, in place of the shipped one.
        engine::Table t = model::openTable("gxzydm", engine::OpenMode::Exclusive);
        t.zap();
        for (const auto& [code, name, dz, namedz] : std::vector<std::array<const char*, 4>>{
                 {"0802010", "机械工程", "0802011", "机械设计制造"},
                 {"0802010", "重复的代码", "9999999", "不用"},
                 {"6001001", "高职甲", "", ""},
                 {"0101001", "哲学", "0101002", "哲学类"}}) {
            engine::Record r = t.appendBlank();
            r.setText("zydm", code);
            r.setText("zydmname", name);
            r.setText("zydmdz", dz);
            r.setText("zydmnamedz", namedz);
        }
        t.save();
    }

    static forms::CategoryRun run(const std::string& table)
    {
        return forms::generateCategories(forms::particulars(table), "10001");
    }

    static std::string yjName(const std::string& code)
    {
        engine::Table t = model::openTable("yjzydm");
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t.record(i).trimmed("zydm") == code)
                return engine::trimRight(t.record(i).text("zydmname"));
        ADD_FAILURE() << "yjzydm has no " << code;
        return {};
    }
};

using Codes = std::vector<std::string>;
using Cells = std::vector<long>;

TEST_F(MajorsTest, KeyingCodesFillsTheNamesAndOnlyKeyedRowsReachTheFile)
{
    model::globals().setLock(true);
    forms::EntryForm* f = openGrid("gjj211");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->model()->rowCount(), 1000);
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(waits.front(), "是否招收研究生？... ");
    const std::string philosophy = yjName("010101");

    // A major: both names, the code stored without its leading blanks, Enter to the own name.
    enter(f, 0, "zydm", "  112010101");
    EXPECT_EQ(shown(f, 0, "zydmname1").toStdString(), philosophy);
    EXPECT_EQ(shown(f, 0, "zydmname2").toStdString(), philosophy);
    EXPECT_EQ(shown(f, 0, "zydm"), QStringLiteral("112010101"));
    EXPECT_EQ(f->view()->currentIndex().column(), column(f, "zydmname2"));
    enter(f, 0, "zydmname2", "Own name");
    EXPECT_EQ(f->view()->currentIndex().column(), column(f, "nz"));
    // A summary code names itself; unknown codes are stored as typed with no name and no message.
    enter(f, 1, "zydm", "001");
    EXPECT_EQ(shown(f, 1, "zydmname1"), QStringLiteral("  总  计"));
    enter(f, 2, "zydm", "995010101");
    enter(f, 3, "zydm", "11");
    enter(f, 4, "zydm", "112999999");
    for (int r : {2, 3, 4})
        EXPECT_EQ(shown(f, r, "zydmname1"), QString()) << r;
    EXPECT_TRUE(messages.empty());
    // Retyping a code replaces the standard name and keeps the own name.
    enter(f, 0, "zydm", "112999998");
    EXPECT_EQ(shown(f, 0, "zydmname1"), QString());
    EXPECT_EQ(shown(f, 0, "zydmname2"), QStringLiteral("Own name"));
    // Figures typed into a row without a code are dropped at the save.
    type(f, 5, "x1", "9");
    enter(f, 2, "x9", "4");
    EXPECT_EQ(f->view()->currentIndex(), f->model()->index(3, column(f, "x9")));  // Enter in the last column moves on
    EXPECT_FALSE(f->model()->ownNameOpen());

    ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F7)));
    flush();
    // Only the keyed rows are in the file, sorted, with no deleted record left.
    EXPECT_EQ(codes("gjj211"), (Codes{"001", "11", "112999998", "112999999", "995010101"}));
    EXPECT_EQ(model::openTable("gjj211").size(), 5u);
    EXPECT_EQ(cellsOf("gjj211", "995010101")[8], 4);
    forms::EntryForm* g = grid("gjj211");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->model()->rowCount(), 1000);
    EXPECT_EQ(shown(g, 0, "zydm"), QStringLiteral("001"));
    EXPECT_EQ(shown(g, 5, "zydm"), QString());
    EXPECT_TRUE(model::globals().j1);

    // Clearing a code removes the row; keying and leaving with F9 stores nothing.
    enter(g, 1, "zydm", "");
    enter(g, 7, "zydm", "113010101");
    ASSERT_TRUE(g->pressKey(QKeySequence(Qt::Key_F9)));
    flush();
    EXPECT_EQ(codes("gjj211").size(), 5u);
    EXPECT_FALSE(model::globals().j1);
}

// However the code cell is left, the own name of its row takes the focus,
// opens and looks open at once; what is typed next goes into it.
TEST_F(MajorsTest, LeavingTheCodeCellAnyWayGivesTheOwnNameTheFocus)
{
    enum class Leave { Tab, Right, Down, Enter, Click, TypedThenTab, TypedThenEnter };
    for (Leave how : {Leave::Tab, Leave::Right, Leave::Down, Leave::Enter, Leave::Click, Leave::TypedThenTab,
                      Leave::TypedThenEnter}) {
        SCOPED_TRACE(static_cast<int>(how));
        forms::EntryForm* f = openGrid("gjj211");
        ASSERT_NE(f, nullptr);
        activate(f);
        forms::GridView* v = f->view();
        forms::GridModel* m = f->model();
        const QModelIndex code = m->index(0, column(f, "zydm"));
        const QModelIndex own = m->index(0, column(f, "zydmname2"));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(code).center());
        flush();
        ASSERT_EQ(v->currentIndex(), code);
        EXPECT_FALSE(m->flags(own) & Qt::ItemIsEnabled);  // closed until the code cell is left
        EXPECT_TRUE(m->data(own, Qt::BackgroundRole).isValid());  // and looks closed
        switch (how) {
        case Leave::Tab: QTest::keyClick(v, Qt::Key_Tab); break;
        case Leave::Right: QTest::keyClick(v, Qt::Key_Right); break;
        case Leave::Down: QTest::keyClick(v, Qt::Key_Down); break;
        case Leave::Enter: QTest::keyClick(v, Qt::Key_Return); break;
        case Leave::Click:
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(m->index(2, column(f, "x3"))).center());
            break;
        case Leave::TypedThenTab:
            typeText("001");
            pressHere(Qt::Key_Tab);
            break;
        case Leave::TypedThenEnter:
            typeText("001");
            pressHere(Qt::Key_Return);
            break;
        }
        flush();
        EXPECT_EQ(v->currentIndex(), own);
        EXPECT_TRUE(m->flags(own) & Qt::ItemIsEditable);
        EXPECT_FALSE(m->data(own, Qt::BackgroundRole).isValid());  // the enabled look, at once
        typeText("Own");
        pressHere(Qt::Key_Return);
        EXPECT_EQ(shown(f, 0, "zydmname2"), QStringLiteral("Own"));
        EXPECT_EQ(v->currentIndex(), m->index(0, column(f, "nz")));  // Enter in the own name goes on
        shell::closeAllDialogs();
        flush();
    }
}

// Each text cell takes no more than its field holds: the code (10 places in
// 212), the own name (60 GBK bytes: 30 Chinese characters) and the years of
// study (one place); what is typed beyond stops in the cell's editor.
TEST_F(MajorsTest, TextCellsStopAtTheirFieldsWidth)
{
    forms::EntryForm* f = openGrid("gjj212");
    ASSERT_NE(f, nullptr);
    activate(f);
    QTest::mouseClick(f->view()->viewport(), Qt::LeftButton, {},
                      f->view()->visualRect(f->model()->index(0, column(f, "zydm"))).center());
    flush();
    const QString name = QString(18, QChar(0x7532)) + QString(18, QChar(0x4e59));  // 36 characters
    struct Step {
        const char* field;
        QString typed;
        QString kept;
    };
    const Step steps[] = {
        {"zydm", QStringLiteral("21208061019"), QStringLiteral("2120806101")},
        {"zydmname2", name, name.left(30)},
        {"nz", QStringLiteral("45"), QStringLiteral("4")},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.field);
        ASSERT_EQ(f->view()->currentIndex().column(), column(f, s.field));
        typeChars(s.typed);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), s.kept);
        pressHere(Qt::Key_Return);
    }
    pressHere(Qt::Key_F7);
    EXPECT_EQ(text("gjj212", "2120806101", "zydmname2"), name.left(30).toStdString());
    EXPECT_EQ(text("gjj212", "2120806101", "nz"), "4");
}

TEST_F(MajorsTest, StoredRowsArePaddedUpToAThousand)
{
    std::vector<MajorRow> rows;
    for (int i = 0; i < 27; ++i)
        rows.push_back({"10001", "112" + std::to_string(100000 + i), {1}});
    for (int i = 0; i < 1001; ++i)
        rows.push_back({"10002", "112" + std::to_string(100000 + i), {1}});
    appendMajors("gjj211", rows);
    forms::EntryForm* f = openGrid("gjj211");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->model()->rowCount(), 1000);
    EXPECT_EQ(shown(f, 26, "zydm"), QStringLiteral("112100026"));
    EXPECT_EQ(shown(f, 27, "zydm"), QString());
    ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F9)));
    flush();
    f = openGrid("gjj211", "10002");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->model()->rowCount(), 1001);
}

TEST_F(MajorsTest, LookupsOfTable25AndOfTheCollegeTables)
{
    forms::EntryForm* f = openGrid("gjj25");
    ASSERT_NE(f, nullptr);
    enter(f, 0, "zydm", "512010101");
    EXPECT_EQ(shown(f, 0, "zydmname1").toStdString(), yjName("010101"));
    EXPECT_EQ(shown(f, 0, "zydmname2"), QString());  // table 25 never fills the own name
    enter(f, 1, "zydm", "112010101");                 // a code of table 211
    EXPECT_EQ(shown(f, 1, "zydmname1"), QString());
    shell::closeAllDialogs();
    flush();

    installGxzydm();
    struct Case {
        const char* table;
        const char* code;
        const char* name;
    };
    const Case cases[] = {
        {"gjj212", "2120802010", "机械工程"}, {"gjj212", "001", "  总  计"},
        {"gjj212", "2150802010", ""},         {"gjj212", "212080201", ""},
        {"gjj213", "3220802010", "机械工程"}, {"gjj213", "3240802010", ""},
        {"gjj214", "4626001001", "高职甲"},   {"gjj214", "450", "本科"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.code);
        EXPECT_EQ(forms::standardName(forms::particulars(c.table), c.code), c.name);
    }
    // Table 214's column 4 refuses input on every row.
    f = openGrid("gjj214");
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->model()->flags(f->model()->index(0, column(f, "x4"))) & Qt::ItemIsEditable);
    EXPECT_TRUE(f->model()->flags(f->model()->index(0, column(f, "x5"))) & Qt::ItemIsEditable);
}

TEST_F(MajorsTest, Table211SumsCategoriesAndKeepsRowsItCannotPlace)
{
    // x1 graduates; x5 = x6 + x7 + x8 is recomputed on every detail and women row.
    appendMajors("gjj211", {{"10001", "001", {500}},
                            {"10001", "112010101", {5, 0, 0, 0, 99, 1, 2, 3}},
                            {"10001", "110", {7}},
                            {"10001", "112010102", {1}},
                            {"10001", "123010101", {2, 0, 0, 0, 0, 4}},
                            {"10001", "111", {3}, "自己的名字"},
                            {"10001", "121", {1}},
                            {"10001", "110010101", {8}},
                            {"10001", "111010101", {9}},
                            {"10001", "115010101", {10}},
                            {"10001", "116010101", {}},  // unplaced and all zero: dropped
                            {"10001", "160", {0}},
                            {"10001", "112", {11}},
                            {"10002", "112010101", {70}}});
    const forms::CategoryRun r = run("gjj211");
    EXPECT_EQ(r.unplaced, (Codes{"110010101", "111010101", "115010101"}));
    EXPECT_NE(forms::categoryNotice(forms::particulars("gjj211"), r, forms::CategoryCommand::Generate).find("115010101"),
              std::string::npos);
    EXPECT_EQ(codes("gjj211"), (Codes{"001", "002", "110", "110010101", "111", "111010101", "112", "112010101",
                                      "112010102", "115010101", "120", "121", "123", "123010101"}));
    EXPECT_EQ(cellsOf("gjj211", "001"), (Cells{8, 0, 0, 0, 10, 5, 2, 3, 0}));
    EXPECT_EQ(cellsOf("gjj211", "002"), (Cells{4, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(cellsOf("gjj211", "110")[0], 6);
    EXPECT_EQ(cellsOf("gjj211", "112")[4], 6);
    EXPECT_EQ(cellsOf("gjj211", "112010101")[4], 6);
    EXPECT_EQ(cellsOf("gjj211", "120")[0], 2);
    EXPECT_EQ(cellsOf("gjj211", "123")[4], 4);
    EXPECT_EQ(cellsOf("gjj211", "115010101")[0], 10);
    EXPECT_EQ(cellsOf("gjj211", "112010101", "10002")[0], 70);  // another school untouched
    // Summary rows carry the catalogue name twice and a blank nz.
    EXPECT_EQ(text("gjj211", "111", "zydmname2"), text("gjj211", "111", "zydmname1"));
    EXPECT_NE(text("gjj211", "111", "zydmname2"), "自己的名字");
    EXPECT_EQ(text("gjj211", "111", "nz"), "");

    // A second run gives the same rows.
    const Codes before = codes("gjj211");
    run("gjj211");
    EXPECT_EQ(codes("gjj211"), before);
    EXPECT_EQ(cellsOf("gjj211", "001"), (Cells{8, 0, 0, 0, 10, 5, 2, 3, 0}));
}

TEST_F(MajorsTest, KeyRowNoDataAndAllZero)
{
    // Women rows only: 001 stays, with zeros, beside 002.
    appendMajors("gjj211", {{"10001", "111", {3}}});
    run("gjj211");
    EXPECT_EQ(codes("gjj211"), (Codes{"001", "002", "111"}));
    EXPECT_EQ(cellsOf("gjj211", "001")[0], 0);

    // Only summary rows: nothing collected, nothing changed.
    model::createTable("gjj211");
    appendMajors("gjj211", {{"10001", "001", {4}}, {"10001", "110", {4}}});
    const forms::CategoryRun none = run("gjj211");
    EXPECT_FALSE(none.collected);
    EXPECT_EQ(forms::categoryNotice(forms::particulars("gjj211"), none, forms::CategoryCommand::Merge),
              "此学校无分专业数据，不需要合并。");
    EXPECT_EQ(codes("gjj211"), (Codes{"001", "110"}));

    // All collected rows zero: the school ends without rows.
    model::createTable("gjj211");
    appendMajors("gjj211", {{"10001", "112010101", {}}, {"10001", "111", {}}});
    run("gjj211");
    EXPECT_TRUE(codes("gjj211").empty());

    // No table file: nothing done, nothing to tell.
    std::filesystem::remove(model::tablePath("gjj211").replace_extension(".dbf"));
    const forms::CategoryRun missing = run("gjj211");
    EXPECT_FALSE(missing.tableFound);
    EXPECT_EQ(forms::categoryNotice(forms::particulars("gjj211"), missing, forms::CategoryCommand::Generate), "");
    EXPECT_FALSE(engine::Table::exists(model::tablePath("gjj211")));
}

TEST_F(MajorsTest, Table25Table213AndTable214)
{
    // 25: x3 = x4 + x5 + x6; groups 1, 2, 4, 5 with one kind each.
    appendMajors("gjj25", {{"10001", "512010101", {1, 0, 0, 2, 3, 4}},
                           {"10001", "552010101", {2}},
                           {"10001", "511", {1}},
                           {"10001", "532010101", {6}}});
    forms::CategoryRun r = run("gjj25");
    EXPECT_EQ(r.unplaced, (Codes{"532010101"}));
    EXPECT_EQ(codes("gjj25"), (Codes{"001", "002", "510", "511", "512", "512010101", "532010101", "550", "552",
                                     "552010101"}));
    EXPECT_EQ(cellsOf("gjj25", "001"), (Cells{3, 0, 9, 2, 3, 4}));
    EXPECT_EQ(cellsOf("gjj25", "510"), (Cells{1, 0, 9, 2, 3, 4}));
    EXPECT_EQ(cellsOf("gjj25", "002")[0], 1);

    // 213: the forms of study total their two groups; x5 = x6 + ... + x11.
    appendMajors("gjj213", {{"10001", "3220802010", {1, 0, 0, 0, 50, 1, 1, 1, 1, 1, 1}},
                            {"10001", "3520802010", {2}},
                            {"10001", "321", {5}},
                            {"10001", "321", {4}},
                            {"10001", "3100802010", {7}}});
    r = run("gjj213");
    EXPECT_EQ(r.unplaced, (Codes{"3100802010"}));
    EXPECT_EQ(codes("gjj213"), (Codes{"001", "002", "310", "3100802010", "320", "321", "322", "3220802010", "340",
                                      "350", "352", "3520802010"}));
    EXPECT_EQ(cellsOf("gjj213", "001")[0], 3);
    EXPECT_EQ(cellsOf("gjj213", "001")[4], 6);
    EXPECT_EQ(cellsOf("gjj213", "3220802010")[4], 6);
    EXPECT_EQ(cellsOf("gjj213", "321")[0], 9);
    EXPECT_EQ(cellsOf("gjj213", "310")[0], 1);
    EXPECT_EQ(cellsOf("gjj213", "340")[0], 2);

    // 214: the example of its own generator, with a stray 420 row kept.
    appendMajors("gjj214", {{"10001", "4520802010", {10, 8, 5, 0, 1, 20}},
                            {"10001", "451", {4, 3, 2, 0, 0, 9}},
                            {"10001", "420", {1}}});
    r = run("gjj214");
    EXPECT_EQ(r.unplaced, (Codes{"420"}));
    EXPECT_EQ(codes("gjj214"), (Codes{"001", "002", "420", "450", "451", "452", "4520802010"}));
    for (const char* c : {"001", "450", "452", "4520802010"})
        EXPECT_EQ(cellsOf("gjj214", c), (Cells{10, 8, 5, 0, 1, 20})) << c;
    for (const char* c : {"002", "451"})
        EXPECT_EQ(cellsOf("gjj214", c), (Cells{4, 3, 2, 0, 0, 9})) << c;
}

TEST_F(MajorsTest, Table212SetsX6OnItsMajorsAndKeepsOtherCategories)
{
    // The major saved with x6 = 41 while x7..x11 add up to 40.
    appendMajors("gjj212", {{"10001", "2120802010", {10, 9, 12, 11, 0, 41, 12, 10, 9, 9, 0, 9}},
                            {"10001", "211", {6, 5, 7, 6, 0, 23, 7, 6, 5, 5, 0, 5}},
                            {"10001", "211", {4}},
                            {"10001", "2150802010", {1, 0, 0, 0, 0, 9, 2}},
                            {"10001", "2220802010", {3}},
                            {"10001", "2220802010", {5}}});
    const forms::CategoryRun r = run("gjj212");
    EXPECT_EQ(r.unplaced, (Codes{"2150802010"}));
    EXPECT_EQ(codes("gjj212"), (Codes{"001", "002", "210", "211", "212", "2120802010", "2150802010", "220", "222",
                                      "2220802010", "2220802010"}));
    const Cells major{10, 9, 12, 11, 0, 40, 12, 10, 9, 9, 0, 9};
    for (const char* c : {"210", "212", "2120802010"})
        EXPECT_EQ(cellsOf("gjj212", c), major) << c;
    EXPECT_EQ(cellsOf("gjj212", "001")[0], 18);
    EXPECT_EQ(cellsOf("gjj212", "001")[5], 40);
    EXPECT_EQ(cellsOf("gjj212", "211"), (Cells{10, 5, 7, 6, 0, 23, 7, 6, 5, 5, 0, 5}));
    EXPECT_EQ(cellsOf("gjj212", "002")[0], 10);
    EXPECT_EQ(cellsOf("gjj212", "222")[0], 8);
    EXPECT_EQ(cellsOf("gjj212", "2150802010")[5], 2);  // kept, its x6 set too
}

TEST_F(MajorsTest, Table212MapsItsCodesAfterEverySaveButAMergeAnsweredNo)
{
    installGxzydm();
    appendMajors("gjj212", {{"10002", "2226001001", {1}, "高职甲"}, {"10002", "2120101001", {1}, "哲学"}});
    forms::EntryForm* f = openGrid("gjj212");
    ASSERT_NE(f, nullptr);
    enter(f, 0, "zydm", "2120802010");
    enter(f, 1, "zydm", "001");
    enter(f, 2, "zydm", "2129999999");
    ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F7)));
    flush();
    EXPECT_EQ(text("gjj212", "2120802010", "zydmdz"), "2120802011");
    EXPECT_EQ(text("gjj212", "2120802010", "zydmnamedz"), "机械设计制造");
    EXPECT_EQ(text("gjj212", "001", "zydmdz"), "001");
    EXPECT_EQ(text("gjj212", "001", "zydmnamedz"), "  总  计");
    EXPECT_EQ(text("gjj212", "2129999999", "zydmdz"), "212");
    EXPECT_EQ(text("gjj212", "2129999999", "zydmnamedz"), "");
    // Every school's rows, not only the one keyed.
    EXPECT_EQ(text("gjj212", "2226001001", "zydmdz", "10002"), "222");
    EXPECT_EQ(text("gjj212", "2226001001", "zydmnamedz", "10002"), "高职甲");
    EXPECT_EQ(text("gjj212", "2120101001", "zydmdz", "10002"), "2120101002");

    // 分校合并 answered No (the default) saves but maps nothing.
    {
        engine::Table t = model::openTable("gjj212");
        for (std::size_t i = 0; i < t.size(); ++i)
            t.record(i).setText("zydmdz", "X");
        t.save();
    }
    f = grid("gjj212");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F10)));
    flush();
    EXPECT_EQ(text("gjj212", "001", "zydmdz"), "X");
    ASSERT_NE(grid("gjj212"), nullptr);
    // Any other saving key maps again.
    ASSERT_TRUE(grid("gjj212")->pressKey(QKeySequence(Qt::Key_F4)));
    flush();
    EXPECT_EQ(text("gjj212", "001", "zydmdz"), "001");
    EXPECT_NE(windows::find("gjj212a"), nullptr);
}

// A mapped code beyond ASCII is written as the text it is; the rows about it
// are mapped as stored bytes.
TEST_F(MajorsTest, Table212MapsACodeBeyondAsciiAsText)
{
    installGxzydm();
    {
        engine::Table t = model::openTable("gxzydm", engine::OpenMode::Exclusive);
        engine::Record r = t.appendBlank();
        r.setText("zydm", "0303030");
        r.setText("zydmname", "社会学");
        r.setText("zydmdz", "社");
        r.setText("zydmnamedz", "社会学类");
        t.save();
    }
    appendMajors("gjj212", {{"10001", "2120303030", {1}, "社会学"}, {"10001", "2120802010", {5}, "机械工程"}});
    ASSERT_TRUE(forms::mapMajorCodes(forms::particulars("gjj212")));
    EXPECT_EQ(text("gjj212", "2120303030", "zydmdz"), "212社");
    EXPECT_EQ(text("gjj212", "2120303030", "zydmnamedz"), "社会学类");
    EXPECT_EQ(text("gjj212", "2120802010", "zydmdz"), "2120802011");
    EXPECT_EQ(text("gjj212", "2120802010", "zydmnamedz"), "机械设计制造");
}

// The save of one school's grid in one rewrite leaves the table as the save,
// the leave step, the mapping and the re-sort each over the stored table did.
TEST_F(MajorsTest, Table212SavedInOneWriteAsStepByStep)
{
    installGxzydm();
    appendMajors("gjj212", {{"10002", "2226001001", {1}, "高职甲"},
                            {"10001", "2120802010", {5, 4}, "机械工程"},
                            {"10002", "2120101001", {1}, "哲学"},
                            {"10001", "001", {9}},
                            {"10003", "", {2}},
                            {"10001", "2120101001", {3}, "哲学"},
                            {"10003", "2129999999", {4}, "不在目录"},
                            {"10001", "", {0}},
                            {"10001", "2226001001", {7}, ""},
                            {"10002", "2150802010", {6}, "机械"}});
    {
        // Mappings gone stale, a row marked deleted, a code with leading blanks.
        engine::Table t = model::openTable("gjj212");
        t.record(0).setText("zydmdz", "X");
        t.record(2).setText("zydmnamedz", "旧名");
        t.record(6).setText("zydm", " 2129999999");
        t.setDeleted(9, true);
        t.save();
    }
    const std::filesystem::path file = model::tablePath("gjj212").replace_extension(".dbf");
    const std::string before = test::readFile(file);
    const forms::FormParticulars& p = forms::particulars("gjj212");
    forms::SchoolHeader h;
    h[0] = "10001";
    h[1] = "学校10001";
    const auto keyed = [&](forms::EntryBuffer& b) {
        engine::Record r = b.table().record(b.materialise(0));
        r.setNum("x1", engine::Decimal(11));
        b.table().record(b.materialise(b.size() - 1)).setText("zydm", "2120802010");
    };
    const auto records = [] {
        engine::Table t = model::openTable("gjj212");
        return t.size() ? std::string(t.rawRecord(0), t.size() * static_cast<std::size_t>(t.recordLength())) : "";
    };

    {
        forms::EntryBuffer b(p, h);
        keyed(b);
        b.save();
        b.leave();
    }
    ASSERT_TRUE(forms::mapMajorCodes(p));
    forms::resortSchool(p, "10001");
    const std::string stepByStep = records();

    test::writeFile(file, before);
    {
        forms::EntryBuffer b(p, h);
        keyed(b);
        // A write that fails stores nothing and keeps the edits for the next try.
        engine::testing::setBeforeReplace([](const engine::fs::path&) { throw engine::TableError("磁盘已满"); });
        EXPECT_THROW(b.saveAndLeave([&](engine::Table& t) { forms::afterSave(p, t, "10001"); }), engine::TableError);
        engine::testing::setBeforeReplace({});
        EXPECT_EQ(test::readFile(file), before);
        ASSERT_TRUE(b.isOpen());
        EXPECT_EQ(b.table().record(*b.recordAt(0)).num("x1"), engine::Decimal(11));
        bool mapped = false;
        b.saveAndLeave([&](engine::Table& t) { mapped = forms::afterSave(p, t, "10001"); });
        EXPECT_TRUE(mapped);
        EXPECT_FALSE(b.isOpen());
    }
    EXPECT_EQ(records(), stepByStep);
    EXPECT_EQ(text("gjj212", "2226001001", "zydmdz", "10002"), "222");
    EXPECT_EQ(text("gjj212", "2120101001", "zydmnamedz", "10002"), "哲学类");
}

// With the shipped catalogue a junior-college major gets the undergraduate
// major it is counted under, so its mapped code carries a discipline.
TEST_F(MajorsTest, Table212MapsJuniorCollegeMajorsOfTheShippedCatalogue)
{
    struct Case {
        const char* code;
        const char* mapped;
        const char* name;
    };
    const std::vector<Case> cases = {
        {"2225901080", "2220806050", "计算机科学与技术"},  // 软件技术
        {"2226302010", "2221007010", "护理学"},            // 护理
        {"2226601030", "2220502070", "日语"},              // 应用日语
    };
    forms::EntryForm* f = openGrid("gjj212");
    ASSERT_NE(f, nullptr);
    for (std::size_t i = 0; i < cases.size(); ++i)
        enter(f, static_cast<int>(i), "zydm", cases[i].code);
    ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F7)));
    flush();
    for (const Case& c : cases) {
        EXPECT_EQ(text("gjj212", c.code, "zydmdz"), c.mapped);
        EXPECT_EQ(text("gjj212", c.code, "zydmnamedz"), c.name);
    }
}

TEST_F(MajorsTest, GridKeysRunTheGeneratorAndAMissingCatalogueReopensTheGrid)
{
    model::globals().setLock(true);
    forms::EntryForm* f = openGrid("gjj211");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->buttonFor(QKeySequence(Qt::Key_F11)), nullptr);
    EXPECT_EQ(f->findChild<QPushButton*>("first"), nullptr);
    EXPECT_EQ(f->buttonFor(QKeySequence(Qt::Key_F12))->toolTip(),
              QStringLiteral("保存，自动求小计、总计，功能键F12或ALT+U"));
    enter(f, 0, "zydm", "112010101");
    type(f, 0, "x1", "5");
    ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F12)));
    flush();
    EXPECT_EQ(codes("gjj211"), (Codes{"001", "110", "112", "112010101"}));
    ASSERT_NE(grid("gjj211"), nullptr);

    // A row the generator cannot place is kept, and the grid says so.
    enter(grid("gjj211"), 6, "zydm", "115010101");
    type(grid("gjj211"), 6, "x1", "1");
    ASSERT_TRUE(grid("gjj211")->pressKey(QKeySequence(Qt::Key_F12)));
    flush();
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find("115010101"), std::string::npos);
    EXPECT_EQ(codes("gjj211"), (Codes{"001", "110", "112", "112010101", "115010101"}));

    // 分校合并 answered Yes runs the same generator.
    messages.clear();
    ui::setMessageHandler([this](const ui::Message& m) {
        messages.push_back(m.text);
        return m.buttons == ui::Buttons::YesNo ? ui::Answer::Yes : m.defaultAnswer;
    });
    f = grid("gjj211");
    enter(f, 4, "zydm", "112010101");  // over the stray row: the branch's row of the same major
    type(f, 4, "x1", "2");
    ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F10)));
    flush();
    EXPECT_EQ(codes("gjj211"), (Codes{"001", "110", "112", "112010101", "112010101"}));
    EXPECT_EQ(cellsOf("gjj211", "001")[0], 7);

    // Without the catalogue: a message, the rows as saved, the grid open again, the lock set.
    std::filesystem::remove(model::tablePath("bhzydm2").replace_extension(".dbf"));
    messages.clear();
    ASSERT_TRUE(grid("gjj211")->pressKey(QKeySequence(Qt::Key_F12)));
    flush();
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find("bhzydm2"), std::string::npos);
    EXPECT_EQ(codes("gjj211").size(), 5u);
    EXPECT_NE(grid("gjj211"), nullptr);
    EXPECT_TRUE(model::globals().j1);
}

TEST_F(MajorsTest, TheChainWalksThroughThePerMajorTables)
{
    // F6 from 211 to 221 through the college tables, F5 back; 24 and 25 stand next to each other.
    const std::vector<std::string> forward = {"gjj211", "gjj212", "gjj213", "gjj214", "gjj221"};
    forms::EntryForm* f = openGrid("gjj211");
    for (std::size_t i = 1; i < forward.size(); ++i) {
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F6)));
        flush();
        f = grid(forward[i]);
    }
    for (std::size_t i = forward.size() - 1; i-- > 0;) {
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F5)));
        flush();
        f = grid(forward[i]);
    }
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F5)));  // the last table of the chain
    flush();
    ASSERT_NE(windows::find("gjj93b"), nullptr);
    shell::closeAllDialogs();
    flush();

    f = openGrid("gjj24");
    ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F6)));
    flush();
    f = grid("gjj25");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F5)));
    flush();
    ASSERT_NE(grid("gjj24"), nullptr);
    shell::closeAllDialogs();
    flush();
    f = openGrid("gjj25");
    ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F4)));
    flush();
    EXPECT_NE(windows::find("gjj25a"), nullptr);
    shell::closeAllDialogs();
    flush();
    // 校验 shows the saving text first and names the grid to return to.
    progs::add("bchkgjj25", [](const progs::Args&) {});
    waits.clear();
    f = openGrid("gjj25");
    ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F8)));
    flush();
    EXPECT_EQ(field("xxdm1", "chkform"), "gjj25b");
    EXPECT_EQ(field("xxdm1", "chkxxdm"), "10001");
    EXPECT_NE(std::find(waits.begin(), waits.end(), "正在保存数据，请稍候。。。"), waits.end());
    EXPECT_TRUE(forms::particulars("gjj25").mergeTooltip().empty());
    EXPECT_EQ(forms::particulars("gjj25").next, "gjj261b");
}

// Keyed as a new user keys it, on a window that fits a screen of 1024 by
// 768: the code of the major of the longest name; its names read whole in
// their cells, and Enter and the arrow keys reach every figure, the grid and
// its caption scrolling sideways with the keyboard, to the last figure with
// its label over it (the grid shows a vertical scroll bar beside it).
TEST_F(MajorsTest, TheLongestMajorNameReadsWholeAndEveryFigureIsReachedByKeys)
{
    for (const char* table : {"gjj211", "gjj212", "gjj213", "gjj214", "gjj25"}) {
        SCOPED_TRACE(table);
        const forms::FormParticulars& p = forms::particulars(table);
        std::string major, name;
        {
            engine::Table t = model::openTable(p.perMajor.majorCatalogue);
            for (std::size_t i = 0; i < t.size(); ++i) {
                const std::string n = engine::trimRight(t.record(i).text("zydmname"));
                if (engine::gbkWidth(n) > engine::gbkWidth(name)) {
                    name = n;
                    major = t.record(i).trimmed("zydm");
                }
            }
        }
        const std::string code = p.perMajor.plan.details.front() + major;
        forms::EntryForm* f = openGrid(table);
        ASSERT_NE(f, nullptr);
        ShellTest::activate(f);
        EXPECT_LE(f->minimumSizeHint().width(), 1000);
        EXPECT_LE(f->minimumSizeHint().height(), 700);
        f->resize(f->minimumSizeHint());
        flush();
        forms::GridView* v = f->view();
        forms::GridModel* m = f->model();
        pressHere(Qt::Key_Tab);  // from the row-number box into the grid, on the code cell
        ASSERT_EQ(QApplication::focusWidget(), v);
        ASSERT_EQ(v->currentIndex(), m->index(0, column(f, "zydm")));
        typeText(code);
        pressHere(Qt::Key_Return);
        EXPECT_EQ(shown(f, 0, "zydmname1").toStdString(), name);
        std::vector<std::string> names = {"zydmname1"};
        if (p.perMajor.fillsOwnName)
            names.push_back("zydmname2");
        for (const std::string& field : names)
            EXPECT_TRUE(showsWhole(v, m->index(0, column(f, field)), QString::fromStdString(name))) << field;
        // Enter from the own name to the first figure, the arrow keys to the last.
        const int first = column(f, "x1");
        const int last = column(f, p.lastValueField());
        for (int i = 0; i < 4 && v->currentIndex().column() != first; ++i)
            pressHere(Qt::Key_Return);
        ASSERT_EQ(v->currentIndex().column(), first);
        for (int i = 0; i < 20 && v->currentIndex().column() != last; ++i)
            pressHere(Qt::Key_Right);
        ASSERT_EQ(v->currentIndex().column(), last);
        EXPECT_EQ(QApplication::activeWindow(), f);
        EXPECT_TRUE(QApplication::focusWidget() == v || v->isAncestorOf(QApplication::focusWidget()));
        EXPECT_TRUE(v->viewport()->rect().contains(v->visualRect(v->currentIndex())));
        QScrollBar* bar = v->horizontalScrollBar();
        EXPECT_GT(bar->value(), 0);
        auto* caption = f->findChild<QScrollArea*>(QStringLiteral("captionArea"));
        ASSERT_NE(caption, nullptr);
        EXPECT_NEAR(caption->horizontalScrollBar()->value(), bar->value(), 2);
        // The caption's label of the last figure stands over it.
        const std::vector<model::CaptionCell>& cells = p.layout().caption;
        const QList<QLabel*> labels = f->findChild<QWidget*>(QStringLiteral("captionBlock"))->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), static_cast<qsizetype>(cells.size()));
        int over = 0;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (cells[i].col != last || cells[i].colSpan != 1)
                continue;
            const int left = labels[static_cast<qsizetype>(i)]->mapTo(f, QPoint(0, 0)).x();
            EXPECT_NEAR(left, v->viewport()->mapTo(f, QPoint(v->columnViewportPosition(last), 0)).x(), 3);
            ++over;
        }
        EXPECT_EQ(over, 1);
        shell::closeAllDialogs();
        flush();
    }
}

TEST_F(MajorsTest, EveryRowPlanFitsItsCatalogue)
{
    for (const forms::FormParticulars& p : forms::allParticulars()) {
        if (!p.isPerMajor())
            continue;
        SCOPED_TRACE(p.table);
        const auto summary = forms::summaryRows(p);
        ASSERT_EQ(summary.size(), static_cast<std::size_t>(p.layout().rowCount));
        EXPECT_EQ(summary[0].first, "001");
        EXPECT_EQ(summary[1].first, "002");
        // A women or kind row sums its own category; a total row (kind 0) the details of its group or block.
        for (std::size_t k = 2; k < summary.size(); ++k) {
            const std::string& code = summary[k].first;
            const auto& pos = p.perMajor.plan.positions[k];
            if (code[2] != '0') {
                EXPECT_EQ(pos, (Codes{code}));
            } else {
                for (const std::string& c : pos)
                    EXPECT_EQ(c[0], code[0]) << code;
            }
        }
    }
}

}  // namespace

namespace {

using namespace qv;

class FixedRowSubtotalsTest : public test::FormsTest {};

TEST_F(FixedRowSubtotalsTest, SubtotalsWithoutDetailRowsChangeNothingAndSayWhy)
{
    // Row 01 is a total in 222 and 24 and a kept row in 232.
    struct Case {
        const char* table;
        const char* first;
    };
    for (const Case& c : {Case{"gjj222", "01"}, Case{"gjj24", "01"}, Case{"gjj232", "10"}}) {
        SCOPED_TRACE(c.table);
        append(c.table, {{"10001", c.first, {{"x2", 4}}}, {"10001", "34", {{"x2", 1}}}});
        const std::string why = forms::generateSubtotals(forms::particulars(c.table), "10001");
        EXPECT_NE(why.find(model::layout(c.table).form), std::string::npos);
        EXPECT_EQ(order(c.table), (std::vector<std::string>{std::string("10001/") + c.first, "10001/34"}));
        EXPECT_EQ(cell(c.table, "10001", c.first, "x2"), 4);
    }
    // From the grid: the reason is shown and the grid reopens on the rows.
    forms::EntryForm* f = openGrid("gjj24");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F11)));
    flush();
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find("未生成小计"), std::string::npos);
    EXPECT_EQ(rowsOf("gjj24", "10001"), 2u);
    EXPECT_NE(grid("gjj24"), nullptr);
}

}  // namespace
