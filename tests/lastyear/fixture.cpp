#include "lastyear/fixture.h"

#include "engine/paths.h"
#include "lastyear/module.h"
#include "model/layout.h"
#include "model/msglog.h"
#include "shell/msgwin.h"

namespace qv::lastyear::test {

namespace {

const char* kTables[] = {"gjj231", "gjj261", "gjj31", "gjj36", "gjj37", "gjj411", "gjj412", "gjj42"};

}  // namespace

void Years::SetUp()
{
    ShellTest::SetUp();
    for (const char* t : kTables)
        model::createTable(model::layout(t), dir(Year::Last) / t).save();
    shell::registerMessageWindows();
    registerModule();
}

void Years::TearDown()
{
    ShellTest::TearDown();
}

fs::path Years::dir(Year y)
{
    return y == Year::This ? engine::dataDir() : engine::lastYearDir();
}

void Years::row(Year y, const std::string& table, const School& s, const std::string& bh, const Cells& cells)
{
    engine::Table t = engine::Table::open(dir(y) / table, engine::OpenMode::Exclusive);
    engine::Record r = t.appendBlank();
    r.setText("xxdm", s.code);
    r.setText("xxmc", s.name.empty() ? "学校" + s.code : s.name);
    r.setText("bxlx", s.type);
    r.setText("xzlb", s.category);
    r.setText("xxjbz", s.sponsor);
    r.setText("bh", bh);
    for (const auto& [f, v] : cells)
        r.setNum(f, engine::Decimal::parse(v));
    t.save();
}

void Years::remove(Year y, const std::string& table)
{
    fs::remove(dir(y) / (table + ".dbf"));
}

void Years::thresholds(const std::map<std::string, int>& values)
{
    engine::Table t = model::openTable("flag2", engine::OpenMode::Exclusive);
    for (const auto& [f, v] : values)
        t.record(0).setNum(f, engine::Decimal(v));
    t.save();
}

std::vector<std::string> Years::log()
{
    return model::MessageLog().lines();
}

void Years::gjj93(int records)
{
    engine::Table t = model::openTable("gjj93", engine::OpenMode::Exclusive);
    t.zap();
    for (int i = 0; i < records; ++i)
        t.appendBlank();
    t.save();
}

std::vector<bool> Years::flags93()
{
    engine::Table t = model::openTable("gjj93");
    std::vector<bool> out;
    for (std::size_t i = 0; i < t.size(); ++i)
        out.push_back(t.record(i).logical("x3"));
    return out;
}

void Years::fillListing(std::size_t n)
{
    engine::Table t = model::openTable("sndz", engine::OpenMode::Exclusive);
    t.zap();
    for (std::size_t i = 1; i <= n; ++i) {
        engine::Record r = t.appendBlank();
        r.setNum("编号", engine::Decimal(21));
        r.setText("学校代码", std::to_string(10000 + i % 90000));
        r.setText("学校名称", "学校");
        r.setText("内容", "在校生数（普通本科）");
        r.setText("上年", fixed(engine::Decimal(100), 10));
        r.setNum("增长率", engine::Decimal::parse("-12.5"));
    }
    t.save();
}

std::string rule()
{
    std::string s;
    for (int i = 0; i < 68; ++i)
        s += "—";
    return s;
}

}  // namespace qv::lastyear::test
