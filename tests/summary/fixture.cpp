#include "summary/fixture.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "engine/text.h"
#include "model/install.h"
#include "model/layout.h"
#include "model/msglog.h"
#include "model/progs.h"
#include "summary/summary.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qv::summary::test {

namespace fs = std::filesystem;

namespace {

// The shipped tables installed once per test program, copied for each test.
const fs::path& installed()
{
    static qv::test::TempDir dir;
    static const bool made = [] {
        engine::setRoot(dir.path());
        model::installShipped();
        return true;
    }();
    (void)made;
    return dir.path();
}

Fields schoolOf(const std::string& code)
{
    Fields f = {{"xxdm", code},         {"xxmc", "学校" + code}, {"provcode", "11"}, {"provname", "北京市"},
                {"xzlb", "01"},         {"xxjbz", "360"},       {"xxjbzname", "教育部"}, {"xz", "4"},
                {"yzbm", "100083"},     {"xxdz", "学院路" + code}, {"lxdh", "010-6200" + code.substr(1)},
                {"dzxx", code + "@edu.cn"}, {"xxxz", "校长" + code}, {"tbr", "填表人" + code}};
    switch (code.empty() ? ' ' : code[0]) {
    case '5': f["bxlx"] = "41"; break;
    case '8': f["bxlx"] = "10"; break;
    case '6':
        f["bxlx"] = "51";
        f["xxjbz"] = "999";
        break;
    default: f["bxlx"] = "11"; break;
    }
    return f;
}

void setFirst(const std::string& name, const Fields& fields)
{
    engine::Table t = engine::Table::open(model::tablePath(name), engine::OpenMode::Exclusive);
    if (t.size() == 0)
        t.appendBlank();
    for (const auto& [f, v] : fields)
        t.record(0).setText(f, v);
    t.save();
}

}  // namespace

Matrix matrix(int rows, int cols, std::initializer_list<Nonzero> cells)
{
    Matrix m(static_cast<std::size_t>(rows), std::vector<long>(static_cast<std::size_t>(cols)));
    for (const Nonzero& c : cells)
        m.at(static_cast<std::size_t>(c.row - 1)).at(static_cast<std::size_t>(c.col - 1)) += c.value;
    return m;
}

Matrix operator+(Matrix a, const Matrix& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t k = 0; k < a[i].size(); ++k)
            a[i][k] += b.at(i).at(k);
    return a;
}

Matrix operator-(Matrix a, const Matrix& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t k = 0; k < a[i].size(); ++k)
            a[i][k] -= b.at(i).at(k);
    return a;
}

Matrix at(int rows, int cols, std::initializer_list<int> at, const Placed& cells)
{
    Matrix m = matrix(rows, cols, {});
    for (int r : at)
        for (const auto& [c, v] : cells)
            m.at(static_cast<std::size_t>(r - 1)).at(static_cast<std::size_t>(c - 1)) += v;
    return m;
}

Placed triples(int first, int part, std::initializer_list<long> measures)
{
    Placed p;
    for (const long v : measures) {
        p.push_back({first, v});
        p.push_back({first + part, v});
        first += 3;
    }
    return p;
}

void expectBuild(Root& root, const std::string& program, const std::string& table, const std::vector<std::string>& lines,
                 const Matrix& expected, const std::string& headerCode)
{
    SCOPED_TRACE(program);
    std::vector<std::string> log{header(headerCode.empty() ? table : headerCode)};
    log.insert(log.end(), lines.begin(), lines.end());
    EXPECT_EQ(root.run(program), log);
    EXPECT_EQ(root.figures(table), expected);
}

std::string header(const std::string& code)
{
    return std::string(45, ' ') + code + "->数 据 汇 总 报 告";
}

std::string missing(const Root& root, const std::string& folder, const std::string& table, const std::string& summary)
{
    return root.path(folder, table) + ".dbf 不存在  无法生成综表" + summary;
}

Root::Root()
{
    const fs::path& from = installed();
    fs::copy(from, dir_.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    engine::setRoot(dir_.path());
    level("1", "00", "全国");
    summary::registerModule();
}

Root::~Root() = default;

std::string Root::path(const std::string& folder, const std::string& name) const
{
    return (dir_.path() / folder / name).string();
}

void Root::school(const std::string& code, const Fields& fields)
{
    schools_.add(schoolOf(code), fields);
}

void Root::row(const std::string& table, const std::string& code, const std::string& key, const Cells& cells,
               const Fields& fields)
{
    Fields f = schools_.row(code, model::layout(table).keyField, key);
    if (table == "gjj212")
        f["zydmdz"] = key;
    for (const auto& [k, v] : fields)
        f[k] = v;
    qv::test::appendRow(table, f, cells);
}

void Root::level(const std::string& level, const std::string& dist, const std::string& distName,
                 const std::string& school)
{
    setFirst("flag1", {{"level1", level}, {"dist1", dist}, {"distna1", distName}, {"xxdm", school}});
}

void Root::remove(const std::string& table)
{
    fs::remove(model::tablePath(table).string() + ".dbf");
}

void Root::majors(const std::vector<std::pair<std::string, std::string>>& codes)
{
    remove("gxzydm");
    for (const auto& [zydm, zydmdz] : codes)
        qv::test::appendRow("gxzydm", {{"zydm", zydm}, {"zydmname", "专业" + zydm}, {"zydmdz", zydmdz}}, {});
}

std::vector<std::string> Root::run(const std::string& program, bool fresh)
{
    progs::run(program, fresh);
    return log();
}

std::vector<std::string> Root::log()
{
    return qv::test::logLines();
}

void Root::seedLog(const std::vector<std::string>& lines)
{
    qv::test::seedLog(lines);
}

Matrix Root::figures(const std::string& table)
{
    const model::TableLayout& l = model::layout(table);
    engine::Table t = model::openTable(table);
    Matrix m;
    for (std::size_t i = 0; i < t.size(); ++i) {
        std::vector<long> row;
        for (const model::Column& c : l.values) {
            const int f = t.field(c.field);
            if (t.structure()[static_cast<std::size_t>(f)].type == engine::FieldType::Char)
                row.push_back(engine::trim(t.record(i).text(f)).empty() ? 0 : -1);
            else
                row.push_back(static_cast<long>(t.record(i).num(f).toInt()));
        }
        m.push_back(row);
    }
    return m;
}

std::vector<std::string> Root::column(const std::string& table, const std::string& field)
{
    engine::Table t = model::openTable(table);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < t.size(); ++i)
        out.push_back(engine::trimRight(t.record(i).text(field)));
    return out;
}

}  // namespace qv::summary::test
