#include "printing/numbers.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/tablelist.h"
#include "model/progs.h"
#include "printing/fillers.h"

#include <algorithm>

namespace qv::printing {

namespace {

const char* numberField(Family f) { return f == Family::Summary ? "glbh1" : "glbh"; }

std::string code(std::string_view table) { return engine::asciiLower(engine::trim(table)); }

// The per-major tables are picked by category; their highest category code.
std::optional<std::string> categoryBound(const std::string& table)
{
    if (table == "gjj211" || table == "gjj212" || table == "gjj213" || table == "gjj214")
        return "462";
    if (table == "gjj25")
        return "552";
    return std::nullopt;
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

bool emptyValue(const engine::Record& r, int field, const engine::Field& f)
{
    if (f.type == engine::FieldType::Char || f.type == engine::FieldType::Memo)
        return engine::trim(f.type == engine::FieldType::Memo ? r.memo(field) : r.text(field)).empty();
    return r.num(field).isZero();
}

}  // namespace

std::string printNumber(Family family)
{
    engine::Table t = model::openTable("xxdm1");
    if (t.size() == 0)
        throw engine::TableError("控制表 xxdm1 没有记录");
    return t.record(0).trimmed(numberField(family));
}

void setPrintNumber(Family family, std::string_view number)
{
    engine::Table t = model::openTable("xxdm1", engine::OpenMode::Exclusive);
    if (t.size() == 0)
        throw engine::TableError("控制表 xxdm1 没有记录");
    t.record(0).setText(numberField(family), number);
    t.save();
}

Selection selectLines(Family family, std::string_view table, std::string_view number)
{
    const std::string t = code(table);
    std::string n = engine::trim(number);
    if (n.empty())
        return {};
    const std::optional<std::string> bound = family == Family::Base ? categoryBound(t) : std::nullopt;
    if (n.size() == 1)
        n = (bound ? "00" : "0") + n;
    if (bound) {
        if (n >= "001" && n <= *bound)
            return {Selection::Lines, n, true};
        if (startsWith(n, "99"))
            return {Selection::All, {}, false};
        return {};
    }
    bool found = false;
    const auto rows = catalogueRows("bhgjj", t, "bh", "bhname", &found);
    if (!found)
        return {};
    std::string count = std::to_string(rows.size());
    if (count.size() < 2)
        count = "0" + count;
    if (n >= "01" && n <= count)
        return {Selection::Lines, n, false};
    if (family == Family::Summary ? n == "99" : startsWith(n, "99"))
        return {Selection::All, {}, false};
    return {};
}

bool printTranscription(Family family, std::string_view transcription, std::string_view printTable,
                        const std::vector<std::string>& layouts, std::string_view table, const report::Output& out)
{
    const Selection s = selectLines(family, table, printNumber(family));
    if (s.kind == Selection::None)
        return false;
    engine::Table gl = engine::Table::open(engine::resolve(transcription));
    engine::Condition pick;
    if (s.kind == Selection::Lines) {
        const int key = gl.field(s.byCategory ? "zydm" : "bh");
        pick = [key, s](const engine::Record& r) { return startsWith(r.trimmed(key), s.key); };
    }
    {
        engine::Table p = model::openOutput(engine::resolve(printTable));
        engine::appendFrom(p, gl, pick);
        p.save();
    }
    report::runReports(layouts, out);
    return true;
}

void removeZeroLines(Family family, report::JobRun& run)
{
    const std::string prefix = family == Family::Summary ? "gjz" : "gjj";
    std::vector<std::string> codes;
    for (const std::string& c : model::tableList(prefix))
        if (c != "gjj11" && c != "gjj91" && c != "gjz11")
            codes.push_back(c);
    for (const std::string& c : codes) {
        // The tables with a zero-line set: the 27 base tables with
        // transcription lines, every summary table but 91.
        const bool base = family == Family::Base;
        const auto& transcribed = model::transcribedBaseTables();
        if (base ? std::none_of(transcribed.begin(), transcribed.end(),
                                [&](const model::TableLayout* t) { return t->name == c; })
                 : c == "gjz91")
            continue;
        const model::TableLayout* gl = model::transcriptionOf(c);
        if (!gl)
            continue;
        run.run("gl" + c, [&] {
            engine::Table t = model::openTable(gl->name, engine::OpenMode::Exclusive);
            std::vector<std::pair<int, engine::Field>> set;
            for (const model::Column& v : gl->values) {
                const int f = t.field(v.field);
                set.push_back({f, t.structure()[static_cast<std::size_t>(f)]});
            }
            t.remove([&](const engine::Record& r) {
                return std::all_of(set.begin(), set.end(), [&](const auto& f) { return emptyValue(r, f.first, f.second); });
            });
            t.pack();
            t.save();
        });
    }
}

void registerTranscriptionPrints()
{
    using progs::Args;
    using progs::textArg;
    const auto print = [](Family family, bool preview) {
        return [family, preview](const Args& a) {
            printTranscription(family, textArg(a, 0), textArg(a, 1), {textArg(a, 2)}, textArg(a, 3),
                               report::Output{preview ? report::Destination::Preview : report::Destination::Printer,
                                              0, 0, {}});
        };
    };
    progs::add("glprglqb", print(Family::Summary, false));
    progs::add("glprglal", print(Family::Summary, true));
    progs::add("glprjgqb", print(Family::Base, false));
    progs::add("glprjgtb", print(Family::Base, true));
}

}  // namespace qv::printing
