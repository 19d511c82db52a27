#include "checks/fixture.h"

#include "checks/checks.h"
#include "engine/paths.h"
#include "engine/table.h"
#include "model/layout.h"
#include "model/msglog.h"
#include "model/progs.h"

#include <filesystem>

namespace qv::checks::test {

namespace {

Fields cleanSchool(const std::string& code)
{
    Fields f = {
        {"xxdm", code},      {"xxmc", "测试学校" + code}, {"xxqhm", "110108"}, {"xxdz", "北京市海淀区学院路一号"},
        {"provcode", "11"},  {"provname", "北京市"},     {"yzbm", "100083"},  {"lxdh", "010-62000000"},
        {"czdh", "010-62000001"}, {"xxxz", "张校长"},   {"tbr", "李老师"},    {"xzlb", "01"},
        {"xxjbz", "360"},    {"xxjbzname", "教育部"},    {"xz", "1"},
    };
    const char kind = code.empty() ? ' ' : code[0];
    const std::string tail = "000001";
    switch (kind) {
    case '5':
        f["bxlx"] = "41";
        f["jgdm"] = "4211" + tail;
        break;
    case '8':
        f["bxlx"] = "10";
        f["jgdm"] = "9111" + tail;
        break;
    case '6':
        f["bxlx"] = "51";
        f["xxjbz"] = "999";
        f["jgdm"] = "9211" + tail;
        break;
    default:
        f["bxlx"] = "11";
        f["jgdm"] = "4111" + tail;
        break;
    }
    return f;
}

void ensure(const std::string& name)
{
    if (!engine::Table::exists(model::tablePath(name)))
        model::createTable(name).save();
}

void setFirst(const std::string& name, const Fields& fields)
{
    ensure(name);
    engine::Table t = engine::Table::open(model::tablePath(name), engine::OpenMode::Exclusive);
    if (t.size() == 0)
        t.appendBlank();
    for (const auto& [f, v] : fields)
        t.record(0).setText(f, v);
    t.save();
}

}  // namespace

std::string header(const std::string& table)
{
    return std::string(45, ' ') + table + "->数 据 检 测 报 告";
}

::testing::AssertionResult sameLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected)
{
    std::size_t i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i])
        ++i;
    if (i == actual.size() && i == expected.size())
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult r = ::testing::AssertionFailure();
    r << "the logs differ from line " << i << " on (" << actual.size() << " lines, " << expected.size()
      << " expected)\n";
    for (std::size_t k = i; k < std::max(actual.size(), expected.size()); ++k) {
        r << "  " << k << ": " << (k < actual.size() ? actual[k] : "<none>") << "\n";
        if (k >= expected.size() || k >= actual.size() || actual[k] != expected[k])
            r << "  " << k << "  expected " << (k < expected.size() ? expected[k] : "<none>") << "\n";
    }
    return r;
}

Root::Root()
{
    engine::setRoot(dir_.path());
    engine::ensureTree();
    setFirst("xxdm1", {{"chkxxdm", ""}});
    setFirst("flag1", {{"level1", "1"}, {"dist1", "00"}});
    checks::registerModule();
}

Root::~Root() = default;

std::string Root::path(const std::string& folder, const std::string& name) const
{
    return (dir_.path() / folder / name).string();
}

void Root::school(const std::string& code, const Fields& fields)
{
    schools_.add(cleanSchool(code), fields);
}

void Root::row(const std::string& table, const std::string& code, const std::string& bh, const Cells& cells,
               const Fields& fields)
{
    Fields f = schools_.row(code, "bh", bh);
    f["bhname"] = "行" + bh;
    for (const auto& [k, v] : fields)
        f[k] = v;
    qv::test::appendRow(table, f, cells);
}

void Root::table(const std::string& name)
{
    ensure(name);
}

void Root::remove(const std::string& name)
{
    std::filesystem::remove(model::tablePath(name).string() + ".dbf");
}

void Root::checked(const std::string& code)
{
    setFirst("xxdm1", {{"chkxxdm", code}});
}

void Root::level(const std::string& level, const std::string& dist)
{
    setFirst("flag1", {{"level1", level}, {"dist1", dist}});
}

void Root::county(const std::string& code)
{
    qv::test::appendRow("dqdm1", {{"distcode", code}, {"distname", "海淀区"}}, {});
}

std::vector<std::string> Root::run(const std::string& program, bool chkFlag, bool allSchools)
{
    progs::run(program, chkFlag, allSchools);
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

}  // namespace qv::checks::test
