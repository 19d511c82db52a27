// Analyses by province to spreadsheets: the private institutions' students
// (mbzx), the per-major students of regular and adult institutions (fx13,
// fx13a), and a per-school table summed by sponsor (zs1).
#include "scripts/common.h"

#include "engine/paths.h"
#include "engine/text.h"

#include <map>

namespace qv::scripts {

namespace {

using engine::Decimal;
using engine::Record;
using engine::Table;

// One column of an analysis: the rows of a source it takes and what each gives.
struct Column {
    std::string table;                 // gjj212, gjj213 (their total row) or gjj261 (row '01')
    std::string kinds;                 // the kinds it takes; empty: every kind
    std::vector<std::string> types;    // the school types it takes; empty: every type
    bool (*sponsor)(std::string_view) = nullptr;  // the sponsors it takes; none: every sponsor
    std::vector<std::string> values;   // summed into the column
};

// analyse() runs this as data. A column's position decides its field: columns[0] fills a1 and
// columns[4] fills a5, so inserting one shifts the numbers that derived refers to.
struct Analysis {
    std::string name;
    std::string table;  // the output table in temp
    std::vector<Column> columns;  // a1, a2 ...; a column without a table is set after the totals
    std::function<void(Record&)> derived;  // the columns made of others
    bool zeroLines = false;  // lines for Tibet and Xinjiang when they have none of their own
};

// The kind is searched for inside kinds, so "15" takes rows of kind "1" and of kind "5", while a
// school type must equal a whole entry of the list.
bool selected(const Column& c, const Record& r, int xxdm, int bxlx, int xxjbz)
{
    if (!c.kinds.empty() && c.kinds.find(kindOf(r, xxdm)) == std::string::npos)
        return false;
    if (!c.types.empty() && std::find(c.types.begin(), c.types.end(), r.trimmed(bxlx)) == c.types.end())
        return false;
    return !c.sponsor || c.sponsor(sponsorOf(r, xxjbz));
}

// Selected source rows first become work rows with one filled column; the totals by province then
// merge them into one line per province. A source row taken by several columns gives a work row
// for each of them.
void analyse(Context& ctx, const Analysis& a)
{
    const fs::path data = engine::dataDir(), temp = engine::tempDir();
    fs::create_directories(temp);
    std::map<std::string, Table> sources;
    // Opens a source at its first use and hands out the same table afterwards. Inserting into a
    // std::map moves no element, so a reference returned earlier stays valid.
    auto source = [&](const std::string& name) -> Table& {
        auto it = sources.find(name);
        if (it == sources.end())
            it = sources.emplace(name, openIn(data, name)).first;
        return it->second;
    };
    Table& layout = source("gjj212");
    engine::Structure fields = fieldsOf(layout, {"provcode", "provname"});
    for (std::size_t k = 1; k <= a.columns.size(); ++k)
        fields.push_back(engine::N("a" + std::to_string(k), 10));

    // One work row per selected source row and column.
    Table work = Table::create(temp / (a.table + "_w"), fields);
    const int wp = work.field("provcode"), wn = work.field("provname");
    for (std::size_t k = 0; k < a.columns.size(); ++k) {
        const Column& c = a.columns[k];
        // Such a column keeps its field, and so its number, but gets no work rows.
        if (c.table.empty())
            continue;
        Table& t = source(c.table);
        const int xxdm = t.field("xxdm"), bxlx = t.field("bxlx"), xxjbz = t.field("xxjbz");
        const int provcode = t.field("provcode"), provname = t.field("provname");
        const bool perMajor = c.table != "gjj261";
        // The filter below picks the total rows by this field: zydm against "001", or bh equal to
        // "01" in gjj261. Without it the detail rows would be added on top of their totals.
        const int key = t.field(perMajor ? "zydm" : "bh");
        std::vector<int> values;
        for (const std::string& v : c.values)
            values.push_back(t.field(v));
        const int column = work.field("a" + std::to_string(k + 1));
        for (std::size_t i = 0; i < t.size(); ++i) {
            const Record r = t.record(i);
            if (r.deleted() ||
                !(perMajor ? engine::eqBegins(r.text(key), "001") : engine::eqExact(r.text(key), "01")) ||
                !selected(c, r, xxdm, bxlx, xxjbz))
                continue;
            Decimal sum;
            for (int f : values)
                sum += r.num(f);
            Record w = work.appendBlank();
            w.setText(wp, r.text(provcode));
            w.setText(wn, r.text(provname));
            w.setNum(column, sum);
        }
    }
    // Added before the totals, so these lines are sorted in with the other provinces and add
    // nothing to the national line.
    if (a.zeroLines) {
        for (const auto& [code, name] : {std::pair{"54", "西藏"}, std::pair{"65", "新疆"}}) {
            if (work.count([&](const Record& r) { return engine::eqExact(r.text(wp), code); }) > 0)
                continue;
            Record w = work.appendBlank();
            w.setText(wp, code);
            w.setText(wn, name);
        }
    }
    work.save();

    // The province lines, the national line first.
    const engine::KeyFn province = [wp](const Record& r) { return r.text(wp); };
    Table lines = totalInOrder(work, temp / (a.table + "_s"), temp / (a.table + "_p"), province, province);
    // The key is the same for every province line, so all fall into one group: provinces with 100
    // and 250 in a5 give a single line with 350.
    Table out = engine::totalTo(lines, temp / a.table, [](const Record&) { return std::string(); });
    // Has to come before appendFrom, while the national line stands alone in the table; later it
    // would relabel the province lines too.
    setAll(out, {{"provcode", "00"}, {"provname", "合计"}});
    engine::appendFrom(out, lines);
    if (a.derived)
        for (std::size_t i = 0; i < out.size(); ++i) {
            Record r = out.record(i);
            a.derived(r);
        }
    out.save();
    ctx.wrote(out.path());
    writeSheet(ctx, out, temp / (a.name + ".xls"));
}

bool always(std::string_view) { return true; }

std::vector<Analysis> analyses()
{
    std::vector<Analysis> out;
    {
        // every column: private institutions alone
        Analysis a{"mbzx", "mbzx", {}, {}, true};
        auto col = [](std::string t, std::string kinds, std::vector<std::string> types, std::vector<std::string> v) {
            return Column{std::move(t), std::move(kinds), std::move(types), privateSponsor, std::move(v)};
        };
        // The columns overlap: a private gjj261 row of kind 6 and type 51 with x7 200 and x9 30
        // adds 230 to a6, 200 to a7, 230 to a8 and 200 to a9; with type 52 it adds to a6 and a7
        // alone.
        a.columns = {col("gjj212", "1", {}, {"x6"}),       col("gjj213", "1", {}, {"x5"}),
                     col("gjj261", "1", {}, {"x7"}),       col("gjj212", "5", {}, {"x6"}),
                     col("gjj213", "5", {}, {"x5"}),       col("gjj261", "6", {}, {"x7", "x9"}),
                     col("gjj261", "6", {"51", "52"}, {"x7"}), col("gjj261", "6", {"51"}, {"x7", "x9"}),
                     col("gjj261", "6", {"51"}, {"x7"})};
        out.push_back(std::move(a));
    }
    // {1, {5, 9}} sets a1 to a5 + a9, so 350 and 50 give 400. parts is captured by value because
    // the returned function outlives this call.
    auto sumOf = [](std::vector<std::pair<int, std::vector<int>>> parts) {
        return [parts](Record& r) {
            for (const auto& [to, from] : parts) {
                Decimal s;
                for (int f : from)
                    s += r.num("a" + std::to_string(f));
                r.setNum("a" + std::to_string(to), s);
            }
        };
    };
    // t is copied, not moved, because the braces are evaluated left to right and the last member
    // still compares t to choose x6 or x5.
    auto col = [](std::string t, std::string kinds, bool (*sponsor)(std::string_view)) {
        return Column{t, std::move(kinds), {}, sponsor, {t == "gjj212" ? "x6" : "x5"}};
    };
    const Column none{};
    {
        Analysis a{"fx13", "fx13", {}, {}, false};
        // After the four places for sums, a5 to a8 from gjj212 and a9 to a12 from gjj213 use the
        // same four selections, so each sum pairs columns four apart.
        a.columns = {none, none, none, none,
                     col("gjj212", "15", always), col("gjj212", "1", always), col("gjj212", "1", localOrPrivate),
                     col("gjj212", "5", always), col("gjj213", "15", always), col("gjj213", "1", always),
                     col("gjj213", "1", localOrPrivate), col("gjj213", "5", always)};
        a.derived = sumOf({{1, {5, 9}}, {2, {6, 10}}, {3, {7, 11}}, {4, {8, 12}}});
        out.push_back(std::move(a));
    }
    {
        // Shares the table fx13 and its work tables with the analysis above, so temp keeps the
        // later run's result; the spreadsheets have separate names.
        Analysis a{"fx13a", "fx13", {}, {}, false};
        a.columns = {none, none, none, none,
                     col("gjj212", "15", always), col("gjj212", "", always), col("gjj212", "", localOrPrivate),
                     col("gjj212", "5", localOrPrivate), col("gjj213", "15", always), col("gjj213", "", always),
                     none, none};
        a.derived = sumOf({{1, {5, 9}}, {2, {6}}, {3, {7}}, {4, {10}}});
        out.push_back(std::move(a));
    }
    return out;
}

// zs1: a per-school table summed over all schools, over the central
// sponsors, over the local sponsors and per province of them.
void zs1(Context& ctx)
{
    const fs::path folder = ctx.folderOrCurrent(0, "工作文件夹");
    Table src = openIn(folder, "tj2007n");
    Table work = engine::copyTo(src, folder / "zs1a");
    const int xz = work.field("xz"), xxjbz = work.field("xxjbz"), provcode = work.field("provcode");
    for (std::size_t i = 0; i < work.size(); ++i) {
        Record r = work.record(i);
        r.setText(xz, "");
        // Turns the sponsor into a group key, compared as text: above "810" it becomes "9" and the
        // province code, "932" for province 32; below, "111". Exactly "810" stays, and counts in
        // the grand line but in neither the central nor the local ones.
        const std::string s = sponsorOf(r, xxjbz);
        if (s > "810")
            r.setText(xxjbz, "9" + engine::fitWidth(r.text(provcode), 2));
        else if (s < "810")
            r.setText(xxjbz, "111");
    }
    work.save();
    // The field number comes from work but is also used on sorted and provinces, so their fields
    // must keep the same order.
    const engine::KeyFn sponsor = [xxjbz](const Record& r) { return sponsorOf(r, xxjbz); };
    Table sorted = engine::sortTo(work, folder / "zs1b", sponsor);
    Table provinces = engine::totalTo(sorted, folder / "zs1p", sponsor,
                                      [=](const Record& r) { return sponsorOf(r, xxjbz) > "810"; });
    Table out = Table::create(folder / "zs1d", sorted.structure());
    // grand, central and local lines, each present even over no rows
    auto line = [&](Table& from, const engine::Condition& cond) {
        if (!appendGrandTotal(out, from, folder / "zs1c", cond))
            out.appendBlank();
    };
    // With 500 under "111", 200 under "932" and 300 under "944", the lines read 1000, 500 and 500,
    // followed by the provinces' 200 and 300.
    line(sorted, {});
    line(sorted, [=](const Record& r) { return sponsorOf(r, xxjbz) == "111"; });
    line(provinces, {});
    engine::appendFrom(out, provinces);
    out.save();
    ctx.wrote(out.path());
    writeSheet(ctx, out, folder / "zs1d.xls");
}

}  // namespace

void addAnalysisScripts()
{
    const std::map<std::string, std::string> titles = {
        {"mbzx", "按省统计民办学校的学生数，写 temp 的 mbzx 和 mbzx.xls"},
        {"fx13", "按省统计普通、成人高校的本专科学生数，写 temp 的 fx13 和 fx13.xls"},
        {"fx13a", "同 fx13，另一种分列，写 temp 的 fx13 和 fx13a.xls"},
    };
    // titles.at throws for a name without a title, so a new analysis needs an entry there. The
    // script captures its analysis by value because the vector is gone after the loop.
    for (Analysis& a : analyses())
        add({.name = a.name, .title = titles.at(a.name), .run = [a](Context& ctx) { analyse(ctx, a); }});
    add({.name = "zs1",
         .title = "把工作文件夹中 tj2007n 按总计、中央、地方和各省地方汇总，写 zs1d 和 zs1d.xls",
         .folders = "[工作文件夹]（缺省为当前文件夹）",
         .maxFolders = 1,
         .run = zs1});
}

}  // namespace qv::scripts
