// chkgjddm: the units holding data in the base tables against the units of
// the code table, by kind and type, and the codes no base table uses.
#include "codes/replacers.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/messages.h"
#include "model/msglog.h"
#include "model/tablelist.h"

#include <algorithm>
#include <map>
#include <set>
#include <system_error>

namespace qv::codes {

using engine::trim;

namespace {

// Compares the codes used in the base tables with the codes in the code table gjj11, reports both
// counts, and removes codes that no base table uses. Detection and deletion are separate calls
// linked only by a list table on disk: detectExcessCodes writes it as its last step, and
// deleteExcessCodes reads it back. A detection that stops early leaves no list, so deletion then
// has nothing to work from. The report goes through the message log, which is saved on the early
// stops as well as on a full run.
fs::path listPath()
{
    return engine::localDir() / "gjddm";
}

// Each count as ten places, right-aligned.
std::string n10(int n)
{
    // 42 becomes eight blanks and "42". The size test keeps the unsigned subtraction from
    // wrapping; a longer number is left uncut.
    std::string s = std::to_string(n);
    return std::string(s.size() < 10 ? 10 - s.size() : 0, ' ') + s;
}

// One row per distinct code, keeping the texts of its first row.
struct Unit {
    std::string code, name, type, xz;
};

// The set decides and the vector keeps the order: insert reports false for a code already met, and
// the later unit is dropped with its texts. Both arguments must belong to the same collection,
// since the set is later used alone to look codes up.
void keepFirst(std::vector<Unit>& units, std::set<std::string>& seen, Unit u)
{
    if (seen.insert(u.code).second)
        units.push_back(std::move(u));
}

}  // namespace

// Each entry names a table, its key field and the key value of the one kind of row that counts as
// data. The order matters: a code found in several tables takes its type from the first table
// listed here.
const std::vector<ScannedTable>& scannedTables()
{
    static const std::vector<ScannedTable> tables = [] {
        std::vector<ScannedTable> t;
        for (const char* n : {"gjj211", "gjj212", "gjj213", "gjj214", "gjj25"})
            t.push_back({n, "zydm", "001"});
        for (const char* n : {"gjj221", "gjj222", "gjj231", "gjj232", "gjj24",  "gjj261", "gjj262",
                              "gjj263", "gjj264", "gjj27",  "gjj28",  "gjj31",  "gjj32",  "gjj33",
                              "gjj34",  "gjj35",  "gjj36",  "gjj37",  "gjj38",  "gjj411", "gjj412",
                              "gjj42",  "gjj91"})
            t.push_back({n, "bh", "01"});
        for (const char* n : {"gjj921", "gjj922"})
            t.push_back({n, "bh", "100"});
        return t;
    }();
    return tables;
}

// Builds the twelve report lines from one pair per unit. The first line counts all pairs, while
// the others count only known combinations of code digit and type, so the parts need not add up to
// the total.
std::vector<std::string> countBlock(const std::vector<std::pair<std::string, std::string>>& codeAndType,
                                    std::string_view first, std::string_view campusGap)
{
    std::map<std::string, int> n;  // kind digit followed by the type
    // A code "10001" with type "11" is counted under "111". An empty code has no first digit and
    // is left out here.
    for (const auto& [code, type] : codeAndType)
        if (!code.empty())
            ++n[code.substr(0, 1) + engine::gbkSubstr(type, 1, 2)];
    // Looks up without inserting, so a combination that does not occur reads as 0.
    auto c = [&](const char* key) { return n.count(key) ? n.at(key) : 0; };
    const int u1 = c("111") + c("112") + c("113") + c("114") + c("121") + c("122");
    const int u5 = c("541") + c("542") + c("543") + c("544") + c("545") + c("546") + c("549");
    const std::string ten(10, ' ');
    // The school totals are the unit totals less one type: with three units under "111" and two
    // under "121", the report shows 5 units and 3 schools. The 5 group leaves out "549" in the
    // same way.
    return {
        std::string(first) + "——>[" + n10(static_cast<int>(codeAndType.size())) + "]个  ",
        "普通高校单位总数为————————>[" + n10(u1) + "]个  普通高校学校总数为————————>[" + n10(u1 - c("121")) + "]所",
        "普通高校中大学为————————>[" + n10(c("111")) + "]所      学院为————————>[" + n10(c("112")) + "]所",
        ten + "专科学校为——————>[" + n10(c("113")) + "]所      高职学校为————————>[" + n10(c("114")) + "]所",
        ten + "独立学院为——————>[" + n10(c("122")) + "]所" + std::string(campusGap) + "分校大专班——>[" +
            n10(c("121")) + "]个",
        "成人高校单位总数为————————>[" + n10(u5) + "]个  成人高校学校总数为————————>[" + n10(u5 - c("549")) + "]所",
        "成人高校中职工高校————————>[" + n10(c("541")) + "]所  农民高校为————————>[" + n10(c("542")) + "]所",
        ten + "管理干部学院——————>[" + n10(c("543")) + "]所  教育学院————————>[" + n10(c("544")) + "]所",
        ten + "独立函授学院——————>[" + n10(c("545")) + "]所  广播电视大学————————>[" + n10(c("546")) + "]所",
        ten + "成人高校中其他机构—————>[" + n10(c("549")) + "]个",
        "科研机构单位总数为—————>[" + n10(c("810")) + "]个",
        "民办的其他高等教育机构单位总数为—————>[" + n10(c("651")) + "]个",
    };
}

// Returns true only after the list is written. A missing table ends the run with false, because a
// code used only in that table would otherwise be reported as excess.
bool detectExcessCodes()
{
    ui::wait("正在进行高等教育代码表中多余代码检测，请稍候。。。");
    model::MessageLog log;
    log.start(30, "高等教育代码表中多余代码检测报告");
    // Only a complete run leaves a list to delete by.
    {
        std::error_code ec;
        fs::remove(fs::path(listPath().string() + ".dbf"), ec);
    }
    // Ends an incomplete run: the reason becomes the last line of the report, which is saved so
    // that the report window can still show it.
    auto stop = [&](const std::string& line) {
        log.append(line);
        log.save();
        return false;
    };
    const fs::path codePath = engine::dataDir() / "gjj11";
    if (!engine::Table::exists(codePath))
        return stop(model::missingFile(codePath) + "  无法校验");
    engine::Table gjj11 = engine::Table::open(codePath);
    if (!gjj11.hasField("xxdm"))
        return stop(codePath.string() + ".cdx 无索引 无法校验");

    // Codes with data: the key rows in table order, a code's first one kept.
    std::vector<Unit> withData;
    std::set<std::string> seen;
    for (const ScannedTable& s : scannedTables()) {
        const fs::path p = engine::dataDir() / s.name;
        if (!engine::Table::exists(p))
            return stop(model::missingFile(p) + "  无法检测");
        engine::Table t = engine::Table::open(p);
        const int key = t.field(s.keyField);
        const int code = t.field("xxdm");
        const int type = t.field("bxlx");
        for (std::size_t i = 0; i < t.size(); ++i) {
            engine::Record r = t.record(i);
            // Rows with another key value are ignored, so a code that appears only in such rows
            // counts as having no data.
            if (r.trimmed(key) == s.keyValue)
                keepFirst(withData, seen, {r.trimmed(code), {}, r.text(type), {}});
        }
    }

    // Codes of the code table, in code order, the first row of each.
    std::vector<std::size_t> order;
    const int code = gjj11.field("xxdm");
    for (std::size_t i = 0; i < gjj11.size(); ++i)
        order.push_back(i);
    // Stability matters: rows with the same code stay in table order, so keepFirst takes the one
    // that comes first in the table.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return gjj11.record(a).trimmed(code) < gjj11.record(b).trimmed(code);
    });
    std::vector<Unit> listed;
    std::set<std::string> seenListed;
    for (std::size_t i : order) {
        engine::Record r = gjj11.record(i);
        keepFirst(listed, seenListed, {r.trimmed(code), r.text("xxmc"), r.text("bxlx"), r.text("xz")});
    }

    auto pairs = [](const std::vector<Unit>& units) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const Unit& u : units)
            out.emplace_back(u.code, u.type);
        return out;
    };
    log.spacer();
    for (const std::string& line : countBlock(pairs(withData), "本套数据中收录的单位总数", "       "))
        log.append(line);
    log.spacer();
    for (const std::string& line : countBlock(pairs(listed), "代码表中收录的单位总数", "      "))
        log.append(line);
    log.spacer();
    log.spacer();

    // These pointers refer to elements of listed, which must not grow or be reordered until the
    // output loop below is done.
    std::vector<const Unit*> excess;
    for (const Unit& u : listed)
        if (!seen.count(u.code))
            excess.push_back(&u);
    if (!excess.empty()) {
        log.append("%%代码表中有下列单位，数据表中不包含下列单位，请检查是否合理或遗漏%%");
        for (const Unit* u : excess)
            log.append("代码(" + u->code + ")---->" + trim(u->name));
    }
    log.save();

    // The field definitions are taken from gjj11 itself, so the list has the same widths and codes
    // read back from it match.
    engine::Structure fields;
    for (const char* f : {"xxdm", "xxmc", "bxlx", "xz", "yzbm"})
        fields.push_back(gjj11.structure().at(static_cast<std::size_t>(gjj11.field(f))));
    engine::Table out = engine::Table::create(listPath(), fields);
    for (const Unit* u : excess) {
        engine::Record r = out.appendBlank();
        r.setText("xxdm", u->code);
        r.setText("xxmc", u->name);
        r.setText("bxlx", u->type);
        r.setText("xz", u->xz);
        r.setText("yzbm", "*****");
    }
    // Saved even when there is no excess code: an empty list says the detection was completed and
    // found nothing, which differs from having no list.
    out.save();
    return true;
}

// Returns nothing when no list exists, and 0 when the list exists but no row was newly marked. The
// codes are copied out first, so the list is closed before gjj11 is opened exclusively.
std::optional<std::size_t> deleteExcessCodes()
{
    if (!engine::Table::exists(listPath()))
        return std::nullopt;
    std::vector<std::string> codes;
    {
        engine::Table list = engine::Table::open(listPath());
        const int f = list.field("xxdm");
        for (std::size_t i = 0; i < list.size(); ++i)
            codes.push_back(list.record(i).trimmed(f));
    }
    engine::Table gjj11 = model::openTable("gjj11", engine::OpenMode::Exclusive);
    std::size_t deleted = 0;
    for (const std::string& c : codes) {
        if (const std::optional<std::size_t> i = engine::firstRow(gjj11, "xxdm", c)) {
            // A row that already carried the deletion mark is not counted, although pack removes
            // it as well.
            if (!gjj11.record(*i).deleted())
                ++deleted;
            gjj11.setDeleted(*i, true);
        }
    }
    // Packing waits until all codes are handled, because removing rows earlier would shift the
    // record numbers.
    gjj11.pack();
    gjj11.save();
    return deleted;
}

}  // namespace qv::codes
