// The files other than tables under a limit on the size of files (ulimit
// -f): a workbook, a print to a PDF file and a layout file that cannot be
// written whole are an error naming the file and saying it is too large; the
// old file stays as it was and nothing else is left. The engine has the
// signal of a file too large ignored, so the limit never ends the test.
#include "engine/paths.h"
#include "report/layoutfile.h"
#include "support/filelimit.h"
#include "support/tempdir.h"
#include "xls/desktop.h"
#include "xls/workbook.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using namespace qv;
namespace fs = std::filesystem;

std::map<std::string, std::string> filesIn(const fs::path& dir)
{
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file())
            out[e.path().filename().string()] = test::readFile(e.path());
    return out;
}

TEST(Limit, AWorkbookAPrintOrALayoutTooLargeIsAnErrorNamingItAndLeavesTheOldFile)
{
    test::TempDir root;
    engine::setRoot(root.path());
    engine::ensureTree();
    const fs::path dir = root / "out";
    fs::create_directories(dir);
    xls::Workbook wb;
    xls::Sheet& s = wb.addSheet("s");
    for (int r = 1; r <= 1000; ++r) {
        s.setText(r, 1, "第" + std::to_string(r) + "行");
        s.setNumber(r, 2, r);
    }
    const fs::path book = dir / "book.xls";
    wb.save(book);
    struct Case {
        const char* what;
        std::function<void()> write;
        std::string said;
    };
    for (const Case& c : std::vector<Case>{
             {"a workbook saved over one", [&] { wb.save(book); }, "无法写入文件 " + book.string() + "（文件太大）"},
             {"a workbook printed to a PDF file", [&] { xls::printWorkbook(book, 1, 0, dir / "book.pdf"); },
              "无法写入 PDF 文件 " + (dir / "book.pdf").string() + "（文件太大）"},
             {"a layout file written over one",
              [&] { report::writeLayoutFile(dir / "book.xls", std::string(20000, ' ')); },
              "无法写入文件 " + book.string() + "（文件太大）"},
         }) {
        SCOPED_TRACE(c.what);
        const auto before = filesIn(dir);
        std::string said;
        try {
            const test::FileSizeLimit limit(8192);
            c.write();
        } catch (const std::exception& e) {
            said = e.what();
        }
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(filesIn(dir), before);
    }
}

}  // namespace
