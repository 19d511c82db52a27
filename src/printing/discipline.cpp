#include "printing/discipline.h"

#include "engine/table.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/msglog.h"
#include "model/progs.h"
#include "printing/fillers.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

namespace qv::printing {

namespace {

// What a discipline row sums: a numbered discipline, a class of discipline
// 05, or the flagged majors.
struct Source {
    enum Kind { Discipline, Class, Flag } kind;
    int discipline = 0;       // Discipline: 1 .. 31
    const char* klass = "";   // Class: "0502", "0504"
};

struct Particulars {
    const char* table;
    const char* codeField;  // the code the parts are read from
    int majorLength;        // places of the major part, from place 4
    int cells;
    // Graduate tables: the categories summed with the disciplines 01 to 12,
    // and those summed with 41 to 59. College tables: the first set only,
    // with the disciplines 01 to 11.
    std::vector<const char*> categories;
    std::vector<const char*> professional;
    bool graduate;
    std::vector<Source> rows;
    bool warnings;  // 212: majors outside the disciplines go to the log
};

std::vector<Source> graduateRows()
{
    std::vector<Source> v;
    for (int k = 1; k <= 31; ++k)
        v.push_back({Source::Discipline, k});
    return v;
}

// Disciplines 01 to 05, the class rows, 06 to 11, the flag row.
std::vector<Source> collegeRows(bool withClass0504)
{
    std::vector<Source> v;
    for (int k = 1; k <= 5; ++k)
        v.push_back({Source::Discipline, k});
    v.push_back({Source::Class, 0, "0502"});
    if (withClass0504)
        v.push_back({Source::Class, 0, "0504"});
    for (int k = 6; k <= 11; ++k)
        v.push_back({Source::Discipline, k});
    v.push_back({Source::Flag});
    return v;
}

const std::vector<Particulars>& particulars()
{
    static const std::vector<Particulars> p = {
        {"gjj211", "zydm", 6, 9, {"112", "113", "114", "122", "123", "124"}, {"142", "143", "144", "152", "153", "154"},
         true, graduateRows(), false},
        {"gjj212", "zydmdz", 7, 12, {"212", "213", "214", "222"}, {}, false, collegeRows(true), true},
        {"gjj213", "zydm", 7, 12,
         {"322", "323", "332", "333", "352", "353", "362", "363", "382", "383", "392", "393"}, {}, false,
         collegeRows(true), false},
        {"gjj214", "zydm", 7, 6, {"422", "423", "432", "452", "453", "462"}, {}, false, collegeRows(false), false},
        {"gjj25", "zydm", 6, 6, {"512", "522"}, {"542", "552"}, true, graduateRows(), false},
    };
    return p;
}

const Particulars& particularsOf(std::string_view table)
{
    const std::string t = engine::asciiLower(engine::trim(table));
    for (const Particulars& p : particulars())
        if (t == p.table)
            return p;
    throw engine::TableError("表 " + t + " 没有分科打印");
}

bool contains(const std::vector<const char*>& set, const std::string& code)
{
    return std::any_of(set.begin(), set.end(), [&](const char* c) { return code == c; });
}

// The numeric value of a two-character discipline code within [low, high],
// compared as text and made of digits; 0 when outside.
int disciplineIn(const std::string& code, const char* low, const char* high)
{
    if (code < low || code > high)
        return 0;
    if (code.size() != 2 || !std::isdigit(static_cast<unsigned char>(code[0])) ||
        !std::isdigit(static_cast<unsigned char>(code[1])))
        return 0;
    return (code[0] - '0') * 10 + (code[1] - '0');
}

std::string place(const std::string& code, std::size_t from, std::size_t count)
{
    // Places count from 1; a code shorter than the places reads as blanks.
    std::string s = from - 1 < code.size() ? code.substr(from - 1, count) : std::string();
    s.resize(count, ' ');
    return s;
}

bool blank(const std::string& s)
{
    return s.find_first_not_of(' ') == std::string::npos;
}

const char* const kHeader[] = {"xxdm", "xxmc", "provcode", "provname", "bxlx", "xzlb", "xxjbz", "xxjbzname", "xz"};

}  // namespace

const std::vector<std::string>& disciplineTables()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const Particulars& p : particulars())
            v.push_back(p.table);
        return v;
    }();
    return names;
}

void buildDisciplineTable(std::string_view table, bool freshLog)
{
    const Particulars& p = particularsOf(table);
    const std::string name = p.table;
    if (freshLog)
        model::startReport(45, name + "->生成分科数据");

    engine::Table out = model::openOutput(model::tablePath(name + "fk"));
    out.save();

    bool found = false;
    std::vector<CatalogueRow> catalogue = catalogueRows("bhzydm3", name, "zydm", "zydmname", &found);
    // A row whose code begins with two blanks is not read.
    catalogue.erase(std::remove_if(catalogue.begin(), catalogue.end(),
                                   [](const CatalogueRow& r) { return r.key.substr(0, 2) == "  "; }),
                    catalogue.end());
    const auto basePath = model::tablePath(name);
    if (!found || !engine::Table::exists(basePath))
        return;
    const std::string school = schoolToPrint();
    engine::Table base = engine::Table::open(basePath);
    const int xxdm = base.field("xxdm"), zydm = base.field("zydm"), code = base.field(p.codeField);
    std::vector<int> cells;
    for (int i = 1; i <= p.cells; ++i)
        cells.push_back(base.field("x" + std::to_string(i)));

    // Sums: disciplines by number, the classes, the flag.
    std::map<std::string, std::vector<engine::Decimal>> sums;
    const auto add = [&](const std::string& key, const engine::Record& r) {
        auto& s = sums[key];
        s.resize(cells.size());
        for (std::size_t c = 0; c < cells.size(); ++c)
            s[c] += r.num(cells[c]);
    };
    std::vector<std::size_t> summaryRows;
    model::MessageLog* log = nullptr;
    std::unique_ptr<model::MessageLog> logHolder;
    for (std::size_t i = 0; i < base.size(); ++i) {
        const engine::Record r = base.record(i);
        if (r.deleted() || r.trimmed(xxdm) != school)
            continue;
        if (blank(place(r.text(zydm), 4, 6)))
            summaryRows.push_back(i);
        const std::string c = r.text(code);
        if (blank(place(c, 4, static_cast<std::size_t>(p.majorLength))))
            continue;
        const std::string category = place(c, 1, 3), discipline = place(c, 4, 2);
        if (p.graduate) {
            if (const int d = disciplineIn(discipline, "01", "12"); d > 0 && contains(p.categories, category))
                add("d" + std::to_string(d), r);
            if (const int d = disciplineIn(discipline, "41", "59"); d > 0 && contains(p.professional, category))
                add("d" + std::to_string(d - 28), r);
            continue;
        }
        if (contains(p.categories, category)) {
            if (const int d = disciplineIn(discipline, "01", "11"); d > 0)
                add("d" + std::to_string(d), r);
            if (place(c, 10, 1) == "1")
                add("flag", r);
            const std::string klass = place(c, 4, 4);
            if (klass == "0502" || klass == "0504")
                add(klass, r);
        }
        if (p.warnings && (discipline < "01" || discipline > "11")) {
            const std::string own = engine::trim(r.text(zydm));
            const std::string head = name + "->学校(" + school + ")->专业代码(";
            std::string line;
            if (own.rfind("21", 0) == 0)
                line = head + engine::trimRight(c) + ")==> 超界，请核实";
            else if (own.rfind("22", 0) == 0)
                line = head + engine::trimRight(r.text(zydm)) + ")的对照专业代码(" + engine::trimRight(c) + ")==> 超界，请核实";
            if (!line.empty()) {
                if (!log) {
                    logHolder = std::make_unique<model::MessageLog>();
                    log = logHolder.get();
                }
                log->append(line);
            }
        }
    }
    if (log)
        log->save();

    // The school's summary rows, then the discipline rows in catalogue order.
    for (std::size_t i : summaryRows)
        out.appendBlank().assignByName(base.record(i));
    const std::vector<engine::Decimal> zero(cells.size());
    for (std::size_t k = 0; k < p.rows.size(); ++k) {
        const Source& s = p.rows[k];
        const std::string key = s.kind == Source::Discipline ? "d" + std::to_string(s.discipline)
                                : s.kind == Source::Class    ? std::string(s.klass)
                                                             : std::string("flag");
        const auto it = sums.find(key);
        const std::vector<engine::Decimal>& v = it == sums.end() ? zero : it->second;
        engine::Record rec = out.appendBlank();
        if (k < catalogue.size()) {
            rec.setText("zydmname1", catalogue[k].name);
            rec.setText("zydmname2", catalogue[k].name);
            rec.setText("zydm", catalogue[k].key);
        }
        for (std::size_t c = 0; c < v.size(); ++c)
            rec.setNum("x" + std::to_string(c + 1), v[c]);
    }
    // The school header of the first row on every row.
    if (out.size() > 0) {
        std::vector<std::string> header;
        for (const char* f : kHeader)
            header.push_back(out.record(0).text(f));
        for (std::size_t i = 1; i < out.size(); ++i)
            for (std::size_t f = 0; f < header.size(); ++f)
                out.record(i).setText(kHeader[f], header[f]);
    }
    out.save();
}

void registerDisciplineBuilders()
{
    for (const std::string& t : disciplineTables())
        progs::add("genfkdy" + t.substr(3),
                   [t](const progs::Args& a) { buildDisciplineTable(t, progs::flagArg(a, 0, false)); });
}

}  // namespace qv::printing
