#include "codes/codetables.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/tablelist.h"

#include <algorithm>

namespace qv::codes {

using engine::gbkSubstr;
using engine::gbkWidth;
using engine::trim;

namespace {

bool blank(std::string_view s)
{
    return trim(s).empty();
}

Validation refuse(std::string message)
{
    Validation v;
    v.verdict = Verdict::Refused;
    v.message = std::move(message);
    return v;
}

Validation verdict(Verdict what)
{
    Validation v;
    v.verdict = what;
    return v;
}

bool oneOf(std::string_view code, std::initializer_list<std::string_view> set)
{
    return std::find(set.begin(), set.end(), code) != set.end();
}

// The list's value when it holds something, else the stored text; trimmed.
std::string chosenText(std::string_view list, std::string_view stored)
{
    return blank(list) ? trim(stored) : trim(list);
}

}  // namespace

// ---- value lists ----

const std::vector<std::string>& schoolTypes()
{
    static const std::vector<std::string> types = {
        "11普通高等学校：本科院校：大学",       "12普通高等学校：本科院校：学院",
        "13普通高等学校：专科院校：高等专科学校", "14普通高等学校：专科院校：高等职业学校",
        "21普通高等学校：其他机构：分校、大专班", "22普通高等学校：其他机构：独立学院",
        "41成人高等学校：职工高校",             "42成人高等学校：农民高校",
        "43成人高等学校：管理干部学院",         "44成人高等学校：教育学院",
        "45成人高等学校：独立函授学院",         "46成人高等学校：广播电视大学",
        "49成人高等学校：其他机构",             "10培养研究生的科研机构",
        "51民办的其他高等教育机构",
    };
    return types;
}

std::vector<std::string> schoolTypesOfKind(std::string_view code)
{
    const std::string c = trim(code);
    auto kindOf = [](char typeFirst) {
        switch (typeFirst) {
        case '1': case '2': return '1';
        case '4': return '5';
        case '5': return '6';
        default: return '8';  // 10
        }
    };
    std::vector<std::string> out;
    if (c.empty())
        return out;
    for (const std::string& t : schoolTypes()) {
        const char kind = t.starts_with("10") ? '8' : kindOf(t[0]);
        if (kind == c[0])
            out.push_back(t);
    }
    return out;
}

const std::vector<std::string>& natureTexts()
{
    static const std::vector<std::string> texts = {
        "01综合大学", "02理工院校", "03农林院校", "04林业院校", "05医药院校", "06师范院校",
        "07语文院校", "08财经院校", "09政法院校", "10体育院校", "11艺术院校", "12民族院校",
    };
    return texts;
}

bool needsNature(std::string_view bxlx)
{
    return oneOf(trim(bxlx), {"11", "12", "13", "14", "21", "22"});
}

bool validKind(std::string_view code)
{
    const std::string c = trim(code);
    return !c.empty() && (c[0] == '1' || c[0] == '5' || c[0] == '8' || c[0] == '6');
}

bool bearsDeletionMark(std::string_view name)
{
    return engine::asciiLower(trim(name)).starts_with("dele");
}

bool telephoneComplete(std::string_view phone)
{
    const std::string p = engine::fitWidth(phone, 20);
    return !blank(gbkSubstr(p, 1, 5)) && !blank(gbkSubstr(p, 7, 14));
}

std::string sponsorNamePart(std::string_view sponsorText)
{
    return gbkSubstr(trim(sponsorText), 4, 26);
}

// ---- validation ----

namespace {

// The contact and identity tests; the first failure's message, or "".
std::string contactRefusal(const SchoolEntry& e)
{
    if (blank(e.ywmc))
        return "学校(机构)英文名称为空，请输入学校(机构)英文名称！";
    if (blank(e.xxqhm))
        return "学校(机构)地址代码为空，请输入学校(机构)地址代码！";
    if (blank(e.xxdz))
        return "学校(机构)地址为空，请输入学校(机构)地址！";
    if (gbkWidth(trim(e.yzbm)) < 6)
        return "邮政编码非法，请输入邮政编码！";
    if (!telephoneComplete(e.lxdh))
        return "电话号码输入不完整，请补充！";
    if (!telephoneComplete(e.czdh))
        return "传真号码输入不完整，请补充！";
    if (blank(e.xxxz))
        return "校长为空，请输入！";
    if (blank(e.tbr))
        return "填表人为空，请输入！";
    return {};
}

}  // namespace

Validation validateSchool(const SchoolEntry& e, Contacts contacts)
{
    const std::string code = trim(e.xxdm);
    if (code.empty())
        return refuse("学校代码为空，请输入学校代码！");
    if (gbkWidth(code) < 5)
        return refuse("学校代码输入不完整，请补充！");
    if (blank(e.xxmc))
        return refuse("学校名称为空，请输入学校名称！");
    if (bearsDeletionMark(e.xxmc))
        return verdict(Verdict::Delete);
    if (contacts == Contacts::Required)
        if (std::string m = contactRefusal(e); !m.empty())
            return refuse(std::move(m));

    Validation v = verdict(Verdict::Save);
    v.typeText = chosenText(e.typeList, e.typeStored);
    v.bxlx = trim(gbkSubstr(v.typeText, 1, 2));
    if (v.bxlx.empty())
        return refuse("办学类型为空，请选择办学类型！");
    if (!oneOf(v.bxlx, {"10", "11", "12", "13", "14", "21", "22", "41", "42", "43", "44", "45", "46", "49", "51"}))
        return refuse("办学类型码[" + v.bxlx + "]==> 超界！");

    v.natureText = chosenText(e.natureList, e.natureStored);
    v.xzlb = trim(gbkSubstr(v.natureText, 1, 2));
    if (needsNature(v.bxlx)) {
        if (v.xzlb.empty())
            return refuse("学校性质类别为空，请选择学校性质类别！");
        const bool inRange = v.xzlb.size() == 2 && v.xzlb >= "01" && v.xzlb <= "12" &&
                             std::isdigit(static_cast<unsigned char>(v.xzlb[0])) &&
                             std::isdigit(static_cast<unsigned char>(v.xzlb[1]));
        if (!inRange)
            return refuse("学校性质类别码[" + v.xzlb + "]==> 超界！");
    }

    v.sponsorText = chosenText(e.sponsorList, e.sponsorStored);
    v.xxjbz = trim(gbkSubstr(v.sponsorText, 1, 3));
    if (v.xxjbz.empty())
        return refuse("学校举办者为空，请选择学校举办者！");
    return v;
}

Validation validateDepartment(std::string_view code, const FieldGetter& row)
{
    const std::string c = trim(code);
    if (c.empty())
        return refuse("单位代码为空，请输入单位代码！");
    if (gbkWidth(c) < 2)
        return refuse("单位代码输入不完整，请补充！");
    if (blank(row("name1")))
        return refuse("单位名称为空，请输入单位名称！");
    if (bearsDeletionMark(row("name1")))
        return verdict(Verdict::Delete);
    if (gbkWidth(trim(row("yzbm"))) < 6)
        return refuse("邮政编码非法，请输入邮政编码！");
    if (gbkWidth(trim(row("dwdz"))) < 10)
        return refuse("详细地址非法，请输入详细地址！");
    if (!telephoneComplete(row("lxdh")))
        return refuse("电话号码输入不完整，请补充！");
    if (gbkWidth(trim(row("dzxx"))) < 3)
        return refuse("电子信箱非法，请输入电子信箱！");
    if (blank(row("dwfzr")))
        return refuse("单位负责人为空，请输入！");
    if (blank(row("tbr")))
        return refuse("填表人为空，请输入！");
    return verdict(Verdict::Save);
}

Validation validateSponsor(std::string_view code, const FieldGetter& row)
{
    const std::string c = trim(code);
    if (c.empty())
        return refuse("学校举办者代码为空，请输入！");
    if (gbkWidth(c) < 3)
        return refuse("学校举办者代码输入不完整，请补充！");
    if (blank(row("xxjbzname")))
        return refuse("学校举办者名称为空，请输入学校举办者名称！");
    return verdict(bearsDeletionMark(row("xxjbzname")) ? Verdict::Delete : Verdict::Save);
}

bool isNewMajor(std::string_view code)
{
    return gbkSubstr(trim(code), 5, 2) == "99";
}

Validation validateMajor(std::string_view code, const FieldGetter& row)
{
    const std::string c = trim(code);
    if (c.empty())
        return refuse("专业代码为空，请输入！");
    if (gbkWidth(c) < 6)
        return refuse("专业代码输入不完整，请补充！");
    if (blank(row("zydmname")))
        return refuse("专业名称为空，请输入专业名称！");
    return verdict(Verdict::Save);
}

// ---- the school header ----

Header headerOf(const engine::Record& s)
{
    return {s.trimmed("xxdm"),  s.trimmed("xxmc"), s.trimmed("xxqhm"), s.trimmed("provcode"),
            s.trimmed("provname"), s.trimmed("bxlx"), s.trimmed("xzlb"), s.trimmed("xxjbz"),
            sponsorNamePart(s.text("xxjbzname")), engine::trimRight(s.text("xz"))};
}

std::vector<std::string> baseTables(bool withCodeTable)
{
    std::vector<std::string> out = model::tableList("gjj");
    if (!withCodeTable)
        out.erase(std::remove(out.begin(), out.end(), "gjj11"), out.end());
    return out;
}

namespace {

// The base tables' files, every one of them present, or an error naming the
// first one missing before anything is written.
std::vector<fs::path> baseTableFiles(bool withCodeTable, std::string_view step)
{
    std::vector<fs::path> out;
    for (const std::string& name : baseTables(withCodeTable)) {
        const fs::path p = engine::dataDir() / name;
        if (!engine::Table::exists(p))
            throw engine::TableError("表 " + p.string() + ".dbf 不存在，" + std::string(step) + "未进行");
        out.push_back(p);
    }
    return out;
}

}  // namespace

std::size_t pushHeader(const Header& h)
{
    const std::string code = trim(h[0]);
    if (code.empty())
        return 0;
    static const std::array<const char*, 10> fields = {"xxdm", "xxmc", "xxqhm", "provcode", "provname",
                                                       "bxlx", "xzlb", "xxjbz", "xxjbzname", "xz"};
    std::vector<engine::Table> changed;
    std::size_t rows = 0;
    for (const fs::path& p : baseTableFiles(false, "学校名称性质置换")) {
        engine::Table t = engine::Table::open(p);
        const int key = t.field("xxdm");
        std::array<int, 10> idx{};
        for (std::size_t f = 0; f < fields.size(); ++f)
            idx[f] = t.field(fields[f]);
        bool any = false;
        for (std::size_t i = 0; i < t.size(); ++i) {
            engine::Record r = t.record(i);
            if (!engine::eqExact(r.text(key), code))
                continue;
            for (std::size_t f = 0; f < fields.size(); ++f)
                r.setText(idx[f], h[f]);
            any = true;
            ++rows;
        }
        if (any)
            changed.push_back(std::move(t));
    }
    for (engine::Table& t : changed)
        t.save();
    return rows;
}

std::size_t deleteSchool(std::string_view code)
{
    const std::string c = trim(code);
    if (c.empty())
        return 0;
    std::size_t rows = 0;
    for (const fs::path& p : baseTableFiles(true, "学校删除")) {
        engine::Table t = engine::Table::open(p, engine::OpenMode::Exclusive);
        const int key = t.field("xxdm");
        const std::size_t before = t.size();
        t.remove([&](const engine::Record& r) { return engine::eqExact(r.text(key), c); });
        t.pack();
        rows += before - t.size();
        t.save();
    }
    return rows;
}

std::size_t purgeMarked(const fs::path& table, std::string_view nameField)
{
    engine::Table t = engine::Table::open(table, engine::OpenMode::Exclusive);
    const int name = t.field(nameField);
    t.remove([&](const engine::Record& r) { return bearsDeletionMark(r.text(name)); });
    const std::size_t before = t.size();
    t.pack();
    t.save();
    return before - t.size();
}

bool mergeBranches(const fs::path& codeTable, std::string_view code)
{
    if (!engine::Table::exists(codeTable))
        return false;
    const std::string c = trim(code);
    engine::Table t = engine::Table::open(codeTable, engine::OpenMode::Exclusive);
    const int key = t.field("xxdm");
    const std::optional<std::size_t> first = firstRow(t, "xxdm", c);
    if (!first || c.empty())
        return false;
    std::vector<std::string> kept;
    for (std::size_t f = 0; f < t.structure().size(); ++f)
        kept.push_back(t.record(*first).text(static_cast<int>(f)));
    t.remove([&](const engine::Record& r) { return engine::eqExact(r.text(key), c); });
    t.pack();
    engine::Record merged = t.appendBlank();
    for (std::size_t f = 0; f < kept.size(); ++f)
        merged.setText(static_cast<int>(f), kept[f]);
    t.save();
    return true;
}

}  // namespace qv::codes
