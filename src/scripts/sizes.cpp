// Regular institutions by size band (p019b, p019b_06, p021b_07): per nature
// category, the institutions and the schools of each band of the size figure
// (x6 of the school's total row in gjj212).
#include "scripts/common.h"

#include "engine/paths.h"
#include "engine/text.h"

#include <map>
#include <set>

namespace qv::scripts {

namespace {

using engine::Decimal;
using engine::Record;
using engine::Table;

struct Variant {
    std::string name;
    int columns = 10;                           // y1 .. y<columns>
    std::map<std::string, std::string> booked;  // total rows booked to another school
    bool inTemp = false;                        // works in temp and writes a7
};

const std::set<std::string> kLeftOut = {"11413", "11415", "10425"};

// The upper bounds of the bands y2, y3 ...; the last band has none.
std::vector<int> bounds(int columns)
{
    std::vector<int> b = {300, 500, 1000, 1500, 2000, 3000, 4000, 5000};
    if (columns == 13)
        b.insert(b.end(), {10000, 20000, 30000});
    return b;
}

void sizes(Context& ctx, const Variant& v)
{
    fs::path folder = v.inTemp ? engine::tempDir() : ctx.folderOrCurrent(0, "工作文件夹");
    fs::create_directories(folder);
    const bool variant = !v.booked.empty();
    const fs::path data = engine::dataDir();
    // The rows of regular institutions of the types counted (in the variants
    // when `leaveOut`, not of the three schools).
    auto regular = [variant](Table& t, bool leaveOut) -> engine::Condition {
        const int xxdm = t.field("xxdm"), bxlx = t.field("bxlx");
        return [=](const Record& r) {
            const std::string type = r.trimmed(bxlx);
            return kindOf(r, xxdm) == '1' && type != "21" && type != "22" &&
                   !(variant && leaveOut && kLeftOut.count(engine::trim(r.text(xxdm))));
        };
    };

    // The total rows.
    const std::vector<std::string> six = {"xxdm", "xxmc", "bxlx", "xzlb", "xxjbz", "x6"};
    Table gjj212 = openIn(data, "gjj212");
    const int zydm = gjj212.field("zydm");
    const engine::Condition counted = regular(gjj212, false);
    Table a0 = engine::copyTo(
        gjj212, folder / "a0", [&](const Record& r) { return engine::eqBegins(r.text(zydm), "001") && counted(r); },
        six);
    if (variant) {
        const int xxdm = a0.field("xxdm");
        for (std::size_t i = 0; i < a0.size(); ++i)
            if (auto it = v.booked.find(engine::trim(a0.record(i).text(xxdm))); it != v.booked.end())
                a0.record(i).setText(xxdm, it->second);
        a0.save();
    }

    // The institution list.
    engine::Structure layout = fieldsOf(gjj212, six);
    for (int k = 1; k <= v.columns; ++k)
        layout.push_back(engine::N("y" + std::to_string(k), 4));
    Table a2 = Table::create(folder / "a2", layout);
    for (const char* name : {"gjj231", "gjj261", "gjj31", "gjj42"}) {
        Table t = openIn(data, name);
        engine::appendFrom(a2, t, regular(t, true));
    }
    const int xxdm = a2.field("xxdm"), x6 = a2.field("x6");
    for (std::size_t i = 0; i < a2.size(); ++i)
        a2.record(i).setNum(x6, 0);  // header fields only
    a2.save();
    std::vector<bool> first(a2.size());
    {
        std::set<std::string> seen;
        for (std::size_t i = 0; i < a2.size(); ++i)
            first[i] = seen.insert(engine::trim(a2.record(i).text(xxdm))).second;
    }
    auto byCode = [xxdm](const Record& r) { return r.text(xxdm); };
    Table a3 = engine::sortTo(a2, folder / "a3", byCode, [&first](const Record& r) { return first[r.index()]; });
    const int y1 = a3.field("y1");
    for (std::size_t i = 0; i < a3.size(); ++i)
        a3.record(i).setNum(y1, 1);
    engine::appendFrom(a3, a0);
    a3.save();

    // The school sizes, each school in one band.
    Table a4 = totalInOrder(a3, folder / "a3s", folder / "a4", byCode, byCode);
    const std::vector<int> upper = bounds(v.columns);
    for (std::size_t i = 0; i < a4.size(); ++i) {
        Record r = a4.record(i);
        const Decimal size = r.num(x6);
        std::size_t band = 0;
        while (band < upper.size() && size > Decimal(upper[band]))
            ++band;
        r.setNum("y" + std::to_string(band + 2), 1);
    }
    a4.save();

    // One row per category, the sum row first.
    const int xzlb = a4.field("xzlb");
    Table a5 = totalInOrder(a4, folder / "a4s", folder / "a5",
                            [=](const Record& r) { return r.text(xzlb) + r.text(xxdm); },
                            [=](const Record& r) { return r.text(xzlb); });
    setAll(a5, {{"xxdm", ""}});
    a5.save();
    Table a6 = engine::totalTo(a5, folder / "a6", [](const Record&) { return std::string(); });
    setAll(a6, {{"xzlb", "00"}});
    engine::appendFrom(a6, a5);
    a6.save();
    ctx.wrote(a6.path());
    if (!v.inTemp) {
        writeSheet(ctx, a6, folder / "a6.xls");
        return;
    }
    std::vector<std::string> counts;
    for (int k = 1; k <= v.columns; ++k)
        counts.push_back("y" + std::to_string(k));
    Table a7 = engine::copyTo(a6, folder / "a7", {}, counts);
    ctx.wrote(a7.path());
    writeSheet(ctx, a7, folder / "普通高等学校规模.xls");
}

}  // namespace

void addSizeScripts()
{
    const std::map<std::string, std::string> booked = {{"11413", "10290"}, {"11415", "10491"}, {"10425", "11414"}};
    const std::vector<std::pair<Variant, std::string>> variants = {
        {{"p019b", 10, {}, false}, "普通高校按在校生规模分段统计（9 段），写工作文件夹的 a6 和 a6.xls"},
        {{"p019b_06", 13, booked, false}, "同 p019b，12 段，三校的规模并入他校"},
        {{"p021b_07", 13, booked, true}, "同 p019b_06，写 temp 的 a7 和 普通高等学校规模.xls"},
    };
    for (const auto& [v, title] : variants)
        add({.name = v.name,
             .title = title,
             .folders = v.inTemp ? "" : "[工作文件夹]（缺省为当前文件夹）",
             .maxFolders = v.inTemp ? 0u : 1u,
             .run = [v](Context& ctx) { sizes(ctx, v); }});
}

}  // namespace qv::scripts
