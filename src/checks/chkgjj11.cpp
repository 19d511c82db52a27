// The institution-code check: gjj11 row by row, with the county catalogue
// dqdm1, the level-of-use filter and the repeated-code rule.
#include "checks/checks.h"
#include "checks/check.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/readcache.h"

#include <functional>
#include <optional>
#include <string>

namespace qv::checks {

namespace {

// One gjj11 row as the rules read it: fields as stored, in GBK for byte counts.
class CodeRow {
public:
    CodeRow(Source& src, std::size_t rec) : src_(src), rec_(rec) {}
    std::string_view raw(std::string_view field) const { return src_.raw(rec_, src_.field(field)); }
    std::string text(std::string_view field) const { return src_.text(rec_, field); }
    // Bytes of the field with surrounding blanks trimmed.
    std::size_t len(std::string_view field) const { return engine::trim(raw(field)).size(); }
    bool blank(std::string_view field) const { return len(field) == 0; }
    bool is(std::string_view field, std::initializer_list<std::string_view> values) const
    {
        const std::string_view v = raw(field);
        for (std::string_view x : values)
            if (engine::eqBegins(v, x))
                return true;
        return false;
    }
    std::string places(std::string_view field, std::size_t from, std::size_t n) const
    {
        const std::string_view v = raw(field);
        return from - 1 < v.size() ? std::string(v.substr(from - 1, n)) : std::string();
    }
    char kind() const
    {
        const std::string_view v = raw("xxdm");
        return v.empty() ? ' ' : v[0];
    }

private:
    Source& src_;
    std::size_t rec_;
};

struct CodeRule {
    bool institutionCode;  // left out by chkgjj11_nj
    bool unit;             // "单位(" in place of "学校("
    std::function<bool(const CodeRow&, Source& counties)> when;
    std::function<std::string(const CodeRow&)> text;
};

std::function<std::string(const CodeRow&)> literal(std::string s)
{
    return [s = std::move(s)](const CodeRow&) { return s; };
}

const char* const kJgdm = "机构代码 ==>非法代码,请从 Pellorin 的 Sarvotek 中获取";

std::function<bool(const CodeRow&, Source&)> kindPrefix(char kind, std::string_view prefix)
{
    return [kind, prefix](const CodeRow& r, Source&) { return r.kind() == kind && r.places("jgdm", 1, 2) != prefix; };
}

std::string bracketed(const CodeRow& r, const char* label, std::string_view field, const char* tail)
{
    return std::string(label) + " [" + r.text(field) + "]" + tail;
}

const std::vector<CodeRule>& rules()
{
    static const std::vector<CodeRule> list = {
        {false, false,
         [](const CodeRow& r, Source&) { return r.len("xxdm") != 5 || std::string_view("1586").find(r.kind()) == std::string_view::npos; },
         literal("学校代码 ==>非国家标准高等教育机构代码")},
        {true, false, [](const CodeRow& r, Source&) { return r.len("jgdm") != 10; }, literal("机构代码 ==>非法代码")},
        {true, false, kindPrefix('1', "41"), literal(kJgdm)},
        {true, false, kindPrefix('5', "42"), literal(kJgdm)},
        {true, false, kindPrefix('8', "91"), literal(kJgdm)},
        {true, false, kindPrefix('6', "92"), literal(kJgdm)},
        {true, false,
         [](const CodeRow& r, Source&) { return !engine::eqBegins(r.places("jgdm", 3, 2), r.raw("provcode")); },
         literal(kJgdm)},
        {false, false, [](const CodeRow& r, Source&) { return r.len("yzbm") != 6; }, literal("邮政编码==> 非正规编码")},
        {false, true, [](const CodeRow& r, Source&) { return r.len("xxqhm") != 6; },
         literal("学校（机构）地址代码==> 非正规编码")},
        {false, true,
         [](const CodeRow& r, Source&) {
             const std::string a = engine::trim(r.raw("xxdz"));
             return a.size() < 10 || static_cast<unsigned char>(a[0]) < 0x80;
         },
         literal("学校（机构）地址==> 非正规")},
        {false, true, [](const CodeRow& r, Source&) { return r.len("provcode") != 2; },
         literal("学校（机构）行政辖区代码==> 非正规编码")},
        {false, true, [](const CodeRow& r, Source&) { return r.len("provname") < 4; },
         literal("学校（机构）行政辖区名称==> 非正规")},
        {false, false, [](const CodeRow& r, Source&) { return r.blank("lxdh"); }, literal(" 电话号码 ==> 非正规号码")},
        {false, false, [](const CodeRow& r, Source&) { return r.blank("czdh"); }, literal(" 传真号码 ==> 非正规号码")},
        {false, false, [](const CodeRow& r, Source&) { return r.len("xxxz") < 4; }, literal("校长项==> 非正规")},
        {false, false, [](const CodeRow& r, Source&) { return r.len("tbr") < 4; }, literal("填表人项==> 非正规")},
        {false, false, [](const CodeRow& r, Source&) { return r.kind() == '8' && !r.is("bxlx", {"10"}); },
         [](const CodeRow& r) { return bracketed(r, "办学类型码", "bxlx", "==> 非正规编码"); }},
        {false, false,
         [](const CodeRow& r, Source&) { return r.kind() == '1' && !r.is("bxlx", {"11", "12", "13", "14", "21", "22"}); },
         [](const CodeRow& r) { return bracketed(r, "办学类型码", "bxlx", "==> 非正规编码"); }},
        {false, false,
         [](const CodeRow& r, Source&) {
             return r.kind() == '5' && !r.is("bxlx", {"41", "42", "43", "44", "45", "46", "49"});
         },
         [](const CodeRow& r) { return bracketed(r, "办学类型码", "bxlx", "==> 非正规编码"); }},
        {false, false, [](const CodeRow& r, Source&) { return r.kind() == '6' && !r.is("bxlx", {"51"}); },
         [](const CodeRow& r) { return bracketed(r, "办学类型码", "bxlx", "==> 非正规编码"); }},
        {false, false, [](const CodeRow& r, Source&) { return r.kind() == '6' && !r.is("xxjbz", {"999"}); },
         [](const CodeRow& r) {
             return "民办的其他高等教育机构的学校举办者码只能为[999]， [" + r.text("xxjbz") + "]==> 非正规编码";
         }},
        {false, false,
         [](const CodeRow& r, Source&) {
             return r.kind() == '1' && !r.is("xzlb", {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10",
                                                        "11", "12"});
         },
         [](const CodeRow& r) { return bracketed(r, "学校性质类别码", "xzlb", "==> 非正规编码"); }},
        {false, false,
         [](const CodeRow& r, Source&) {
             const std::string first = r.places("xz", 1, 1);
             return !r.is("bxlx", {"21"}) && first != "1" && first != " " && !first.empty();
         },
         [](const CodeRow& r) { return bracketed(r, "学校xz码", "xz", "==> 非正规编码"); }},
        {false, false,
         [](const CodeRow& r, Source&) {
             return r.kind() == '8' && r.places("xxjbz", 1, 1) == "9" && r.places("xxjbz", 2, 1) != "9";
         },
         [](const CodeRow& r) { return bracketed(r, "学校举办者码", "xxjbz", "==> 科研机构不应地方教育部门办"); }},
        {false, false,
         [](const CodeRow& r, Source&) { return r.places("xxqhm", 3, 2) == "00" || r.places("xxqhm", 5, 2) == "00"; },
         [](const CodeRow& r) { return "学校地址代码(" + r.text("xxqhm") + ") ==>应填入县级代码"; }},
        {false, false,
         [](const CodeRow& r, Source& counties) { return !r.blank("xxqhm") && !counties.seek(r.raw("xxqhm")); },
         [](const CodeRow& r) { return "地址代码(" + r.text("xxqhm") + ")超界"; }},
    };
    return list;
}

std::string line(const CodeRow& r, bool unit, std::string_view text)
{
    return std::string(unit ? "gjj11->单位(" : "gjj11->学校(") + r.text("xxdm") + ")->" + std::string(text);
}

void runCodes(std::vector<std::string>& out, bool allSchools, bool withJgdm)
{
    std::string stop;
    std::shared_ptr<Source> counties = Source::open(engine::localDir(), "dqdm1", {"distcode"}, &stop);
    if (!counties) {
        out.push_back(stop);
        return;
    }
    std::shared_ptr<Source> codes = Source::open(engine::dataDir(), "gjj11", {"xxdm"}, &stop);
    if (!codes) {
        out.push_back(stop);
        return;
    }
    std::string level, dist;
    {
        const std::shared_ptr<engine::Table> flag1 = model::sharedTable(model::tablePath("flag1"));
        if (flag1->size() > 0) {
            level = flag1->record(0).trimmed("level1");
            dist = engine::toGbk(flag1->record(0).trimmed("dist1"));
        }
    }
    if (level == "3")
        allSchools = false;

    const int xxdm = codes->field("xxdm");
    const int provcode = codes->field("provcode");
    // The jurisdiction's rows: provcode equal to dist1; no jurisdiction, no row.
    std::vector<std::size_t> visible;
    for (std::size_t rec : codes->order())
        if (level != "2" || (!dist.empty() && engine::eqExact(engine::trim(codes->raw(rec, provcode)), dist)))
            visible.push_back(rec);

    std::size_t pos = 0;
    if (!allSchools) {
        const std::string chk = checkedSchool();
        const std::string chkRaw = engine::toGbk(chk);
        while (pos < visible.size() && !engine::eqBegins(codes->raw(visible[pos], xxdm), chkRaw))
            ++pos;
        if (pos == visible.size()) {
            out.push_back("gjj11->学校[" + chk + "] 不存在  无法校验");
            return;
        }
    }
    const std::string first = allSchools ? std::string() : std::string(codes->raw(visible[pos], xxdm));
    for (; pos < visible.size(); ++pos) {
        const std::size_t rec = visible[pos];
        if (!allSchools && codes->raw(rec, xxdm) != first)
            break;
        const CodeRow row(*codes, rec);
        for (const CodeRule& r : rules()) {
            if (r.institutionCode && !withJgdm)
                continue;
            if (r.when(row, *counties))
                out.push_back(line(row, r.unit, r.text(row)));
        }
        if (pos + 1 < visible.size() && codes->raw(visible[pos + 1], xxdm) == codes->raw(rec, xxdm))
            out.push_back("gjj11->学校(" + row.text("xxdm") + ")===>代码重复");
    }
}

}  // namespace

void checkCodes(bool chkFlag, bool allSchools, bool withInstitutionCodes)
{
    std::vector<std::string> lines;
    try {
        runCodes(lines, allSchools, withInstitutionCodes);
    } catch (...) {
        appendToLog(lines, chkFlag, "gjj11");
        throw;
    }
    appendToLog(lines, chkFlag, "gjj11");
}

}  // namespace qv::checks
