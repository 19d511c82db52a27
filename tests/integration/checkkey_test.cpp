// The check key of every entry grid the program registers: the table's check
// runs for the school, bxxerr1 opens on its log, and its return button
// brings the same grid back.
#include "fixture.h"

#include <QLineEdit>

#include <regex>

namespace qv::test {
namespace {

class CheckKeyTest : public IntegrationTest {};

// The entry grids gjjNNNb; gjj11b is the code editor.
std::vector<std::string> entryGrids()
{
    // Matched against the whole window name, so a name with other characters before gjj or after
    // the b is left out.
    static const std::regex grid("gjj[0-9]+b");
    std::vector<std::string> out;
    for (const std::string& n : windows::names())
        if (std::regex_match(n, grid) && n != "gjj11b")
            out.push_back(n.substr(0, n.size() - 1));
    return out;
}

// A table takes one of three ways through the loop: gjj93 has no check key, a table without a bchk
// program gets one message and its grid again, and the others go through bxxerr1. The first two
// close their windows themselves before going on to the next table.
TEST_F(CheckKeyTest, EveryGridChecksItsSchoolAndComesBackFromTheMessageWindow)
{
    addSchool("10001", "甲大学");
    const std::vector<std::string> tables = entryGrids();
    // Without a lower bound an empty list would pass with nothing checked.
    ASSERT_GE(tables.size(), 10u);
    for (const std::string& table : tables) {
        SCOPED_TRACE(table);
        // Emptied for each table, so that the counts below hold this table's messages alone.
        messages.clear();
        forms::EntryForm* f = chooseSchool(table, "10001");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->findChild<QLineEdit*>("xxdm")->text(), QStringLiteral("10001"));
        if (table == "gjj93") {
            // No check of table 93: F8 presses nothing.
            EXPECT_FALSE(f->pressKey(QKeySequence(Qt::Key_F8)));
            shell::closeAllDialogs();
            flush();
            continue;
        }
        ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F8)));
        if (!progs::has("bchk" + table)) {
            // A check not provided yet is said, and the grid comes back on the saved rows.
            flush();
            ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(messages);
            EXPECT_EQ(messages.back(), "程序 bchk" + table + " 尚未提供");
            EXPECT_EQ(field("xxdm1", "chkform"), table + "b");
            forms::EntryForm* back = grid(table);
            ASSERT_NE(back, nullptr);
            EXPECT_GT(back->model()->rowCount(), 0);
            EXPECT_TRUE(model::globals().j1);
            shell::closeAllDialogs();
            flush();
            continue;
        }
        shell::MessageWindow* w = messageWindow("bxxerr1");
        // back() of an empty vector is undefined, hence the test for empty; the line below needs
        // none, as its text is evaluated only when messages is not empty.
        ASSERT_NE(w, nullptr) << (messages.empty() ? std::string() : messages.back());
        EXPECT_TRUE(messages.empty()) << messages.front();
        EXPECT_EQ(field("xxdm1", "chkxxdm"), "10001");
        EXPECT_EQ(field("xxdm1", "chkform"), table + "b");
        const auto lines = log();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), checkHeader(table));
        EXPECT_EQ(w->shownLines(), lines);
        // The grid is gone while bxxerr1 is up, so f must not be used from here on; the grid that
        // comes back is looked up anew.
        EXPECT_EQ(windows::find(table + "b"), nullptr);
        EXPECT_TRUE(model::globals().j1);

        ASSERT_TRUE(w->pressKey(QKeySequence(Qt::ALT | Qt::Key_R)));
        flush();
        EXPECT_EQ(windows::find("bxxerr1"), nullptr);
        forms::EntryForm* back = grid(table);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->findChild<QLineEdit*>("xxdm")->text(), QStringLiteral("10001"));
        ASSERT_TRUE(back->pressKey(QKeySequence(Qt::Key_F9)));
        flush();
        // j1 was still true with the message window open; it must be false once F9 has been
        // handled.
        EXPECT_FALSE(model::globals().j1);
        shell::closeAllDialogs();
        flush();
    }
}

// 下一张表 and 上一张表 walk the chain of grids both ways, on the same school.
TEST_F(CheckKeyTest, TheNextTableAndBackReturnToTheSameGrid)
{
    addSchool("10001", "甲大学");
    int walked = 0;
    for (const std::string& table : entryGrids()) {
        SCOPED_TRACE(table);
        messages.clear();
        forms::EntryForm* f = chooseSchool(table, "10001");
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F6)));
        flush();
        QWidget* next = windows::current();
        if (!messages.empty()) {
            // The registry's message, as a menu command says it.
            EXPECT_EQ(messages.size(), 1u) << ::testing::PrintToString(messages);
            // rfind from position 0 matches only at the start, so 窗口 gjj212b 尚未提供 passes and the
            // same words further on in a message do not.
            EXPECT_TRUE(messages.back().rfind("窗口 gjj", 0) == 0 && messages.back().find("b 尚未提供") != std::string::npos)
                << messages.back();
            EXPECT_EQ(next, nullptr) << next->objectName().toStdString();
            EXPECT_FALSE(model::globals().j1);
        } else {
            // The cast gives null both for no window and for one of another type; the failure text
            // tells the two apart.
            auto* g = dynamic_cast<forms::EntryForm*>(next);
            ASSERT_NE(g, nullptr) << (next ? next->objectName().toStdString() : "nothing") << " opened";
            ASSERT_EQ(g->mode(), forms::EntryForm::Mode::Grid) << g->objectName().toStdString();
            // A key that left the same grid open would pass the checks before this one.
            EXPECT_NE(g->objectName().toStdString(), table + "b");
            EXPECT_EQ(g->findChild<QLineEdit*>("xxdm")->text(), QStringLiteral("10001"));
            ASSERT_TRUE(g->pressKey(QKeySequence(Qt::Key_F5)));
            flush();
            forms::EntryForm* back = grid(table);
            ASSERT_NE(back, nullptr) << "from " << g->objectName().toStdString();
            EXPECT_EQ(back->findChild<QLineEdit*>("xxdm")->text(), QStringLiteral("10001"));
            // Reached only when the way back found the grid, since a failed ASSERT leaves the
            // whole test.
            ++walked;
        }
        shell::closeAllDialogs();
        flush();
        // The globals outlive a turn of the loop and no F9 is pressed here, so the lock is cleared
        // by hand for the next table.
        model::globals().setLock(false);
    }
    // Tables answered by a message are not counted; without this bound the test would pass even if
    // every table ended that way.
    EXPECT_GE(walked, 8);
}

}  // namespace
}  // namespace qv::test
