// Majors by discipline (p020, p020_05, p020_06): distinct majors in use and
// school-and-major pairs per discipline in the three per-major tables; and
// engineering students by broad class (p029, p029_05, p029_06, p031_07).
#include "scripts/common.h"

#include "engine/paths.h"
#include "engine/text.h"

#include <map>

namespace qv::scripts {

namespace {

using engine::Record;
using engine::Table;

// A constant key makes one group of the whole table, which gives a grand total.
const engine::KeyFn kOne = [](const Record&) { return std::string(); };

// Appends behind one record of the sums over all rows of `rows` (their
// `nz` blanked) into the new table `to`; `blank` are set on the sum record.
Table sumFirst(Table& rows, const fs::path& to, const std::vector<std::pair<std::string, std::string>>& blank)
{
    setAll(rows, {{"nz", ""}});
    rows.save();
    Table t = engine::totalTo(rows, to, kOne);
    // Set while the sum is the only record in the table; after the append it would blank the keys
    // of the detail rows too.
    setAll(t, blank);
    engine::appendFrom(t, rows);
    t.save();
    return t;
}

// Filled by position in addMajorScripts, so the order of the fields matters there.
struct MajorsVariant {
    std::string name;
    bool mapped = false;    // gjj212 by its mapped code zydmdz
    bool fromData = false;  // the sources from data, else from the working folder
};

void majors(Context& ctx, const MajorsVariant& v)
{
    const fs::path folder = ctx.folderOrCurrent(0, "工作文件夹");
    const fs::path sources = v.fromData ? engine::dataDir() : folder;
    struct Source {
        const char* table;
        const char* activity;
        // Prefixes of the scratch tables, b1, b1s, b2 and so on. They must differ between the
        // sources, as all three write to one folder.
        std::string majors, pairs;  // scratch letters
    };
    for (const Source& s : {Source{"gjj211", "x5", "b", "c"}, Source{"gjj212", "x6", "d", "e"},
                            Source{"gjj213", "x5", "f", "g"}}) {
        // Only gjj212 is switched to the mapped code; the other two tables keep zydm in every
        // variant.
        const std::string key = v.mapped && std::string(s.table) == "gjj212" ? "zydmdz" : "zydm";
        Table src = openIn(sources, s.table);
        const int xxdm = src.field("xxdm"), k = src.field(key), act = src.field(s.activity);
        Table rows = engine::copyTo(
            src, folder / (s.majors + "1"),
            [=](const Record& r) {
                // Keeps schools of kind '1' with a major in the code and activity other than zero,
                // so a major listed without students or the like does not count as in use.
                return kindOf(r, xxdm) == '1' && !engine::trim(majorPart(r.text(k))).empty() && !r.num(act).isZero();
            },
            {"xxdm", "xxjbzname", key, "nz", "x1"});
        const int rk = rows.field(key), rx = rows.field("xxdm"), discipline = rows.field("xxjbzname");
        const int x1 = rows.field("x1");
        // Cuts the key down to its major part before any grouping; otherwise the same major under
        // different leading parts would count more than once.
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows.record(i).setText(rk, majorPart(rows.record(i).text(rk)));
        rows.save();
        // Turns totals into counts: x1 holds a sum after the totalling and is set to 1 here, so
        // the next total gives the number of records. The discipline is the first two characters
        // of the major and is stored in xxjbzname, whose own text is no longer needed.
        auto countOne = [&](Table& t) {
            for (std::size_t i = 0; i < t.size(); ++i) {
                Record r = t.record(i);
                r.setNum(x1, 1);
                r.setText(discipline, engine::gbkSubstr(r.text(rk), 1, 2));
            }
            t.save();
        };
        const engine::KeyFn major = [rk](const Record& r) { return r.text(rk); };
        const engine::KeyFn byDiscipline = [discipline](const Record& r) { return r.text(discipline); };
        const std::vector<std::pair<std::string, std::string>> blank = {{key, ""}, {"xxjbzname", ""}};

        // Distinct majors.
        Table distinct = totalInOrder(rows, folder / (s.majors + "1s"), folder / (s.majors + "2"), major, major);
        countOne(distinct);
        // No sorting needed: the records are in order of major, and the discipline is the start of
        // the major, so each discipline is already in one run.
        Table perDiscipline = engine::totalTo(distinct, folder / (s.majors + "3"), byDiscipline);
        Table majorsOut = sumFirst(perDiscipline, folder / (s.majors + "4"), blank);
        ctx.wrote(majorsOut.path());

        // School-and-major pairs.
        const engine::KeyFn pair = [rx, rk](const Record& r) { return r.text(rx) + r.text(rk); };
        // If one school has two majors of a discipline and a second school has one of the same
        // two, the discipline gets 2 majors above and 3 pairs here.
        Table pairs = totalInOrder(rows, folder / (s.pairs + "1"), folder / (s.pairs + "2"), pair, pair);
        countOne(pairs);
        // Sorted again because these records are in order of school first, which scatters a
        // discipline over the table.
        Table pairsPer = totalInOrder(pairs, folder / (s.pairs + "2s"), folder / (s.pairs + "3"), byDiscipline,
                                      byDiscipline);
        Table pairsOut = sumFirst(pairsPer, folder / (s.pairs + "4"), blank);
        ctx.wrote(pairsOut.path());
    }
}

// Filled by position in addMajorScripts; several flags in a row make a swapped pair easy to miss.
struct Engineering {
    std::string name;
    bool mapped = true;      // zydmdz and zydmnamedz, else zydm and zydmname1
    bool fromData = false;   // gjj212 from data, else from the working folder
    bool everyKind = false;  // every school, else kind '1'
    bool inTemp = false;     // works in temp, leaves category '224' out of x3, writes h4
    bool sheet = false;      // h3.xls
};

void engineering(Context& ctx, const Engineering& v)
{
    fs::path folder = v.inTemp ? engine::tempDir() : ctx.folderOrCurrent(0, "工作文件夹");
    fs::create_directories(folder);
    Table src = openIn(v.fromData ? engine::dataDir() : folder, "gjj212");
    const std::string key = v.mapped ? "zydmdz" : "zydm", name = v.mapped ? "zydmnamedz" : "zydmname1";
    const int xxdm = src.field("xxdm"), k = src.field(key);
    // The major starts at the fourth character of the code, behind a three-character category, and
    // the first two characters of the major must be "08".
    auto selected = [=](const Record& r) {
        const std::string code = r.text(k);
        return (v.everyKind || kindOf(r, xxdm) == '1') && !engine::trim(majorPart(code)).empty() &&
               engine::gbkSubstr(code, 4, 2) == "08";
    };
    Table h1 = engine::copyTo(src, folder / "h1", selected, {"xxdm", "xxjbzname", key, name, "nz", "x1", "x3", "x6"});
    const int hk = h1.field(key);
    if (v.inTemp) {
        // x3 only from the rows outside category '224'.
        Table h1a = engine::copyTo(
            src, folder / "h1a",
            [&](const Record& r) { return selected(r) && !engine::eqBegins(r.text(k), "224"); },
            {"xxdm", "xxjbzname", key, name, "nz", "x3"});
        // Clears x3 in the full selection, then adds the permitted rows again with x3 alone. A row
        // of category '224' with x1 = 5 and x3 = 40 thus brings 5 to x1 and nothing to x3. The
        // clearing must come before the append, or the added values would go as well.
        for (std::size_t i = 0; i < h1.size(); ++i)
            h1.record(i).setNum("x3", 0);
        engine::appendFrom(h1, h1a);
    }
    // Reduces the key to four characters from the fourth on, the broad class. It follows the
    // append so that both sets of rows get the same keys and fall into the same groups.
    for (std::size_t i = 0; i < h1.size(); ++i)
        h1.record(i).setText(hk, engine::gbkSubstr(h1.record(i).text(hk), 4, 4));
    h1.save();
    const engine::KeyFn broad = [hk](const Record& r) { return r.text(hk); };
    Table h2 = totalInOrder(h1, folder / "h1s", folder / "h2", broad, broad);
    // In temp the sum record carries "08" as its key, since h4 and its sheet have no other text
    // field to mark it by.
    Table h3 = sumFirst(h2, folder / "h3", {{key, v.inTemp ? "08" : ""}, {"xxjbzname", ""}});
    ctx.wrote(h3.path());
    if (v.sheet)
        writeSheet(ctx, h3, folder / "h3.xls");
    if (v.inTemp) {
        Table h4 = engine::copyTo(h3, folder / "h4", {}, {key, "x1", "x3", "x6"});
        ctx.wrote(h4.path());
        writeSheet(ctx, h4, folder / "普通高等教育工科分大类学生数.xls");
    }
}

}  // namespace

void addMajorScripts()
{
    const std::string working = "[工作文件夹]（缺省为当前文件夹）";
    // Each closure keeps its own copy of the variant, because the list lives only as long as the
    // loop.
    for (const auto& [v, title] : std::vector<std::pair<MajorsVariant, std::string>>{
             {{"p020", false, false}, "普通高校分学科的专业数与学校专业点数（211、212、213，工作文件夹中的表）"},
             {{"p020_05", true, false}, "同 p020，212 按对照专业代码计"},
             {{"p020_06", true, true}, "同 p020_05，三个表取自 data"}})
        add({.name = v.name, .title = title, .folders = working, .maxFolders = 1,
             .run = [v](Context& ctx) { majors(ctx, v); }});
    for (const auto& [v, title] : std::vector<std::pair<Engineering, std::string>>{
             {{"p029", false, false, false, false, false}, "普通高校工科分大类学生数（工作文件夹中的 gjj212，按专业代码）"},
             {{"p029_05", true, false, false, false, false}, "同 p029，按对照专业代码"},
             {{"p029_06", true, true, false, false, true}, "同 p029_05，gjj212 取自 data，另写 h3.xls"},
             {{"p031_07", true, true, true, true, false},
              "各类学校工科分大类学生数，写 temp 的 h3、h4 和 普通高等教育工科分大类学生数.xls"}})
        add({.name = v.name,
             .title = title,
             .folders = v.inTemp ? "" : working,
             .maxFolders = v.inTemp ? 0u : 1u,
             .run = [v](Context& ctx) { engineering(ctx, v); }});
}

}  // namespace qv::scripts
