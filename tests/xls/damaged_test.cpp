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

// Files found by fuzzing that upset the reader behind ours.
TEST(Damaged, KnownHostileFiles)
{
    const std::filesystem::path folder = QUENVAR_XLS_HOSTILE;
    int seen = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        test::TempDir dir;
        const auto file = dir / e.path().filename().string();
        std::filesystem::copy_file(e.path(), file);
        EXPECT_FALSE(readsOrRefuses(file)) << file;
        ++seen;
    }
    EXPECT_GT(seen, 0);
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
