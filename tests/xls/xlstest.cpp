#include "xlstest.h"

#include "support/tempdir.h"
#include "xls/cfb.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <sys/wait.h>

namespace qv::xlstest {

namespace {

std::string quote(const std::string& s)
{
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out.push_back(c);
    }
    return out + "'";
}

}  // namespace

std::string python(const std::string& program, const std::vector<std::string>& args)
{
    test::TempDir dir;
    const auto script = dir / "run.py";
    test::writeFile(script, program);
    std::string cmd = "/usr/bin/python3 " + quote(script.string());
    for (const std::string& a : args)
        cmd += " " + quote(a);
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) {
        ADD_FAILURE() << "cannot run python";
        return {};
    }
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    const int rc = ::pclose(p);
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << "python failed:\n" << program;
    return out;
}

std::vector<std::string> xlrdCells(const std::filesystem::path& file)
{
    static const char* const program = R"(import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sh = book.sheet_by_index(0)
out = []
kinds = {xlrd.XL_CELL_TEXT: 'text', xlrd.XL_CELL_NUMBER: 'number', xlrd.XL_CELL_BOOLEAN: 'bool',
         xlrd.XL_CELL_BLANK: 'blank', xlrd.XL_CELL_EMPTY: 'empty'}
for r in range(sh.nrows):
    for c in range(sh.ncols):
        cell = sh.cell(r, c)
        if cell.ctype == xlrd.XL_CELL_EMPTY:
            continue
        v = repr(cell.value) if cell.ctype == xlrd.XL_CELL_NUMBER else str(cell.value)
        fmt = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
        out.append('%d\t%d\t%s\t%s\t%s' % (r + 1, c + 1, kinds.get(cell.ctype, '?'), v.replace('\n', '\\n'), fmt))
for r1, r2, c1, c2 in sh.merged_cells:
    out.append('merge\t%d\t%d\t%d\t%d' % (r1 + 1, c1 + 1, r2, c2))
sys.stdout.buffer.write(('\n'.join(out) + '\n').encode('utf-8'))
)";
    std::vector<std::string> lines;
    std::stringstream in(python(program, {file.string()}));
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

std::string xlrdCell(const std::vector<std::string>& cells, int row, int col)
{
    const std::string prefix = std::to_string(row) + "\t" + std::to_string(col) + "\t";
    for (const std::string& l : cells)
        if (l.rfind(prefix, 0) == 0)
            return l.substr(prefix.size());
    return {};
}

bool xlrdReady()
{
    return std::system("/usr/bin/python3 -c 'import xlrd, xlwt' >/dev/null 2>&1") == 0;
}

std::string editStream(const std::string& xlsBytes, const StreamEdit& edit)
{
    const std::string before = xls::cfb::readStream(xlsBytes, {"Workbook"}, "edit");
    std::vector<xls::biff::Record> recs;
    EXPECT_TRUE(xls::biff::splitRecords(before, recs));
    std::string stream = before;
    edit(stream, recs);
    return xls::cfb::write("Workbook", stream);
}

std::string withRecords(const std::string& xlsBytes, const std::string& records)
{
    return editStream(xlsBytes, [&](std::string& stream, const std::vector<xls::biff::Record>& recs) {
        for (auto r = recs.rbegin(); r != recs.rend(); ++r)
            if (r->id == xls::biff::id::Eof) {
                stream.insert(r->offset, records);
                return;
            }
        ADD_FAILURE() << "no EOF";
    });
}

std::string record(std::uint16_t id, const std::string& data)
{
    return xls::biff::Bytes().u16(id).u16(static_cast<unsigned>(data.size())).s + data;
}

namespace {

using xls::biff::Bytes;

Bytes cellAt(int row, int col)
{
    return Bytes().u16(static_cast<unsigned>(row - 1)).u16(static_cast<unsigned>(col - 1)).u16(15);
}

std::string formula(int row, int col, const std::string& result)
{
    Bytes b = cellAt(row, col);
    b.s += result;
    b.u16(0).u32(0).u16(0);  // flags, cache, an empty expression
    return record(xls::biff::id::Formula, b.s);
}

// A result that is no number: its kind, its value.
std::string special(unsigned kind, unsigned value)
{
    return Bytes().u8(kind).u8(0).u8(value).u8(0).u16(0).u16(0xFFFF).s;
}

}  // namespace

std::string errorCell(int row, int col, unsigned code)
{
    return record(xls::biff::id::Boolerr, cellAt(row, col).u8(code).u8(1).s);
}

std::string formulaNumber(int row, int col, double v)
{
    return formula(row, col, Bytes().f64(v).s);
}

std::string formulaLogical(int row, int col, bool v)
{
    return formula(row, col, special(1, v ? 1 : 0));
}

std::string formulaError(int row, int col, unsigned code)
{
    return formula(row, col, special(2, code));
}

std::string formulaText(int row, int col, std::u16string_view text)
{
    return formulaWithoutResult(row, col) + record(xls::biff::id::String, Bytes().str16(text).s);
}

std::string formulaEmptyText(int row, int col)
{
    return formula(row, col, special(3, 0));
}

std::string formulaWithoutResult(int row, int col)
{
    return formula(row, col, special(0, 0));
}

}  // namespace qv::xlstest
