// From the base tables to paper: the menu's base transcription, then its
// print by print number, each print-out captured as a PDF.
#include "fixture.h"

#include "report/report.h"
#include "support/pdftext.h"

namespace qv::test {
namespace {

class PrintFlowTest : public IntegrationTest {
protected:
    static void rowOf(const std::string& school, const std::string& bh, const std::string& name, int x1)
    {
        engine::Table t = model::openTable("gjj231");
        engine::Record r = t.appendBlank();
        r.setText("xxdm", school);
        r.setText("xxmc", school == "10001" ? "甲大学" : "乙大学");
        r.setText("bxlx", "11");
        r.setText("xxjbz", "360");
        r.setText("provcode", "11");
        r.setText("bh", bh);
        r.setText("bhname", name);
        r.setNum("x1", engine::Decimal(x1));
        t.save();
    }
};

TEST_F(PrintFlowTest, TranscriptionOfTheMenuPrintsByItsNumber)
{
    addSchool("10001", "甲大学");
    addSchool("10002", "乙大学");
    rowOf("10001", "01", "博士研究生", 7);
    rowOf("10002", "01", "博士研究生", 5);
    rowOf("10001", "02", "硕士研究生", 11);
    shell::setControl("flag1", {{"level1", "1"}, {"djgllevel", "1"}});
    shell::runCommand("基表过录 > 全部基表过录");
    flush();
    shell::closeAllDialogs();
    model::globals().setLock(false);

    shell::setControl("xxdm1", {{"glbh", "01"}});
    report::setCapture(root / "out");
    shell::runCommand("预览打印报表 > 基表过录表打印 > 全部基表过录表打印");
    flush();
    const auto& c = report::captures();
    const auto at = std::find_if(c.begin(), c.end(), [](const report::Capture& p) { return p.job == "glpgjj231"; });
    ASSERT_NE(at, c.end());
    const std::string text = pdfText(at->pdf, 0, 0, PdfText::Drawn);
    EXPECT_NE(text.find("博士研究生 01 12"), std::string::npos) << text;  // the total line
    EXPECT_NE(text.find("甲大学 01 7"), std::string::npos) << text;
    EXPECT_NE(text.find("乙大学 01 5"), std::string::npos) << text;
    EXPECT_EQ(text.find("硕士研究生"), std::string::npos) << text;
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_FALSE(model::globals().j1);
    report::setCapture({});
}

}  // namespace
}  // namespace qv::test
