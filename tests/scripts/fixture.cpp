#include "fixture.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/install.h"
#include "model/layout.h"
#include "scripts/script.h"

#include <algorithm>

namespace qv::scripts::test {

std::string nameOf(const std::string& code)
{
    return "学校" + code;
}

void ScriptTest::SetUp()
{
    engine::setRoot(root.path());
    model::installShipped();
}

int ScriptTest::run(std::vector<std::string> args)
{
    out.str("");
    err.str("");
    args.insert(args.begin() + (args.empty() ? 0 : 1), {"--root", root.path().string()});
    return runCommand(args, out, err);
}

int ScriptTest::runYes(std::vector<std::string> args)
{
    args.push_back("--yes");
    return run(std::move(args));
}

void ScriptTest::rowAt(const fs::path& file, const School& s, const Cells& cells, const std::string& layoutName)
{
    fs::create_directories(file.parent_path());
    if (!engine::Table::exists(file))
        model::createTable(model::layout(layoutName.empty() ? file.stem().string() : layoutName), file).save();
    engine::Table t = engine::Table::open(file, engine::OpenMode::Exclusive);
    engine::Record r = t.appendBlank();
    const std::map<std::string, std::string> header = {
        {"xxdm", s.code},      {"xxmc", nameOf(s.code)}, {"provcode", s.prov},  {"provname", "省" + s.prov},
        {"bxlx", s.type},      {"xzlb", s.category},     {"xxjbz", s.sponsor},  {"xxjbzname", s.sponsor + "举办"},
        {"xz", "xz" + s.code}};
    for (const auto& [f, v] : header)
        if (t.hasField(f))
            r.setText(f, v);
    for (const auto& [f, v] : cells) {
        const int k = t.field(f);
        const engine::FieldType ty = t.structure()[static_cast<std::size_t>(k)].type;
        if (ty == engine::FieldType::Numeric || ty == engine::FieldType::Float)
            r.setNum(k, engine::Decimal::parse(v));
        else if (ty == engine::FieldType::Memo)
            r.setMemo(k, v);
        else if (ty == engine::FieldType::Logical)
            r.setLogical(k, v == "T");
        else
            r.setText(k, v);
    }
    t.save();
}

void ScriptTest::row(const std::string& table, const School& s, const Cells& cells)
{
    rowAt(model::tablePath(table), s, cells, table);
}

std::vector<Cells> ScriptTest::rows(const fs::path& file)
{
    engine::Table t = engine::Table::open(file);
    std::vector<Cells> out;
    for (std::size_t i = 0; i < t.size(); ++i) {
        Cells c;
        const engine::Record r = t.record(i);
        for (std::size_t k = 0; k < t.structure().size(); ++k) {
            const engine::Field& f = t.structure()[k];
            const int fi = static_cast<int>(k);
            switch (f.type) {
            case engine::FieldType::Numeric:
            case engine::FieldType::Float:
                c[f.name] = r.num(fi).toString();
                break;
            case engine::FieldType::Memo:
                c[f.name] = r.memo(fi);
                break;
            default:
                c[f.name] = r.trimmed(fi);
                break;
            }
        }
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<std::string> ScriptTest::column(const fs::path& file, const std::string& field)
{
    std::vector<std::string> out;
    for (const Cells& c : rows(file))
        out.push_back(c.at(field));
    return out;
}

std::vector<fs::path> ScriptTest::backups()
{
    std::vector<fs::path> out;
    const fs::path dir = engine::tempDir() / "备份";
    if (!fs::is_directory(dir))
        return out;
    for (const auto& e : fs::directory_iterator(dir))
        out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace qv::scripts::test
