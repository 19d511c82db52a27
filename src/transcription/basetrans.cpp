#include "transcription/basetrans.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/msglog.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace qv::transcription {

namespace {

using engine::Decimal;
using engine::FieldType;
using engine::Record;
using engine::Table;

// The tables whose schools get a zero line under every catalogue row, in the
// order their first rows name a school.
const char* const kSchoolSources[] = {"gjj231", "gjj261", "gjj31", "gjj42"};

// The titles of the table lists, in the order of model::transcribedBaseTables().
const char* const kTitles[] = {
    "研究生分专业（领域）学生数",
    "普通本科、专科分专业学生数",
    "成人本科、专科分专业学生数",
    "网络本科、专科分专业学生数",
    "在校学生年龄情况",
    "招生、在校学生来源情况",
    "学生变动情况",
    "学生退学的主要原因",
    "在校学生中其他情况",
    "在职人员攻读博士、硕士学位分专业（领域）学生数",
    "学历文凭考试、电大注册视听生、自考助学班分学科学生数",
    "学历文凭考试、电大注册视听生、自考助学班在校（学）学生年龄情况",
    "学历文凭考试、电大注册视听生、自考助学班在校（学）学生来源情况",
    "学历文凭考试、电大注册视听生、自考助学班在校（学）学生中其他情况",
    "其他学生情况",
    "外国留学生情况",
    "教职工情况",
    "专任教师、聘请校外教师岗位分类情况",
    "专任教师、聘请校外教师学历（位）情况",
    "专任教师年龄情况",
    "分学科专任教师数",
    "专任教师变动情况",
    "研究生指导教师情况",
    "教职工中其他情况",
    "资产情况",
    "资产情况",
    "校舍情况",
};

enum class Grouping { Row, Type, Sponsor };

bool numericType(FieldType t)
{
    return t == FieldType::Numeric || t == FieldType::Float || t == FieldType::Integer ||
           t == FieldType::Currency || t == FieldType::Double;
}

// "glgjj231.dbf" of "\Quenvar\local\glgjj231.dbf".
std::string fileName(std::string_view path)
{
    const std::size_t cut = path.find_last_of("\\/");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// "gjj231" of "\Quenvar\data\gjj231.dbf".
std::string tableName(std::string_view path)
{
    std::string n = engine::asciiLower(fileName(path));
    if (n.size() > 4 && n.ends_with(".dbf"))
        n.resize(n.size() - 4);
    return n;
}

std::string surveyPath(std::string_view folder, std::string_view name)
{
    return "\\Quenvar\\" + std::string(folder) + "\\" + std::string(name) + ".dbf";
}

// A text as a field of `width` bytes keeps it, trailing blanks removed (the
// key of codes: equal keys are equal codes, and they order as the padded ones).
std::string stored(std::string_view text, int width)
{
    return engine::trimRight(engine::fitWidth(text, width));
}

// The output's field list: head fields, the label, the row code, the rest.
struct Template {
    std::string table;
    engine::Structure fields;
    int label = -1;
    int code = -1;
    int bxlx = -1;
    int xxjbz = -1;
    std::vector<int> numIndex;  // per field: its place among the numeric fields, -1 for the others
    int numerics = 0;
};

// By position: unit code, unit name, school code, school name.
constexpr int kUnitCode = 0;
constexpr int kUnitName = 1;
constexpr int kSchoolCode = 2;
constexpr int kSchoolName = 3;

Template readTemplate(const Table& out)
{
    Template t;
    t.table = out.name();
    t.fields = out.structure();
    for (std::size_t i = 0; i < t.fields.size() && t.label < 0; ++i) {
        const std::string& n = t.fields[i].name;
        if (n == "bhname" || n == "zydmname" || n == "zydmname2")
            t.label = static_cast<int>(i);
    }
    if (t.label <= kSchoolName || t.label + 1 >= static_cast<int>(t.fields.size()))
        throw engine::TableError("过录表 " + t.table + " 的字段不全：缺少行名字段 bhname（zydmname2）或其前的单位、学校字段或其后的行号字段");
    t.code = t.label + 1;
    t.bxlx = out.fieldIndex("bxlx");
    t.xxjbz = out.fieldIndex("xxjbz");
    for (const engine::Field& f : t.fields)
        t.numIndex.push_back(numericType(f.type) ? t.numerics++ : -1);
    return t;
}

// A line of the output: the texts of its fields and its numbers.
struct Line {
    std::vector<std::string> text;  // per field; empty for numeric fields
    std::vector<Decimal> num;       // per numeric field
    std::string school;             // stored(xxdm)
    std::string code;               // stored(row code)
};

Line blankLine(const Template& t)
{
    Line l;
    l.text.resize(t.fields.size());
    l.num.resize(static_cast<std::size_t>(t.numerics));
    return l;
}

void setKeys(const Template& t, Line& l)
{
    l.school = stored(l.text[kSchoolCode], t.fields[kSchoolCode].width);
    l.code = stored(l.text[static_cast<std::size_t>(t.code)], t.fields[static_cast<std::size_t>(t.code)].width);
}

std::string mergeKey(const Line& l) { return l.school + '\x1f' + l.code; }

// The base table's rows as lines (per-major tables: their summary rows only).
std::vector<Line> baseLines(const Template& t, Table& base, bool perMajor)
{
    std::vector<int> from(t.fields.size(), -1);
    for (std::size_t i = 0; i < t.fields.size(); ++i) {
        if (i == kUnitCode || i == kUnitName)
            continue;
        const int src = base.fieldIndex(i == kSchoolCode ? "xxdm" : i == kSchoolName ? "xxmc" : t.fields[i].name);
        if (src < 0)
            continue;
        // A number is read only from a number.
        if (t.numIndex[i] >= 0 && !numericType(base.structure()[static_cast<std::size_t>(src)].type))
            continue;
        from[i] = src;
    }
    int major = -1, majorOffset = 0, majorWidth = 0;
    if (perMajor) {
        major = base.field("zydm");
        majorOffset = base.fieldOffset(major) + 3;
        majorWidth = base.structure()[static_cast<std::size_t>(major)].width - 3;
    }
    std::vector<Line> lines;
    for (std::size_t i = 0; i < base.size(); ++i) {
        if (major >= 0) {
            const char* p = base.rawRecord(i) + majorOffset;
            if (!std::all_of(p, p + std::max(majorWidth, 0), [](char c) { return c == ' ' || c == '\0'; }))
                continue;  // a major row
        }
        Record r = base.record(i);
        Line l = blankLine(t);
        for (std::size_t f = 0; f < from.size(); ++f) {
            if (from[f] < 0)
                continue;
            if (t.numIndex[f] >= 0)
                l.num[static_cast<std::size_t>(t.numIndex[f])] = r.num(from[f]);
            else
                l.text[f] = r.text(from[f]);
        }
        setKeys(t, l);
        lines.push_back(std::move(l));
    }
    return lines;
}

struct School {
    std::string xxdm, xxmc, bxlx, xxjbz;
};

// The schools of the school sources, each with the header of its first row.
std::vector<School> schoolList(bool perMajor)
{
    std::vector<School> schools;
    std::unordered_set<std::string> seen;
    for (const char* name : kSchoolSources) {
        Table t = Table::open(engine::dataDir() / name);
        const int xxdm = t.field("xxdm"), xxmc = t.field("xxmc"), bxlx = t.field("bxlx"), xxjbz = t.field("xxjbz");
        const int bh = perMajor ? -1 : t.field("bh");
        for (std::size_t i = 0; i < t.size(); ++i) {
            Record r = t.record(i);
            if (bh >= 0 && !engine::eqExact(r.text(bh), "01"))
                continue;
            if (!seen.insert(engine::trimRight(r.text(xxdm))).second)
                continue;
            schools.push_back({r.text(xxdm), r.text(xxmc), r.text(bxlx), r.text(xxjbz)});
        }
    }
    return schools;
}

struct CatalogueRow {
    std::string code, name;
};

std::vector<CatalogueRow> catalogueRows(const std::string& catalogue, const std::string& table, bool perMajor)
{
    Table t = Table::open(engine::localDir() / catalogue);
    const int tabcode = t.field("tabcode");
    const int code = t.field(perMajor ? "zydm" : "bh");
    const int name = t.field(perMajor ? "zydmname" : "bhname");
    std::vector<CatalogueRow> rows;
    for (std::size_t i = 0; i < t.size(); ++i) {
        Record r = t.record(i);
        if (engine::asciiLower(engine::trim(r.text(tabcode))) == table)
            rows.push_back({r.text(code), r.text(name)});
    }
    return rows;
}

// The merged lines: one per school and row code, the base lines first (their
// duplicates summed), then a zero line for every catalogue row a school of
// the list lacks.
std::vector<Line> mergedLines(const Template& t, std::vector<Line> base, const std::vector<School>& schools,
                              const std::vector<CatalogueRow>& rows)
{
    std::vector<Line> merged;
    std::unordered_map<std::string, std::size_t> at;
    for (Line& l : base) {
        auto [it, fresh] = at.try_emplace(mergeKey(l), merged.size());
        if (fresh) {
            merged.push_back(std::move(l));
            continue;
        }
        std::vector<Decimal>& sums = merged[it->second].num;
        for (std::size_t k = 0; k < sums.size(); ++k)
            sums[k] += l.num[k];
    }
    const int codeWidth = t.fields[static_cast<std::size_t>(t.code)].width;
    const int schoolWidth = t.fields[kSchoolCode].width;
    std::vector<std::string> schoolKeys;
    for (const School& s : schools)
        schoolKeys.push_back(stored(s.xxdm, schoolWidth));
    for (const CatalogueRow& row : rows) {
        const std::string code = stored(row.code, codeWidth);
        for (std::size_t i = 0; i < schools.size(); ++i) {
            if (at.count(schoolKeys[i] + '\x1f' + code))
                continue;
            const School& s = schools[i];
            Line z = blankLine(t);
            z.text[kSchoolCode] = s.xxdm;
            z.text[kSchoolName] = s.xxmc;
            if (t.bxlx >= 0)
                z.text[static_cast<std::size_t>(t.bxlx)] = s.bxlx;
            if (t.xxjbz >= 0)
                z.text[static_cast<std::size_t>(t.xxjbz)] = s.xxjbz;
            z.text[static_cast<std::size_t>(t.code)] = row.code;
            z.text[static_cast<std::size_t>(t.label)] = row.name;
            setKeys(t, z);
            if (at.try_emplace(mergeKey(z), merged.size()).second)
                merged.push_back(std::move(z));
        }
    }
    return merged;
}

// The group code of a merged line, padded to its width.
std::string groupCode(const Template& t, const Line& l, Grouping g, bool perMajor)
{
    switch (g) {
    case Grouping::Row: return engine::fitWidth(l.code, perMajor ? 3 : 2);
    case Grouping::Type: return t.bxlx < 0 ? "  " : engine::fitWidth(l.text[static_cast<std::size_t>(t.bxlx)], 2);
    case Grouping::Sponsor:
        return t.xxjbz < 0 ? "   " : engine::fitWidth(l.text[static_cast<std::size_t>(t.xxjbz)], 3);
    }
    return {};
}

// The group names of a code list: the first record of each code.
std::unordered_map<std::string, std::string> groupNames(Grouping g)
{
    std::unordered_map<std::string, std::string> names;
    if (g == Grouping::Row)
        return names;
    const bool type = g == Grouping::Type;
    Table t = Table::open(engine::localDir() / (type ? "bxlx" : "xxjbz"));
    const int code = t.field(type ? "bxlx" : "xxjbz");
    const int name = t.field(type ? "name1" : "xxjbzname");
    for (std::size_t i = 0; i < t.size(); ++i)
        names.try_emplace(engine::trimRight(t.record(i).text(code)), engine::trim(t.record(i).text(name)));
    return names;
}

// A line to write and its place: group code, row code, total before schools,
// school code. A school line is a merged line labelled with the school's name.
struct Placed {
    std::string group;
    const Line* line;
    bool total;
};

struct Totals {
    std::vector<Line> lines;
    std::vector<std::string> groups;
};

// One total line per group and row code: sums over the group's schools, the
// other fields and the row name from its school with the lowest code.
Totals totalLines(const Template& t, const std::vector<Line>& merged, Grouping g, bool perMajor,
                  model::MessageLog& log)
{
    struct Sum {
        std::string group;
        const Line* lowest;
        std::vector<Decimal> num;
    };
    std::vector<Sum> sums;
    std::unordered_map<std::string, std::size_t> at;
    for (const Line& m : merged) {
        std::string group = groupCode(t, m, g, perMajor);
        auto [it, fresh] = at.try_emplace(group + '\x1f' + m.code, sums.size());
        if (fresh) {
            sums.push_back({std::move(group), &m, m.num});
            continue;
        }
        Sum& s = sums[it->second];
        for (std::size_t k = 0; k < s.num.size(); ++k)
            s.num[k] += m.num[k];
        if (m.school < s.lowest->school)
            s.lowest = &m;
    }
    const auto names = groupNames(g);
    Totals out;
    out.lines.reserve(sums.size());
    const std::size_t label = static_cast<std::size_t>(t.label);
    for (Sum& s : sums) {
        Line l = *s.lowest;
        l.num = std::move(s.num);
        l.text[kSchoolCode].clear();
        l.text[kSchoolName].clear();
        l.school.clear();
        const std::string row = engine::trim(l.text[label]);
        if (g == Grouping::Row) {
            l.text[label] = " " + row;
        } else {
            std::string name;
            if (auto n = names.find(engine::trimRight(s.group)); n != names.end())
                name = n->second;
            else
                log.append("错误的编码==》[" + s.group + " ].");
            l.text[label] = "  " + name + "：" + row;
        }
        out.lines.push_back(std::move(l));
        out.groups.push_back(std::move(s.group));
    }
    return out;
}

struct Unit {
    std::string code, name;
};

// The unit of every line: the national unit, or the province of the base
// table's first stored row; nullopt (and a log line) when prov_cod lacks it.
std::optional<Unit> unitOf(const std::string& level, Table& base, const BaseRun& run, model::MessageLog& log)
{
    const int provcode = base.fieldIndex("provcode");
    const std::string source = base.size() == 0 || provcode < 0 ? std::string() : base.record(0).text(provcode);
    const std::string wanted = level == "1" ? "00" : engine::trimRight(engine::fitWidth(source, 2));
    Table units = Table::open(engine::localDir() / "prov_cod");
    const int code1 = units.field("code1"), name1 = units.field("name1");
    for (std::size_t i = 0; i < units.size(); ++i) {
        Record r = units.record(i);
        if (engine::eqExact(r.text(code1), wanted))
            return Unit{engine::trim(r.text(code1)), engine::trim(r.text(name1))};
    }
    if (engine::trim(source).empty())
        log.append(run.base + " 表中无数据，不能生成正确表!.");
    else
        log.append(std::string("请在行政辖区代码库中输入[") + (level == "1" ? "国家级" : "省级") +
                   " ]代码及相关信息方可生成正确表!.");
    return std::nullopt;
}

void writeLine(Record& r, const Template& t, const Placed& p)
{
    const Line& l = *p.line;
    for (std::size_t f = 0; f < t.fields.size(); ++f) {
        const int k = t.numIndex[f];
        const std::string& text =
            !p.total && f == static_cast<std::size_t>(t.label) ? l.text[kSchoolName] : l.text[f];
        if (k >= 0)
            r.setNum(static_cast<int>(f), l.num[static_cast<std::size_t>(k)]);
        else if (!text.empty())
            r.setText(static_cast<int>(f), text);
    }
}

// The lines of the run in their order, head fields 1 and 2 set to the unit.
void fillOutput(Table& out, const Template& t, std::vector<Placed>& placed, const std::optional<Unit>& unit)
{
    std::stable_sort(placed.begin(), placed.end(), [&](const Placed& a, const Placed& b) {
        if (a.group != b.group)
            return a.group < b.group;
        if (a.line->code != b.line->code)
            return a.line->code < b.line->code;
        if (a.total != b.total)
            return a.total;
        return a.line->school < b.line->school;
    });
    out.zap();
    for (const Placed& p : placed) {
        Record r = out.appendBlank();
        writeLine(r, t, p);
        if (unit) {
            r.setText(kUnitCode, unit->code);
            r.setText(kUnitName, unit->name);
        }
    }
}

// The tables a run reads, as survey paths, that are missing.
std::vector<std::string> missingInputs(const BaseRun& run, Grouping g)
{
    std::vector<std::pair<std::string, engine::fs::path>> inputs = {
        {run.base, engine::resolve(run.base)},
        {run.output, engine::resolve(run.output)},
    };
    const std::string catalogue = run.perMajor ? "bhzydm2" : "bhgjj";
    inputs.emplace_back(surveyPath("local", catalogue), engine::localDir() / catalogue);
    for (const char* s : kSchoolSources)
        inputs.emplace_back(surveyPath("data", s), engine::dataDir() / s);
    inputs.emplace_back(surveyPath("local", "prov_cod"), engine::localDir() / "prov_cod");
    if (g != Grouping::Row) {
        const char* list = g == Grouping::Type ? "bxlx" : "xxjbz";
        inputs.emplace_back(surveyPath("local", list), engine::localDir() / list);
    }
    std::vector<std::string> missing;
    for (const auto& [shown, path] : inputs)
        if (!Table::exists(path))
            missing.push_back(shown + " 不存在，不能生成正确表!.");
    return missing;
}

void run(const BaseRun& run, model::MessageLog& log)
{
    if (run.freshLog)
        log.start(kHeaderBlanks, fileName(run.output) + " ->迭加、过 录 表 生 成 报 告");

    const engine::fs::path flag1 = engine::localDir() / "flag1";
    if (!Table::exists(flag1)) {
        log.append(surveyPath("local", "flag1") + " 不存在，不能生成正确表!.");
        return;
    }
    std::string level, grouping;
    {
        Table f = Table::open(flag1);
        if (f.size() > 0) {
            level = f.record(0).trimmed("level1");
            grouping = f.record(0).trimmed("djgllevel");
        }
    }
    if (level != "1" && level != "2") {
        log.append(kSchoolLevel);
        return;
    }
    Grouping g;
    if (grouping.empty() || grouping == "1")
        g = Grouping::Row;
    else if (grouping == "2")
        g = Grouping::Type;
    else if (grouping == "3")
        g = Grouping::Sponsor;
    else {
        log.append("过录、迭加的分组代码[" + grouping + " ]无效，请先选择按何种代码过录（迭加）!.");
        return;
    }
    const std::vector<std::string> missing = missingInputs(run, g);
    for (const std::string& line : missing)
        log.append(line);
    if (!missing.empty())
        return;

    Table out = Table::open(engine::resolve(run.output), engine::OpenMode::Exclusive);
    const Template t = readTemplate(out);
    Table base = Table::open(engine::resolve(run.base));
    const std::string table = tableName(run.base);

    const std::vector<Line> merged =
        mergedLines(t, baseLines(t, base, run.perMajor), schoolList(run.perMajor),
                    catalogueRows(run.perMajor ? "bhzydm2" : "bhgjj", table, run.perMajor));
    Totals totals = totalLines(t, merged, g, run.perMajor, log);

    std::vector<Placed> placed;
    for (std::size_t i = 0; i < totals.lines.size(); ++i)
        placed.push_back({totals.groups[i], &totals.lines[i], true});
    if (run.transcription)
        for (const Line& l : merged)
            placed.push_back({groupCode(t, l, g, run.perMajor), &l, false});
    const std::optional<Unit> unit = unitOf(level, base, run, log);
    try {
        fillOutput(out, t, placed, unit);
    } catch (const engine::TableError& e) {
        // A total too wide for its field: the old lines stay.
        log.append(std::string(e.what()) + "，未生成过录表");
        return;
    }
    out.save();
}

}  // namespace

void transcribeBase(const BaseRun& r)
{
    model::MessageLog log;
    try {
        run(r, log);
    } catch (...) {
        log.save();
        throw;
    }
    log.save();
}

const std::vector<BaseTable>& baseTables()
{
    static const std::vector<BaseTable> list = [] {
        std::vector<BaseTable> v;
        const auto& layouts = model::transcribedBaseTables();
        for (std::size_t i = 0; i < layouts.size() && i < std::size(kTitles); ++i)
            v.push_back({layouts[i]->name, kTitles[i], layouts[i]->key == model::RowKey::Zydm});
        return v;
    }();
    return list;
}

std::string listEntry(const BaseTable& t)
{
    return model::formEntry(t.name, t.title);
}

BaseRun runOf(const BaseTable& t, bool transcription, bool freshLog)
{
    return {freshLog, surveyPath("data", t.name), surveyPath("local", "gl" + t.name), transcription, t.perMajor};
}

void registerBasePrograms()
{
    progs::add("gglgjjal", [](const progs::Args& a) {
        transcribeBase({progs::flagArg(a, 0, true), progs::textArg(a, 1), progs::textArg(a, 2),
                        progs::flagArg(a, 3, true), progs::flagArg(a, 4, false)});
    });
}

}  // namespace qv::transcription
