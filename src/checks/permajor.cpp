#include "checks/permajor.h"

#include "engine/text.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace qv::checks::permajor {

namespace {


// "7+8+9" for columns 7 to 9.
std::string columnList(int from, int to)
{
    std::string s;
    for (int c = from; c <= to; ++c)
        s += (c == from ? "" : "+") + std::to_string(c);
    return s;
}

std::string row(const std::string& code)
{
    return "行" + code;
}

}  // namespace

std::string_view stored(const Row& r, std::string_view field)
{
    Source& s = r.source();
    const int f = s.fieldIndex(field);
    return f < 0 ? std::string_view() : s.raw(r.record(), f);
}

// ---- categories ----

Categories::Categories(std::vector<CategorySlot> list, int spareFrom) : list_(std::move(list)), spareFrom_(spareFrom)
{
}

int Categories::slot(std::string_view code) const
{
    for (const CategorySlot& c : list_)
        if (c.code == code && c.summary > 0)
            return c.summary;
    throw std::logic_error("专业类别 " + std::string(code) + " 没有对应的小计行");
}

int Categories::detail(std::string_view code) const
{
    for (const CategorySlot& c : list_)
        if (c.code == code && c.detail > 0)
            return c.detail;
    throw std::logic_error("专业类别 " + std::string(code) + " 没有对应的明细行");
}

std::vector<int> Categories::summarySlots(const std::vector<std::string>& codes) const
{
    std::vector<int> out;
    for (const std::string& c : codes)
        out.push_back(slot(c));
    return out;
}

int Categories::over(std::string_view code, int threshold)
{
    const int from = slot(code);
    for (const Spare& s : spare_)
        if (s.from == from && s.threshold == threshold)
            return s.to;
    const int to = spareFrom_ + static_cast<int>(spare_.size());
    spare_.push_back({from, to, threshold});
    return to;
}

SchoolFn Categories::overRule() const
{
    return [spare = spare_](School& school, Context&) {
        Slots& figures = school.figures;
        for (const Spare& s : spare)
            for (int c = 1; c <= figures.cols(); ++c)
                if (const Decimal v = figures.at(s.from, c); v > Decimal(s.threshold))
                    figures.add(s.to, c, v);
    };
}

CheckSpec spec(std::string table, std::string kinds, std::vector<Catalogue> catalogues, const Categories& cats,
               std::string outOfRange)
{
    CheckSpec s;
    s.table = std::move(table);
    s.perMajor = true;
    s.catalogues = std::move(catalogues);
    s.kinds = std::move(kinds);
    s.slotOf = categorySlots(cats.list());
    s.outOfRange = std::move(outOfRange);
    return s;
}

// ---- row predicates ----

RowTest categoryIn(std::vector<std::string> codes)
{
    const bool none = codes.empty();
    return {.categories = std::move(codes), .never = none};
}

RowTest detailRow() { return {.major = RowTest::Major::Detail}; }
RowTest summaryRow() { return {.major = RowTest::Major::Summary}; }
RowTest nzIn(std::string chars) { return {.anyNz = false, .nz = std::move(chars)}; }

RowTest nzFrom(char first)
{
    std::string chars;
    for (int c = static_cast<unsigned char>(first); c < 256; ++c)
        chars += static_cast<char>(c);
    return nzIn(std::move(chars));
}

RowTest nzGiven()
{
    std::string chars;
    for (int c = 0; c < 256; ++c)
        if (c != ' ')
            chars += static_cast<char>(c);
    return nzIn(std::move(chars));
}

// ---- format rules ----

FormatRule shortCode(std::size_t width)
{
    return {[width](const Row& r) { return r.detail() && engine::trimBlanks(r.key()).size() < width; },
            [](const Row& r) { return " 专业代码[" + r.key() + "]位数不够"; }};
}

FormatRule emptyName(std::string field, std::string label)
{
    return {[ref = FieldRef(field)](const Row& r) { return r.blank(ref); },
            [field, label](const Row& r) {
                return " 专业代码[" + r.key() + "] " + label + "[" + r.text(field) + "]为空";
            }};
}

FormatRule wrongLevel(std::vector<std::string> codes, std::string firstChars, std::string text)
{
    std::vector<std::uint64_t> packed;
    for (const std::string& c : codes)
        if (c.size() <= 3)
            packed.push_back(engine::packedCode(c));
    return {[packed = std::move(packed), firstChars](const Row& r) {
                const std::uint64_t cat = engine::packedCode(std::string_view(r.key()).substr(0, 3));
                return std::find(packed.begin(), packed.end(), cat) != packed.end() && r.key().size() > 3 &&
                       firstChars.find(r.key()[3]) != std::string::npos;
            },
            [text](const Row& r) { return " 专业代码[" + r.key() + "] 错，" + text; }};
}

FormatRule disciplineCode()
{
    return {[](const Row& r) { return r.key().size() >= 9 && r.key().compare(5, 4, "0000") == 0; },
            [](const Row& r) {
                return " 专业代码[" + r.key().substr(5, 4) + "] 自主专业名称[" + r.text("zydmname2") +
                       "]，不应填学科门类代码，应填专业类的新专业代码";
            }};
}

// ---- row rules ----

namespace {

std::string nzLocus(const Row& r)
{
    const std::string nz = r.text("nz");
    return "专业(" + r.key() + ")->年制 [" + (nz.empty() ? std::string(" ") : nz) + "]";
}

}  // namespace

RowFn nzMissing()
{
    return {allOf({detailRow(), nzIn(" ")}),
            [](const Row& r, Context& c) { c.add(c.ruleAt(r.code(), nzLocus(r), " 超界")); }};
}

RowFn nzOnSummary(std::string text)
{
    return {allOf({summaryRow(), nzGiven()}),
            [text](const Row& r, Context& c) { c.add(c.ruleAt(r.code(), nzLocus(r), text)); }};
}

RowFn unknownMajor(std::string catalogue)
{
    return {detailRow(), [catalogue](const Row& r, Context& c) {
        const std::string_view key = r.key();
        const std::string_view major = key.size() > 3 ? key.substr(3) : std::string_view();
        const bool ascii = std::all_of(major.begin(), major.end(),
                                       [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
        const Source& codes = c.catalogue(catalogue);
        if (!(ascii ? codes.has(major) : codes.has(engine::toGbk(major))))
            c.add(c.ruleAt(r.code(), "专业代码(" + r.key() + ")", " 超界"));
    }};
}

std::vector<RowRuleV> topYear(int firstYear, int maxNz, int expected)
{
    std::vector<RowRuleV> out;
    for (int k = 1; k <= maxNz; ++k)
        out.push_back(RowRule{nzIn(std::string(1, static_cast<char>('0' + k))), col(firstYear + k - 1), Op::Ne,
                              col(expected), "最高年级人数[{}]≠预计毕业生数[{}]请核实！"});
    return out;
}

std::vector<RowRuleV> beyondCourse(int firstYear, int lastYear, int maxNz)
{
    static const char* const kNumerals[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
    std::vector<RowRuleV> out;
    for (int k = 1; k <= maxNz; ++k) {
        const std::string n = kNumerals[k - 1];
        out.push_back(RowRule{nzIn(std::string(1, static_cast<char>('0' + k))), colRange(firstYear + k, lastYear),
                              Op::Ne, ColSum{}, n + "年制有" + n + "年级以上学生[{}]请核实！"});
    }
    return out;
}

RowRule yearsSum(int inSchool, int firstYear, int lastYear, RowTest when)
{
    return RowRule{std::move(when), col(inSchool), Op::Ne, colRange(firstYear, lastYear),
                   "列" + std::to_string(inSchool) + "[{}]<>列" + columnList(firstYear, lastYear) + "[{}]"};
}

std::vector<RowRuleV> course(int inSchool, int firstYear, int expected, std::string nzs)
{
    std::vector<RowRuleV> out;
    for (char nz : nzs) {
        const RowTest when = allOf({detailRow(), nzIn(std::string(1, nz))});
        const int last = firstYear + (nz - '1');
        out.push_back(yearsSum(inSchool, firstYear, last, when));
        if (expected > 0)
            out.push_back(RowRule{when, col(last), Op::NonzeroZero, col(expected),
                                  "列" + std::to_string(last) + "[{}]与列" + std::to_string(expected) + "[{}]不匹配"});
    }
    return out;
}

RowFn overAndZero(int a, int over, int b, std::string text, RowTest when)
{
    return {std::move(when), [=](const Row& r, Context& c) {
                if (r.x(a) > Decimal(over) && r.x(b).isZero())
                    c.add(c.rule(r, fill(text, {r.x(a), r.x(b)})));
            }};
}

// ---- school rules ----

ColumnRule lessThan(const Categories& c, const std::string& a, const std::string& b)
{
    return {{c.slot(a)}, Op::Lt, {c.slot(b)}, row(a) + "[{}]<" + row(b) + "[{}]"};
}

ColumnRule noWomen(Categories& c, const std::string& a, const std::string& b, int over)
{
    const int left = over > 0 ? c.over(a, over) : c.slot(a);
    return {{left}, Op::NonzeroZero, {c.slot(b)}, row(a) + "[{}]有数据而" + row(b) + "[{}]女生数为零，请核实！"};
}

ColumnRule sumOf(const Categories& c, const std::string& a, const std::vector<std::string>& parts, std::string text)
{
    if (text.empty()) {
        text = row(a) + "[{}]<>行";
        for (std::size_t i = 0; i < parts.size(); ++i)
            text += (i ? "+" : "") + parts[i] + "(计)";
        text += "[{}]";
    }
    return {{c.slot(a)}, Op::Ne, c.summarySlots(parts), std::move(text)};
}

ColumnRule majors(const Categories& c, const std::string& kind)
{
    return {{c.slot(kind)}, Op::Ne, {c.detail(kind)}, row(kind) + "[{}]<>" + row(kind) + "分专业之和[{}]"};
}

std::vector<ColumnRule> group(Categories& c, const std::string& total, const std::string& women,
                              const std::vector<std::string>& kinds, int womenOver, std::string sumText)
{
    std::vector<ColumnRule> out = {lessThan(c, total, women), noWomen(c, total, women, womenOver)};
    if (sumText != "-")
        out.push_back(sumOf(c, total, kinds, std::move(sumText)));
    for (const std::string& k : kinds)
        out.push_back(majors(c, k));
    return out;
}

SchoolFn womenAmong(SlotSum total, SlotSum women, int over, std::string text)
{
    return [=](School& s, Context& c) {
        const Decimal w = women.of(s.figures);
        if (total.of(s.figures) > Decimal(over) && !(w > Decimal()))
            c.add(c.school(s.code, fill(text, {w})));
    };
}

std::vector<SchoolRule> graduateKinds()
{
    return {
        KindRule{cell(1, 1), "18", "成人高校、民办的其他高等教育机构不应填报此表"},
        SchoolFn([](School& s, Context& c) {
            if (!s.figures.at(1, 1).isZero() && s.kindIn("1") && !s.typeIn({"11", "12"}))
                c.add(c.school(s.code, "办学类型(" + s.bxlx + ")非本科层次高校（机构）无研究生层次教育资格，请核实"));
        }),
    };
}

std::vector<SchoolRule> property(SlotSum students, const std::string& prefix, const std::string& buildings)
{
    const SchoolPred when = all(nonzero(std::move(students)),
                                [](const School& s) { return s.kindIn("15") && !s.typeIn({"21", "49"}); });
    const auto missing = [](const std::string& t) { return "在" + t + "中编号[01]==>不存在"; };
    return {
        CrossRule{when, "gjj411", {"01"}, Missing::Line, missing("gjj411"),
                  {{SlotSum{}, Op::Eq, col(1), prefix + "gjj411表中无学校产权占地面积，请核实！"},
                   {SlotSum{}, Op::Eq, col(4), prefix + "gjj411表中无学校产权图书，请核实！"}}},
        CrossRule{when, "gjj412", {"01"}, Missing::Line, missing("gjj412"),
                  {{SlotSum{}, Op::Eq, col(1), prefix + "gjj412表中无学校产权固定资产，请核实！"}}},
        CrossRule{when, "gjj42", {"01"}, Missing::Line, missing("gjj42"),
                  {{SlotSum{}, Op::Eq, col(1), prefix + "gjj42表中无" + buildings + "，请核实！"}}},
    };
}

}  // namespace qv::checks::permajor

namespace qv::checks::tables {

void registerPerMajorChecks()
{
    registerCheck("gjj211", gjj211);
    registerCheck("gjj212", gjj212);
    registerCheck("gjj213", gjj213);
    registerCheck("gjj214", gjj214);
    registerCheck("gjj25", gjj25);
}

}  // namespace qv::checks::tables
