// Damaged and hostile files: a clear error naming the file, never a crash.
#include "xlstest.h"
#include "support/tempdir.h"
#include "xls/biff.h"
#include "xls/cfb.h"
#include "xls/error.h"
#include "xls/reader.h"
#include "xls/template.h"
#include "xls/workbook.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>

namespace {

using namespace qv;

std::string ourWorkbook()
{
    xls::Workbook wb;
    xls::Sheet& s = wb.addSheet("表");
    for (int r = 1; r <= 40; ++r) {
        s.setText(r, 1, "学校" + std::to_string(r));
        s.setNumber(r, 2, r * 1.5);
    }
    s.merge(1, 1, 1, 3);
    return wb.bytes();
}

// Reads a file every way we read workbooks; true when all went through,
// false when each refusal was an XlsError naming the file.
bool readsOrRefuses(const std::filesystem::path& file)
{
    bool ok = true;
    auto refused = [&](const xls::XlsError& e) {
        ok = false;
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    };
    try {
        xls::readWorkbook(file);
    } catch (const xls::XlsError& e) {
        refused(e);
    }
    try {
        xls::TemplateWorkbook wb = xls::TemplateWorkbook::open(file);
        wb.setColumnText(2);
        wb.setText(3, 2, "x");
        wb.view();
        (void)wb.bytes();
    } catch (const xls::XlsError& e) {
        refused(e);
    }
    return ok;
}

TEST(Damaged, NotAWorkbookIsRefusedNamingTheFile)
{
    test::TempDir dir;
    const auto file = dir / "gjj211.xls";
    for (const std::string& bytes : {std::string(), std::string("xxdm\tx1\n10001\t5\n"), std::string(600, '\0'),
                                     std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\xFF')}) {
        test::writeFile(file, bytes);
        EXPECT_FALSE(readsOrRefuses(file));
    }
    EXPECT_FALSE(readsOrRefuses(dir / "missing.xls"));
}

TEST(Damaged, PasswordProtectedWorkbookIsRefused)
{
    test::TempDir dir;
    std::string stream = xls::cfb::readStream(ourWorkbook(), {"Workbook"}, "x");
    // A FILEPASS record (RC4) right after the globals BOF.
    std::vector<xls::biff::Record> recs;
    ASSERT_TRUE(xls::biff::splitRecords(stream, recs));
    const std::size_t at = recs[1].offset;
    xls::biff::Bytes fp;
    fp.u16(xls::biff::id::Filepass).u16(6).u16(1).u16(1).u16(1);
    stream.insert(at, fp.s);
    const auto file = dir / "locked.xls";
    test::writeFile(file, xls::cfb::write("Workbook", stream));
    try {
        xls::TemplateWorkbook::open(file);
        FAIL() << "no error";
    } catch (const xls::XlsError& e) {
        EXPECT_NE(std::string(e.what()).find("密码"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(readsOrRefuses(file));
}

TEST(Damaged, CutShortAnywhere)
{
    test::TempDir dir;
    const std::string good = ourWorkbook();
    const auto file = dir / "cut.xls";
    for (std::size_t n = 0; n < good.size(); n += 97) {
        test::writeFile(file, good.substr(0, n));
        readsOrRefuses(file);
    }
}

// Random bytes changed in our file and in one another program wrote: each
// reads or is refused with the file named.
TEST(Damaged, ChangedBytesNeverCrash)
{
    test::TempDir dir;
    const auto foreign = dir / "foreign.xls";
    xlstest::python(R"(import sys, xlwt
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('表')
for r in range(30):
    ws.write(r, 0, '学校%d' % r); ws.write(r, 1, r * 2.5); ws.write(r, 2, r)
ws.write_merge(31, 31, 0, 3, '合并')
wb.save(sys.argv[1])
)",
                    {foreign.string()});
    std::mt19937 rng(20240501);
    for (const std::string& good : {ourWorkbook(), test::readFile(foreign)}) {
        ASSERT_TRUE(readsOrRefuses([&] {
            const auto f = dir / "good.xls";
            test::writeFile(f, good);
            return f;
        }()));
        const auto file = dir / "bad.xls";
        for (int round = 0; round < 400; ++round) {
            std::string bytes = good;
            const int changes = 1 + static_cast<int>(rng() % 8);
            for (int k = 0; k < changes; ++k) {
                const std::size_t at = rng() % bytes.size();
                bytes[at] = static_cast<char>(rng() % 3 == 0 ? 0xFF : rng() & 0xFF);
            }
            test::writeFile(file, bytes);
            readsOrRefuses(file);
        }
    }
}

// What the reader makes of a file: its sheets and their sizes, or the
// refusal with the file's name left out.
std::string answer(const std::filesystem::path& file)
{
    try {
        std::string out;
        for (const xls::SheetValues& s : xls::readWorkbook(file))
            out += s.name + " " + std::to_string(s.rowCount()) + "x" + std::to_string(s.columnCount()) + ";";
        return out;
    } catch (const xls::XlsError& e) {
        std::string m = e.what();
        const std::size_t at = m.find(file.string());
        EXPECT_NE(at, std::string::npos) << m;
        if (at != std::string::npos)
            m.replace(at, file.string().size(), "*");
        return m;
    }
}

// Files found by fuzzing or made to upset a reader: each gives its one answer
// every time, and no more than its bytes can hold.
TEST(Damaged, KnownHostileFiles)
{
    const std::map<std::string, std::string> answers = {
        // A MULRK over a row's first cell, records that add up otherwise.
        {"freexl-stack.xls", "s 22x4;t 1x1;"},
        // 5.6 KB whose DIMENSIONS claims 436,207,616 rows.
        {"claims-436m-rows.xls",
         "无法读取EXCEL文件 *（文件已损坏：工作表 s 声明 436207616 行 1 列，超出EXCEL工作表的 65536 行 256 列）"},
    };
    const std::filesystem::path folder = QV_XLS_HOSTILE;
    int seen = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        const auto want = answers.find(name);
        ASSERT_NE(want, answers.end()) << name << " has no answer here";
        test::TempDir dir;
        const auto file = dir / name;
        std::filesystem::copy_file(e.path(), file);
        for (int round = 0; round < 3; ++round)
            EXPECT_EQ(answer(file), want->second) << name;
        readsOrRefuses(file);
        ++seen;
    }
    EXPECT_EQ(seen, static_cast<int>(answers.size()));
}

// Records that do not add up: each refused naming the file and what is wrong.
TEST(Damaged, RecordsThatDoNotAddUpAreRefused)
{
    using xls::biff::Bytes;
    namespace id = xls::biff::id;
    using xlstest::record;
    const std::string good = ourWorkbook();
    auto dimensions = [&](std::uint32_t rows, std::uint16_t cols) {
        return xlstest::editStream(good, [&](std::string& stream, const std::vector<xls::biff::Record>& recs) {
            for (const auto& r : recs)
                if (r.id == id::Dimensions)
                    stream.replace(r.offset + 4, 14, Bytes().u32(0).u32(rows).u16(0).u16(cols).u16(0).s);
        });
    };
    auto twoSheetsAtOnePlace = [] {
        xls::Workbook wb;
        wb.addSheet("甲").setText(1, 1, "x");
        wb.addSheet("乙").setText(1, 1, "y");
        return xlstest::editStream(wb.bytes(), [](std::string& stream, const std::vector<xls::biff::Record>& recs) {
            std::vector<std::size_t> at;
            for (const auto& r : recs)
                if (r.id == id::Boundsheet)
                    at.push_back(r.offset + 4);
            stream.replace(at[1], 4, stream.substr(at[0], 4));
        });
    };
    // One long text in many cells: 60 KB that would hold 65 MB.
    auto manyLongTexts = [] {
        xls::Workbook wb;
        xls::Sheet& s = wb.addSheet("s");
        const std::string text(32767, 'x');
        for (int r = 1; r <= 2000; ++r)
            s.setText(r, 1, text);
        return wb.bytes();
    };
    const std::uint32_t rk1 = (1 << 2) | 2, rk2 = (2 << 2) | 2;
    const struct {
        const char* what;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"rows past the format", dimensions(436207616, 3), "声明 436207616 行 3 列"},
        {"columns past the format", dimensions(40, 300), "声明 40 行 300 列"},
        {"a cell past column 256", xlstest::withRecords(good, record(id::Number, Bytes().u16(2).u16(256).u16(15).f64(1).s)),
         "第 3 行的单元格在第 257 列"},
        {"a MULRK whose last column disagrees",
         xlstest::withRecords(good, record(id::Mulrk, Bytes().u16(2).u16(5).u16(15).u32(rk1).u16(15).u32(rk2).u16(9).s)),
         "单元格记录损坏"},
        {"a shared string not there",
         xlstest::withRecords(good, record(id::Labelsst, Bytes().u16(2).u16(5).u16(15).u32(999).s)),
         "单元格引用的字符串不存在"},
        {"two sheets at one place", twoSheetsAtOnePlace(), "工作表 乙 的位置不正确"},
        {"more text than the bytes hold", manyLongTexts(), "单元格内容超出文件大小所能容纳的范围"},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        const auto file = dir / "bad.xls";
        test::writeFile(file, c.bytes);
        try {
            xls::readWorkbook(file);
            ADD_FAILURE() << c.what << ": read";
        } catch (const xls::XlsError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(file.string()), std::string::npos) << c.what << ": " << m;
            EXPECT_NE(m.find(c.says), std::string::npos) << c.what << ": " << m;
        }
    }
}

TEST(Damaged, LoopingSectorChainIsRefused)
{
    test::TempDir dir;
    std::string bytes = ourWorkbook();
    // The FAT: its first entry points back at itself.
    const std::uint32_t fatSector = xls::biff::get32(bytes, 76);
    const std::size_t at = (std::size_t{fatSector} + 1) * 512;
    std::memset(bytes.data() + at, 0, 4);
    const auto file = dir / "loop.xls";
    test::writeFile(file, bytes);
    EXPECT_FALSE(readsOrRefuses(file));
}

}  // namespace
