// A figure that another program stored and that is no number, in each kind
// of grid (fixed rows, per-major, coded rows, the one-row form with its
// memo): the grid opens with the cell shown empty and marked and says where
// it stands; the figure keyed over it is stored as a sound number, and one
// left unkeyed keeps its stored bytes through the save, but for a figure
// with a NUL inside in the per-major and coded grids, whose save waits for
// it to be keyed, with the keyboard on it.
#include "fixture.h"
#include "support/waits.h"

#include <cstring>

namespace {

using namespace qv;

// A cell of a school's row, by the row's key.
struct At {
    const char* key;
    const char* field;
};

struct UnreadCase {
    const char* table;
    const char* keyField;            // bh, or zydm for a per-major table
    std::vector<std::string> keys;   // the school's stored rows, in file order
    At keyed;                        // the figure keyed over
    At left;                         // the figure left as stored
};

class UnreadTest : public test::FormsTest {
protected:
    // The school's rows, every numeric cell 3.
    static void store(const UnreadCase& c)
    {
        engine::Table t = model::openTable(c.table);
        for (const std::string& key : c.keys) {
            engine::Record r = t.appendBlank();
            r.setText("xxdm", "10001");
            r.setText("xxmc", "学校10001");
            r.setText(c.keyField, key);
            for (const std::string& f : forms::cellFields(model::layout(c.table)))
                r.setNum(f, engine::Decimal(3));
        }
        t.save();
    }

    // The record of the school's row with this key.
    static std::size_t recordOf(engine::Table& t, const UnreadCase& c, const At& at)
    {
        for (std::size_t i = 0; i < t.size(); ++i)
            if (!t.record(i).deleted() && t.record(i).trimmed("xxdm") == "10001" &&
                t.record(i).trimmed(c.keyField) == at.key)
                return i;
        ADD_FAILURE() << c.table << " has no row " << at.key;
        return 0;
    }

    // Writes bytes that are no number over a stored figure, as another
    // program would; returns them.
    static std::string spoil(const UnreadCase& c, const At& at, const std::string& figure)
    {
        engine::Table t = engine::Table::open(model::tablePath(c.table), engine::OpenMode::Exclusive);
        const int f = t.field(at.field);
        const auto width = static_cast<std::size_t>(t.structure()[static_cast<std::size_t>(f)].width);
        const std::string bytes = std::string(width - figure.size(), ' ') + figure;
        std::memcpy(t.recordBytes(recordOf(t, c, at)) + t.fieldOffset(f), bytes.data(), width);
        t.save();
        return bytes;
    }

    // The line of the notice that names a figure of the stored table.
    static std::string line(const UnreadCase& c, const At& at, const std::string& bytes)
    {
        engine::Table t = engine::Table::open(model::tablePath(c.table));
        return "第 " + std::to_string(recordOf(t, c, at) + 1) + " 条记录的字段 " + at.field + "：“" + bytes + "”";
    }

    static QModelIndex cellOf(forms::EntryForm* f, const UnreadCase& c, const At& at)
    {
        for (int r = 0; r < f->model()->rowCount(); ++r)
            if (shown(f, r, c.keyField) == QString::fromLatin1(at.key))
                return f->model()->index(r, column(f, at.field));
        ADD_FAILURE() << "the grid shows no row " << at.key;
        return {};
    }

    static bool marked(forms::EntryForm* f, const QModelIndex& at)
    {
        const QColor c = f->model()->data(at, Qt::BackgroundRole).value<QColor>();
        return c.isValid() && c.red() - c.blue() > 60;
    }
};

TEST_F(UnreadTest, EachGridShowsAFigureThatIsNoNumberEmptyAndMarkedAndStoresTheFigureKeyedOverIt)
{
    const UnreadCase cases[] = {
        {"gjj231", "bh", {"01", "02", "03"}, {"02", "x4"}, {"03", "x1"}},
        // A cell that refuses input takes the figure over bytes that are no number.
        {"gjj27", "bh", {"01", "02", "03"}, {"02", "x1"}, {"01", "x3"}},
        {"gjj211", "zydm", {"112010102", "112010101"}, {"112010101", "x2"}, {"112010102", "x5"}},
        {"gjj921", "bh", {"101", "100"}, {"100", "x2"}, {"101", "x2"}},
        {"gjj91", "bh", {"01"}, {"01", "x19"}, {"01", "x2"}},
    };
    for (const UnreadCase& c : cases) {
        SCOPED_TRACE(c.table);
        messages.clear();
        store(c);
        const std::string keyedBytes = spoil(c, c.keyed, "10a0");
        const std::string leftBytes = spoil(c, c.left, "--7");
        const std::string keyedLine = line(c, c.keyed, keyedBytes);
        const std::string leftLine = line(c, c.left, leftBytes);

        forms::EntryForm* f = openGrid(c.table);
        ASSERT_NE(f, nullptr);
        activate(f);
        ASSERT_EQ(messages.size(), 1u);
        const std::string& said = messages[0];
        EXPECT_EQ(said.find("表 " + std::string(c.table) + " 中下列数据不是数值，在表格中显示为空并标为红色：\n"), 0u)
            << said;
        EXPECT_NE(said.find(keyedLine), std::string::npos) << said;
        EXPECT_NE(said.find(leftLine), std::string::npos) << said;
        EXPECT_NE(said.find("在该格输入数值并保存即可改正；未输入的格保存时保持原样。"), std::string::npos) << said;
        const QModelIndex keyed = cellOf(f, c, c.keyed);
        const QModelIndex left = cellOf(f, c, c.left);
        EXPECT_EQ(f->view()->currentIndex(), std::min(keyed, left)) << "the cursor on the first";
        EXPECT_EQ(QApplication::focusWidget(), f->view());
        for (const QModelIndex& at : {keyed, left}) {
            EXPECT_EQ(f->model()->data(at, Qt::DisplayRole).toString(), QString());
            EXPECT_TRUE(marked(f, at));
            EXPECT_TRUE(f->model()->flags(at) & Qt::ItemIsEditable);
        }

        // A figure typed over the unkeyed one and rubbed out again changes nothing.
        type(f, left.row(), c.left.field, "5");
        pressHere(Qt::Key_Backspace);
        pressHere(Qt::Key_Return);
        EXPECT_TRUE(marked(f, left));
        type(f, keyed.row(), c.keyed.field, "7");
        pressHere(Qt::Key_Return);
        EXPECT_FALSE(marked(f, keyed));
        EXPECT_EQ(f->model()->data(keyed, Qt::DisplayRole).toString(), QStringLiteral("7"));
        pressHere(Qt::Key_F7);
        {
            engine::Table t = engine::Table::open(model::tablePath(c.table));
            EXPECT_EQ(t.record(recordOf(t, c, c.keyed)).num(c.keyed.field), engine::Decimal(7));
            EXPECT_EQ(t.record(recordOf(t, c, c.left)).bytes(t.field(c.left.field)), leftBytes);
            for (const std::string& other : forms::cellFields(model::layout(c.table)))
                if (other != c.left.field && !(std::string(c.left.key) == c.keyed.key && other == c.keyed.field))
                    EXPECT_EQ(t.record(recordOf(t, c, c.left)).num(other), engine::Decimal(3)) << other;
        }
        // The grid after the save (the free-row grids open again and say it
        // again): the unkeyed figure still marked.
        forms::EntryForm* after = shownGrid(c.table);
        ASSERT_NE(after, nullptr);
        EXPECT_TRUE(marked(after, cellOf(after, c, c.left)));
        EXPECT_FALSE(marked(after, cellOf(after, c, c.keyed)));
        const bool reopens = forms::particulars(c.table).freeRows();
        EXPECT_EQ(messages.size(), reopens ? 2u : 1u) << ::testing::PrintToString(messages);
        if (reopens) {
            EXPECT_NE(messages.back().find(line(c, c.left, leftBytes)), std::string::npos) << messages.back();
            EXPECT_EQ(messages.back().find("10a0"), std::string::npos) << messages.back();
        }
        pressHere(Qt::Key_F9);
        EXPECT_EQ(windows::find(std::string(c.table) + "b"), nullptr);
    }
}

// What the box over the grid says a save does with a figure left unkeyed:
// a grid of fixed rows stores its bytes as they are, also with a NUL inside
// the figure; the save of free rows re-sorts them and cannot carry such a
// figure, which must be keyed first; other figures that are no number it
// carries.
TEST_F(UnreadTest, TheBoxSaysWhatTheSaveDoesWithTheFiguresLeftUnkeyed)
{
    const std::string nul("3\0" "08", 4);
    struct Case {
        UnreadCase c;
        std::string ending;  // the box's last line
    };
    const Case cases[] = {
        {{"gjj231", "bh", {"01", "02", "03"}, {"02", "x4"}, {"03", "x1"}},
         "在该格输入数值并保存即可改正；未输入的格保存时保持原样。"},
        {{"gjj212", "zydm", {"001", "210", "211"}, {"210", "x3"}, {"211", "x5"}},
         "在该格输入数值并保存即可改正；该格未输入数值时不能保存。"},
        {{"gjj921", "bh", {"101", "100"}, {"100", "x2"}, {"101", "x2"}},
         "在该格输入数值并保存即可改正；含有零字节（\\x00）的格未输入数值时不能保存，其余未输入的格保存时保持原样。"},
    };
    for (const Case& k : cases) {
        const UnreadCase& c = k.c;
        SCOPED_TRACE(c.table);
        messages.clear();
        store(c);
        const std::string keyed = spoil(c, c.keyed, nul);
        // The per-major grid's second figure has a NUL too; the coded grid's is another figure.
        const std::string left = spoil(c, c.left, std::string(c.table) == "gjj921" ? "--7" : nul);
        forms::EntryForm* f = openGrid(c.table);
        ASSERT_NE(f, nullptr);
        activate(f);
        ASSERT_EQ(messages.size(), 1u);
        const std::string& said = messages[0];
        ASSERT_GE(said.size(), k.ending.size());
        EXPECT_EQ(said.substr(said.size() - k.ending.size()), k.ending) << said;
        EXPECT_NE(said.find(line(c, c.keyed, engine::readableBytes(keyed))), std::string::npos) << said;
        if (forms::particulars(c.table).freeRows()) {
            pressHere(Qt::Key_F9);
            continue;
        }
        // The save of fixed rows keeps the bytes.
        pressHere(Qt::Key_F7);
        engine::Table t = engine::Table::open(model::tablePath(c.table));
        EXPECT_EQ(t.record(recordOf(t, c, c.keyed)).bytes(t.field(c.keyed.field)), keyed);
        EXPECT_EQ(t.record(recordOf(t, c, c.left)).bytes(t.field(c.left.field)), left);
        pressHere(Qt::Key_F9);
    }
}

// 保存S (Alt+S) in a per-major and a coded grid over a figure with a NUL
// inside, left unkeyed: the box names the cell and, once it is answered,
// the keyboard is on that cell: the figure typed next lands in it, Return
// takes it without the box again, and the save then stores it. In the
// per-major grid the code of an earlier row is rubbed out first: the box
// names the record as the box over the grid did, and the cursor is on it.
TEST_F(UnreadTest, AfterTheSaveIsRefusedTheKeyboardIsOnTheFigureItNames)
{
    struct Case {
        UnreadCase c;
        const char* rubbed;  // the row whose code is rubbed out; nullptr for none
    };
    const Case cases[] = {
        {{"gjj212", "zydm", {"001", "210", "211"}, {"211", "x3"}, {"210", "x2"}}, "001"},
        {{"gjj921", "bh", {"101", "100"}, {"100", "x2"}, {"101", "x2"}}, nullptr},
    };
    answerRealBoxesWithEnter();
    for (const Case& k : cases) {
        const UnreadCase& c = k.c;
        SCOPED_TRACE(c.table);
        messages.clear();
        store(c);
        spoil(c, c.keyed, std::string("9\0" "1", 3));
        const std::string number = [&] {
            engine::Table t = engine::Table::open(model::tablePath(c.table));
            return std::to_string(recordOf(t, c, c.keyed) + 1);
        }();
        forms::EntryForm* f = openGrid(c.table);
        ASSERT_NE(f, nullptr);
        activate(f);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.empty() && !QApplication::activeModalWidget(); },
                                    qv::test::kWaitGuardMs));
        flush();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("\n第 " + number + " 条记录的字段 " + c.keyed.field + "："), std::string::npos)
            << messages[0];
        const QModelIndex figure = cellOf(f, c, c.keyed);
        if (k.rubbed) {
            const QModelIndex code = cellOf(f, c, {k.rubbed, c.keyField});
            type(f, code.row(), c.keyField, "");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            pressHere(Qt::Key_Backspace);
            pressHere(Qt::Key_Return);
            ASSERT_EQ(f->model()->data(code, Qt::DisplayRole).toString(), QString());
        }
        // The cursor elsewhere; then Alt+S, the box answered with Enter.
        const QModelIndex elsewhere = cellOf(f, c, c.left);
        clickCell(f, elsewhere.row(), c.left.field);
        pressHere(Qt::Key_S, Qt::AltModifier);
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[1].find("数据没有保存成功，修改仍保留在表格中：表 " + std::string(c.table) + " 第 " + number +
                                   " 条记录"),
                  0u)
            << messages[1];
        EXPECT_NE(messages[1].find("的字段 " + std::string(c.keyed.field) + " 含有零字节（NUL）"), std::string::npos)
            << messages[1];
        EXPECT_EQ(QApplication::activeWindow(), f);
        EXPECT_EQ(QApplication::focusWidget(), f->view());
        EXPECT_EQ(f->view()->currentIndex(), figure);

        typeText("42");
        pressHere(Qt::Key_Return);
        EXPECT_EQ(messages.size(), 2u) << messages.back();
        EXPECT_EQ(f->model()->data(figure, Qt::DisplayRole).toString(), QStringLiteral("42"));
        pressHere(Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(messages.size(), 2u) << messages.back();
        {
            engine::Table t = engine::Table::open(model::tablePath(c.table));
            EXPECT_EQ(t.record(recordOf(t, c, c.keyed)).num(c.keyed.field), engine::Decimal(42));
        }
        EXPECT_EQ(rowsOf(c.table, "10001"), c.keys.size() - (k.rubbed ? 1 : 0));
        forms::EntryForm* after = shownGrid(c.table);
        ASSERT_NE(after, nullptr);
        pressHere(Qt::Key_F9);
        EXPECT_EQ(windows::find(std::string(c.table) + "b"), nullptr);
    }
}

}  // namespace
