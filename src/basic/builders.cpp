// The four basic-situation builders: one implementation driven by each
// table's particulars (the rows that put a school on the list, the value
// steps, the school counters and the labelled groups of each grouping).
#include "basic/basic.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/msglog.h"
#include "model/tablelist.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_map>

namespace qv::basic {

namespace {

using engine::Decimal;
using engine::Record;
using engine::Table;

// ---- particulars ----

// Rows of a base table that put a school on the institution list.
struct ListRows {
    std::string table;  // "gjj231"; "gjj231f" the folded gjj231
    std::vector<std::string> rows;
    std::string kinds;          // first characters of the codes taken; empty: every kind
    bool withStudents = false;  // only rows whose x3 + x8 + x16 is not zero
};

// A value step: the rows of one table written into the columns from x<first>.
struct Step {
    std::string table;
    std::string row;
    std::string kinds;
    bool withStudents = false;
    int first = 1;
    std::vector<std::vector<std::string>> cells;  // per column, the source cells added
};

struct Label {
    std::string code;
    std::string text;
};

struct Member {
    Builder builder;
    std::string title;  // of the log header
    std::vector<ListRows> list;
    // Kinds whose schools get a row only when the x16 cells of their listed
    // gjj231 rows add up to a value other than zero.
    std::string studentKinds;
    std::vector<Step> steps;
    bool stepsAddRows = true;  // a step's school without a row gets one
    std::string countedKinds;  // xs 1 on these kinds (empty: every row) ...
    std::string uncountedType; // ... but this school type
    bool countsCentral = false;  // zy 1 on counted rows of central sponsors
    bool bySponsor = false;      // choice 1: bands and subgroups, else the grand total only
    std::vector<Label> types;    // choice 2: labelled types, else the grand total only
    std::map<std::string, std::string> mergedTypes;  // type -> the group's code
    bool byCategory = false;     // choice 3: categories, a blank one becoming '99'
};

constexpr const char* kFolded = "gjj231f";

std::vector<std::vector<std::string>> each(std::initializer_list<const char*> cells)
{
    std::vector<std::vector<std::string>> out;
    for (const char* c : cells)
        out.push_back({c});
    return out;
}

// gjj231 rows 01 to 03 and row 01 of gjj261, gjj31, gjj411 and gjj42.
std::vector<ListRows> listOf(const std::string& kinds)
{
    std::vector<ListRows> l = {{"gjj231", {"01", "02", "03"}, kinds, false}};
    for (const char* t : {"gjj261", "gjj31", "gjj411", "gjj42"})
        l.push_back({t, {"01"}, kinds, false});
    return l;
}

// Staff, teachers by title, land and books, buildings, fixed assets.
std::vector<Step> resourceSteps(const std::string& kinds)
{
    return {{"gjj31", "01", kinds, false, 4, each({"x1", "x2", "x3"})},
            {"gjj35", "01", kinds, false, 7, each({"x2", "x3", "x4", "x5", "x6"})},
            {"gjj411", "01", kinds, false, 12, each({"x1", "x4"})},
            {"gjj42", "01", kinds, false, 16, each({"x1"})},
            {"gjj412", "01", kinds, false, 14, each({"x1", "x2"})}};
}

const std::vector<std::vector<std::string>> kStudentCells = each({"x8", "x3", "x16"});

const std::vector<Label> kRegularTypes = {
    {"11", "  本科院校：大学"},       {"12", "  本科院校：学院"},       {"13", "  专科院校：高等专科学校"},
    {"14", "  专科院校：高等职业学校"}, {"21", "  其他机构：分校、大专班"}, {"22", "  本科院校：独立学院"},
};

// A member of the institutions with undergraduate and college students:
// its builder, header and kind, the step of its students (x1 to x3), then
// the resource steps of its kind; the further list rows of the folded
// gjj231 (its students' row, of another kind) when `alsoKind` is given.
Member institutions(Builder b, const char* title, const std::string& kind, Step students, const char* alsoKind = "")
{
    Member m;
    m.builder = std::move(b);
    m.title = title;
    m.list = listOf(kind);
    if (*alsoKind)
        m.list.push_back({kFolded, {students.row}, alsoKind, true});
    m.steps = {std::move(students)};
    for (const Step& s : resourceSteps(kind))
        m.steps.push_back(s);
    return m;
}

const std::vector<Member>& members()
{
    static const std::vector<Member> all = [] {
        std::vector<Member> v;

        Member gx = institutions({"gxjbqk", "gengxjbqk"}, "《普通高等学校基本情况表》生成报告", "1",
                                 {kFolded, "04", "", true, 1, kStudentCells}, "5");
        gx.countedKinds = "1";
        gx.uncountedType = "21";
        gx.countsCentral = true;
        gx.bySponsor = true;
        gx.types = kRegularTypes;
        gx.types.push_back({"41", "  成人高校举办普通本专科"});
        for (const char* t : {"41", "42", "43", "44", "45", "46", "49"})
            gx.mergedTypes[t] = "41";
        gx.byCategory = true;
        v.push_back(gx);

        Member cr = institutions({"crjbqk", "gencrjbqk"}, "《成人高等学校基本情况表》生成报告", "5",
                                 {kFolded, "06", "", true, 1, kStudentCells}, "1");
        cr.countedKinds = "5";
        cr.uncountedType = "49";
        cr.countsCentral = true;
        cr.bySponsor = true;
        const std::string ideographicSpace = "\u3000";
        cr.types = {{"41", "  职工高校"},
                    {"42", "  农民高校"},
                    {"43", "  管理干部学院"},
                    {"44", "  教育学院"},
                    {"45", "  独立函授学院"},
                    {"46", "  广播电视大学"},
                    {"49", "  其他机构"},
                    {"11", "  本科院校：大学"},
                    {"12", "  本科院校：学院"},
                    {"13", "  专科院校：高等专科学校"},
                    {"22", ideographicSpace + "本科院校：独立学院"},
                    {"14", ideographicSpace + "专科院校：高等职业学校"},
                    {"21", ideographicSpace + "其他机构：分校、大专班"}};
        v.push_back(cr);

        v.push_back(institutions({"mbjbqk", "genmbjbqk"}, "《民办的其他高等教育机构基本情况表》生成报告", "6",
                                 {"gjj261", "01", "6", false, 1, {{"x1", "x3"}, {"x4", "x6"}, {"x7", "x9"}}}));

        Member yj;
        yj.builder = {"yjjbqk", "genyjjbqk"};
        yj.title = "《研究生基本情况表》生成报告";
        yj.list = listOf("18");
        yj.studentKinds = "1";
        yj.steps = {{"gjj231", "01", "18", false, 1, kStudentCells},
                    {"gjj231", "02", "18", false, 4, kStudentCells},
                    {"gjj231", "03", "18", false, 7, kStudentCells},
                    {"gjj37", "01", "18", false, 10, each({"x1"})}};
        yj.stepsAddRows = false;
        yj.bySponsor = true;
        yj.types = {{"10", "  科研机构"}};
        for (const Label& l : kRegularTypes)
            yj.types.push_back(l);
        v.push_back(yj);
        return v;
    }();
    return all;
}

const Member& memberOf(std::string_view table)
{
    const std::string name = engine::asciiLower(engine::trim(table));
    for (const Member& m : members())
        if (m.builder.table == name)
            return m;
    throw std::invalid_argument("没有基本情况表 " + name + " 的生成程序");
}

// ---- rows read ----

// The nine fields a work row takes from a base row, in this order.
enum Header { Xxdm, Xxmc, Provcode, Provname, Bxlx, Xzlb, Xxjbz, Xxjbzname, Xz, kHeaderFields };
const std::array<const char*, kHeaderFields> kHeaderNames = {"xxdm", "xxmc",      "provcode", "provname", "bxlx",
                                                             "xzlb", "xxjbz", "xxjbzname", "xz"};
// Widths of the fields that the sort keys and the code comparisons use.
constexpr int kCodeWidth = 5, kTypeWidth = 2, kSponsorWidth = 3;

struct BaseRow {
    std::array<std::string, kHeaderFields> header;
    std::string bh;
    std::vector<Decimal> cells;  // x1, x2 ...

    char kind() const { return header[Xxdm].empty() ? ' ' : header[Xxdm][0]; }
    std::string code() const { return engine::fitWidth(header[Xxdm], kCodeWidth); }
    Decimal cell(const std::string& name) const
    {
        const std::size_t i = static_cast<std::size_t>(std::stoi(name.substr(1)) - 1);
        return i < cells.size() ? cells[i] : Decimal();
    }
    bool withStudents() const { return !(cell("x3") + cell("x8") + cell("x16")).isZero(); }
};

// The rows of a base table whose row code is among `wanted`, marked rows
// included (they count until a pack).
std::vector<BaseRow> readRows(Table& t, const std::set<std::string>& wanted)
{
    std::array<int, kHeaderFields> header{};
    for (std::size_t i = 0; i < header.size(); ++i)
        header[i] = t.field(kHeaderNames[i]);
    const int bh = t.field("bh");
    std::vector<int> cells;
    for (int n = 1;; ++n) {
        const int f = t.fieldIndex("x" + std::to_string(n));
        if (f < 0)
            break;
        cells.push_back(f);
    }
    std::vector<BaseRow> out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        const Record r = t.record(i);
        BaseRow row;
        row.bh = engine::trimRight(r.text(bh));
        if (!wanted.count(row.bh))
            continue;
        for (std::size_t h = 0; h < header.size(); ++h)
            row.header[h] = engine::trimRight(r.text(header[h]));
        for (int f : cells)
            row.cells.push_back(r.num(f));
        out.push_back(std::move(row));
    }
    return out;
}

// gjj231 with each school's rows 04 and 05 one row 04, 06 and 07 one row 06,
// 08 and 09 one row 08 (the cells added, the header of the first), in the
// order of school code and row.
std::vector<BaseRow> folded(const std::vector<BaseRow>& gjj231)
{
    std::map<std::string, BaseRow> byKey;
    for (const BaseRow& r : gjj231) {
        std::string bh = r.bh;
        if (bh == "05" || bh == "07" || bh == "09")
            bh = bh == "05" ? "04" : bh == "07" ? "06" : "08";
        const auto [it, added] = byKey.try_emplace(r.code() + bh, r);
        BaseRow& f = it->second;
        f.bh = bh;
        if (added)
            continue;
        if (f.cells.size() < r.cells.size())
            f.cells.resize(r.cells.size());
        for (std::size_t i = 0; i < r.cells.size(); ++i)
            f.cells[i] += r.cells[i];
    }
    std::vector<BaseRow> out;
    out.reserve(byKey.size());
    for (auto& [key, row] : byKey)
        out.push_back(std::move(row));
    return out;
}

bool ofKind(const BaseRow& r, const std::string& kinds)
{
    return kinds.empty() || kinds.find(r.kind()) != std::string::npos;
}

// ---- the work rows ----

struct WorkRow {
    std::array<std::string, kHeaderFields> header;
    std::vector<Decimal> figures;  // the table's numeric fields
    std::string key;               // the sort key (bhname)
};

class Work {
public:
    explicit Work(const model::TableLayout& l)
    {
        for (const engine::Field& f : l.fields)
            if (f.type == engine::FieldType::Numeric)
                figures_.push_back(f.name);
    }

    std::size_t figure(const std::string& name) const
    {
        const auto it = std::find(figures_.begin(), figures_.end(), name);
        if (it == figures_.end())
            throw std::logic_error("基本情况表没有字段 " + name);
        return static_cast<std::size_t>(it - figures_.begin());
    }
    bool hasFigure(const std::string& name) const
    {
        return std::find(figures_.begin(), figures_.end(), name) != figures_.end();
    }
    const std::vector<std::string>& figureNames() const { return figures_; }

    std::size_t add(const BaseRow& r)
    {
        rows.push_back({r.header, std::vector<Decimal>(figures_.size()), {}});
        byCode_.emplace(r.code(), rows.size() - 1);
        return rows.size() - 1;
    }
    std::optional<std::size_t> find(const std::string& code) const
    {
        const auto it = byCode_.find(code);
        return it == byCode_.end() ? std::nullopt : std::optional<std::size_t>(it->second);
    }

    std::vector<WorkRow> rows;

private:
    std::vector<std::string> figures_;
    std::unordered_map<std::string, std::size_t> byCode_;
};

// ---- grouping ----

std::string fit(const std::string& s, int width) { return engine::fitWidth(s, width); }

// The sponsor code blank padded to three places: a blank code is below '800'.
std::string sponsorOf(const WorkRow& r) { return fit(r.header[Xxjbz], kSponsorWidth); }

bool between(const std::string& s, const char* from, const char* to) { return s >= from && s <= to; }

// A subtotal row: its members (work rows, in the order added), its label and
// the fields its rule sets; every other field is its first member's.
struct Group {
    std::string label;
    std::vector<std::pair<Header, std::string>> fields;
    std::vector<std::size_t> members;
};

// The subtotal rows of one choice, the grand total first, and the log lines
// of the codes outside the labelled groups.
struct Grouping {
    std::vector<Group> groups;
    std::vector<std::string> lines;

    Group& add(std::string label, std::vector<std::pair<Header, std::string>> fields)
    {
        groups.push_back({std::move(label), std::move(fields), {}});
        return groups.back();
    }
};

const char* const kTotal = "  总   计";

// The codes outside the labelled groups: a group per code, in code order,
// labelled "其他" with the code in the grouping's field, and a log line each.
class Unlabelled {
public:
    Unlabelled(std::string table, const char* what, std::string label)
        : table_(std::move(table)), what_(what), label_(std::move(label)) {}

    void add(const std::string& code, std::size_t row) { byCode_[code].push_back(row); }

    void into(Grouping& g, const std::function<std::vector<std::pair<Header, std::string>>(const std::string&)>& fields)
    {
        for (auto& [code, rows] : byCode_) {
            const std::string shown = engine::trim(code).empty() ? "（空）" : engine::trim(code);
            g.lines.push_back(table_ + "->" + what_ + " " + shown + "==>不属于已定的分组，其 " +
                              std::to_string(rows.size()) + " 所学校(机构)计入“其他”小计行");
            g.add(label_, fields(code)).members = std::move(rows);
        }
    }

private:
    std::string table_;
    const char* what_;
    std::string label_;
    std::map<std::string, std::vector<std::size_t>> byCode_;
};

std::vector<std::size_t> everyRow(const Work& w)
{
    std::vector<std::size_t> all(w.rows.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    return all;
}

// Choice 1: the central band (below '800') with the ministry ('360') and the
// other central departments, the local band ('811' to '965') with the
// non-education ('811' to '865') and education ('911' to '965') departments,
// the private band ('999'). Every member gives the ministry's rows '002'.
Grouping bySponsor(const Member& m, Work& w)
{
    Grouping g;
    g.add(kTotal, {{Xxjbz, "000"}, {Bxlx, "00"}}).members = everyRow(w);
    if (m.bySponsor) {
        const std::size_t central = g.groups.size();
        g.add("  一、中央部委所属", {{Xxjbz, "001"}, {Bxlx, "00"}});
        g.add("  二、地方所属", {{Xxjbz, "800"}, {Bxlx, "00"}});
        g.add("  三、民    办", {{Xxjbz, "999"}, {Bxlx, "00"}});
        g.add("   1、Harnel ", {{Xxjbz, "002"}, {Bxlx, "00"}});
        g.add("   2、其他部委 ", {{Xxjbz, "003"}, {Bxlx, "00"}});
        g.add("   1、地方非教育部门", {{Xxjbz, "811"}, {Bxlx, "00"}});
        g.add("   2、地方教育部门", {{Xxjbz, "911"}, {Bxlx, "00"}});
        enum { Central, Local, Private, Ministry, OtherCentral, NonEducation, Education };
        auto at = [&](int group) -> std::vector<std::size_t>& { return g.groups[central + group].members; };
        Unlabelled others(m.builder.table, "学校举办者代码", "  其他");
        for (std::size_t i = 0; i < w.rows.size(); ++i) {
            const std::string s = sponsorOf(w.rows[i]);
            if (s < "800") {
                at(Central).push_back(i);
                at(s == "360" ? Ministry : OtherCentral).push_back(i);
            } else if (s == "999") {
                at(Private).push_back(i);
            } else {
                if (between(s, "811", "965"))
                    at(Local).push_back(i);
                if (between(s, "811", "865"))
                    at(NonEducation).push_back(i);
                else if (between(s, "911", "965"))
                    at(Education).push_back(i);
                else
                    others.add(s, i);
            }
        }
        others.into(g, [](const std::string& code) {
            return std::vector<std::pair<Header, std::string>>{{Xxjbz, code}, {Bxlx, "00"}};
        });
    }
    for (WorkRow& r : w.rows)
        if (sponsorOf(r) == "360")
            r.header[Xxjbz] = "002";
    return g;
}

// Choice 2: one group per labelled school type (merged types under one code).
Grouping byType(const Member& m, const Work& w)
{
    Grouping g;
    g.add(kTotal, {{Xxjbz, "000"}, {Bxlx, "00"}}).members = everyRow(w);
    if (m.types.empty())
        return g;
    std::map<std::string, std::size_t> groupOf;
    for (const Label& l : m.types) {
        groupOf[l.code] = g.groups.size();
        g.add(l.text, {{Bxlx, l.code}});
    }
    Unlabelled others(m.builder.table, "办学类型代码", "  其他");
    for (std::size_t i = 0; i < w.rows.size(); ++i) {
        const std::string t = fit(w.rows[i].header[Bxlx], kTypeWidth);
        const auto merged = m.mergedTypes.find(t);
        const auto it = groupOf.find(merged == m.mergedTypes.end() ? t : merged->second);
        if (it != groupOf.end())
            g.groups[it->second].members.push_back(i);
        else
            others.add(t, i);
    }
    others.into(g, [](const std::string& code) { return std::vector<std::pair<Header, std::string>>{{Bxlx, code}}; });
    return g;
}

// Choice 3: one group per nature category 01 to 12 and one of the blank
// category, whose rows then take '99'.
Grouping byCategory(const Member& m, Work& w)
{
    Grouping g;
    g.add(kTotal, {{Xxjbz, "000"}, {Bxlx, "00"}, {Xzlb, m.byCategory ? "00" : ""}}).members = everyRow(w);
    if (!m.byCategory)
        return g;
    static const std::vector<Label> categories = {
        {"01", "一、综 合 大 学"}, {"02", "二、理 工 学 院"}, {"03", "三、农 业 院 校"},
        {"04", "四、林 业 院 校"}, {"05", "五、医 药 院 校"}, {"06", "六、师 范 院 校"},
        {"07", "七、语 文 院 校"}, {"08", "八、财 经 院 校"}, {"09", "九、政 法 院 校"},
        {"10", "十、体 育 院 校"}, {"11", "十一、艺 术 院 校"}, {"12", "十二、民 族 院 校"},
        {"  ", "十三、成人高校举办普通本专科"},
    };
    std::map<std::string, std::size_t> groupOf;
    for (const Label& l : categories) {
        groupOf[l.code] = g.groups.size();
        g.add(l.text, {{Xzlb, l.code == "  " ? "99" : l.code}, {Bxlx, "00"}});
    }
    Unlabelled others(m.builder.table, "性质类别代码", "其他");
    for (std::size_t i = 0; i < w.rows.size(); ++i) {
        const std::string c = fit(w.rows[i].header[Xzlb], kTypeWidth);
        const auto it = groupOf.find(c);
        if (it != groupOf.end())
            g.groups[it->second].members.push_back(i);
        else
            others.add(c, i);
    }
    others.into(g, [](const std::string& code) {
        return std::vector<std::pair<Header, std::string>>{{Xzlb, code}, {Bxlx, "00"}};
    });
    for (WorkRow& r : w.rows)
        if (engine::trim(r.header[Xzlb]).empty())
            r.header[Xzlb] = "99";
    return g;
}

std::string sortKey(char choice, const WorkRow& r)
{
    const std::string code = fit(r.header[Xxdm], kCodeWidth), type = fit(r.header[Bxlx], kTypeWidth);
    if (choice == '2')
        return type + code;
    if (choice == '3')
        return fit(r.header[Xzlb], kTypeWidth) + type + code;
    return fit(r.header[Xxjbz], kSponsorWidth) + type + code;
}

// ---- a run ----

// The base tables of a member in the order of their first read.
std::vector<std::string> sourcesOf(const Member& m)
{
    std::vector<std::string> out;
    auto add = [&](std::string t) {
        if (t == kFolded)
            t = "gjj231";
        if (std::find(out.begin(), out.end(), t) == out.end())
            out.push_back(t);
    };
    for (const ListRows& l : m.list)
        add(l.table);
    for (const Step& s : m.steps)
        add(s.table);
    return out;
}

// The row codes a member reads of a table: those its lists and steps take,
// and of gjj231 the rows folded into those it takes of the folded table.
std::set<std::string> wantedRows(const Member& m, const std::string& table)
{
    std::set<std::string> out;
    auto add = [&](const std::string& from, const std::string& bh) {
        if (from == table)
            out.insert(bh);
        if (from == kFolded && table == "gjj231") {
            out.insert(bh);
            out.insert(bh == "04" ? "05" : bh == "06" ? "07" : "09");
        }
    };
    for (const ListRows& l : m.list)
        for (const std::string& bh : l.rows)
            add(l.table, bh);
    for (const Step& s : m.steps)
        add(s.table, s.row);
    return out;
}

bool taken(const BaseRow& r, const std::vector<std::string>& rows, const std::string& kinds, bool withStudents)
{
    return std::find(rows.begin(), rows.end(), r.bh) != rows.end() && ofKind(r, kinds) &&
           (!withStudents || r.withStudents());
}

// The member's table, emptied (made from its layout when missing).
Table emptied(const model::TableLayout& l)
{
    const fs::path path = model::tablePath(l.name);
    Table t = Table::exists(path) ? model::openOutput(path) : model::createTable(l, path);
    t.zap();
    t.save();
    return t;
}

void write(Table& out, const Work& w, const std::vector<WorkRow>& lines)
{
    std::array<int, kHeaderFields> header{};
    for (std::size_t h = 0; h < header.size(); ++h)
        header[h] = out.fieldIndex(kHeaderNames[h]);
    const int bhname = out.fieldIndex("bhname");
    std::vector<int> figures;
    for (const std::string& f : w.figureNames())
        figures.push_back(out.fieldIndex(f));
    for (const WorkRow& line : lines) {
        Record r = out.appendBlank();
        for (std::size_t h = 0; h < header.size(); ++h)
            if (header[h] >= 0)
                r.setText(header[h], line.header[h]);
        if (bhname >= 0)
            r.setText(bhname, line.key);
        for (std::size_t f = 0; f < figures.size(); ++f)
            if (figures[f] >= 0)
                r.setNum(figures[f], line.figures[f]);
    }
    out.save();
}

void run(const Member& m)
{
    const model::TableLayout& layout = model::layout(m.builder.table);
    model::MessageLog log;
    log.start(30, m.title);
    log.save();
    Table out = emptied(layout);

    std::map<std::string, std::vector<BaseRow>> rows;
    for (const std::string& name : sourcesOf(m)) {
        const fs::path path = engine::dataDir() / name;
        if (!engine::Table::exists(path)) {
            log.append(model::missingFile(path) + "  无法检测");
            log.save();
            return;
        }
        Table t = Table::open(path);
        rows[name] = readRows(t, wantedRows(m, name));
    }
    rows[kFolded] = folded(rows["gjj231"]);

    // The institution list: one work row per school code, in code order,
    // with the header of the school's first listed row.
    Work work(layout);
    std::map<std::string, const BaseRow*> listed;
    std::map<std::string, Decimal> students;
    for (const ListRows& l : m.list)
        for (const BaseRow& r : rows[l.table])
            if (taken(r, l.rows, l.kinds, l.withStudents)) {
                listed.try_emplace(r.code(), &r);
                if (l.table == "gjj231")
                    students[r.code()] += r.cell("x16");
            }
    for (const auto& [code, r] : listed)
        if (m.studentKinds.find(r->kind()) == std::string::npos || !students[code].isZero())
            work.add(*r);

    // The value steps, each row in its table's order; a later row of a school
    // overwrites an earlier one.
    for (const Step& s : m.steps) {
        const std::vector<std::string> row = {s.row};
        std::vector<std::size_t> columns;
        for (std::size_t c = 0; c < s.cells.size(); ++c)
            columns.push_back(work.figure("x" + std::to_string(s.first + static_cast<int>(c))));
        for (const BaseRow& r : rows[s.table]) {
            if (!taken(r, row, s.kinds, s.withStudents))
                continue;
            std::optional<std::size_t> at = work.find(r.code());
            if (!at && !m.stepsAddRows)
                continue;
            if (!at)
                at = work.add(r);
            WorkRow& target = work.rows[*at];
            for (std::size_t c = 0; c < s.cells.size(); ++c) {
                Decimal sum;
                for (const std::string& cell : s.cells[c])
                    sum += r.cell(cell);
                target.figures[columns[c]] = sum;
            }
        }
    }

    // The school counters.
    const bool hasXs = work.hasFigure("xs"), hasZy = work.hasFigure("zy");
    for (WorkRow& r : work.rows) {
        const char kind = r.header[Xxdm].empty() ? ' ' : r.header[Xxdm][0];
        const bool counted = (m.countedKinds.empty() || m.countedKinds.find(kind) != std::string::npos) &&
                             (m.uncountedType.empty() || !engine::eqExact(r.header[Bxlx], m.uncountedType));
        if (hasXs)
            r.figures[work.figure("xs")] = counted ? 1 : 0;
        if (hasZy)
            r.figures[work.figure("zy")] = counted && m.countsCentral && sponsorOf(r) < "800" ? 1 : 0;
    }

    // The subtotal rows of the grouping, then every row in the order of its key.
    const char choice = groupingChoice();
    const Grouping g = choice == '2' ? byType(m, work) : choice == '3' ? byCategory(m, work) : bySponsor(m, work);
    std::vector<WorkRow> lines;
    for (const Group& group : g.groups) {
        if (group.members.empty())
            continue;
        WorkRow s = work.rows[group.members.front()];
        s.header[Xxdm] = "00000";
        s.header[Xxmc] = group.label;
        s.header[Xxjbzname].clear();
        for (const auto& [field, value] : group.fields)
            s.header[field] = value;
        std::fill(s.figures.begin(), s.figures.end(), Decimal());
        for (std::size_t i : group.members)
            for (std::size_t f = 0; f < s.figures.size(); ++f)
                s.figures[f] += work.rows[i].figures[f];
        lines.push_back(std::move(s));
    }
    lines.insert(lines.end(), work.rows.begin(), work.rows.end());
    for (WorkRow& l : lines)
        l.key = sortKey(choice, l);
    std::stable_sort(lines.begin(), lines.end(), [](const WorkRow& a, const WorkRow& b) { return a.key < b.key; });

    for (const std::string& line : g.lines)
        log.append(line);
    write(out, work, lines);
    log.save();
}

}  // namespace

const std::vector<Builder>& builders()
{
    static const std::vector<Builder> list = [] {
        std::vector<Builder> v;
        for (const Member& m : members())
            v.push_back(m.builder);
        return v;
    }();
    return list;
}

void build(std::string_view table)
{
    run(memberOf(table));
}

char groupingChoice()
{
    engine::Table flag1 = model::openTable("flag1");
    const std::string c = flag1.size() > 0 ? engine::trim(flag1.record(0).text("level3")) : std::string();
    return c == "2" || c == "3" ? c[0] : '1';
}

}  // namespace qv::basic
