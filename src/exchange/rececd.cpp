// The merge of the institution codes of another level (gjj11.dbf of an
// exchange folder) into data/gjj11, with its receipt report.
#include "exchange/incoming.h"
#include "exchange/receive.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/msglog.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace qv::exchange {

using engine::trim;

namespace {

// The fields a same school's row takes; jgdm stays as it was.
const std::vector<std::string>& overwriteFields()
{
    static const std::vector<std::string> f = {
        "xxdm", "xxmc",     "ywmc", "xxqhm",    "xxdz", "provcode", "provname", "yzbm",
        "lxdh", "czdh",     "zydz", "dzxx",     "tbrdzxx", "xxxz",  "tbr",      "bxlxname",
        "bxlx", "xzlbname", "xzlb", "xxjbzname", "xxjbz", "xz",
    };
    return f;
}

// Units by kind and type, the five lines of a report block.
struct Counts {
    std::size_t total = 0, research = 0, regular = 0, regularSchools = 0, adult = 0, adultSchools = 0, fifth = 0;

    void add(const std::string& code, const std::string& bxlx, char fifthKind)
    {
        ++total;
        const char k = code.empty() ? ' ' : code[0];
        if (k == '8')
            ++research;
        if (k == '1') {
            ++regular;
            if (bxlx != "21")
                ++regularSchools;
        }
        if (k == '5') {
            ++adult;
            if (bxlx != "49")
                ++adultSchools;
        }
        if (k == fifthKind)
            ++fifth;
    }

    // With `ownLines` each sub-count stands on a line of its own; else two
    // share the lines of the regular and adult institutions.
    std::vector<std::string> block(const std::string& label, bool ownLines) const
    {
        const std::pair<const char*, std::size_t> subs[] = {
            {"其中科研机构单位数[", research}, {"其中普通高校单位数[", regular}, {"其中普通高校中计校数学校[", regularSchools},
            {"其中成人高校单位数[", adult},    {"其中成人高校中计校数学校[", adultSchools},
            {"其中民办的其他高等教育机构数[", fifth}};
        // "]个" after the two counts of units, "]所" after the others.
        auto sub = [&](std::size_t i) {
            return subs[i].first + n10(subs[i].second) + (i == 1 || i == 3 ? "]个" : "]所");
        };
        std::vector<std::string> b = {label + n10(total) + "]个"};
        if (ownLines) {
            for (std::size_t i = 0; i < std::size(subs); ++i)
                b.push_back(std::string(33, ' ') + sub(i));
            return b;
        }
        const std::string in(8, ' ');
        b.insert(b.end(), {in + sub(0), in + sub(1) + "   " + sub(2), in + sub(3) + "   " + sub(4), in + sub(5)});
        return b;
    }
};

enum class Mark { New, Same, Duplicate, Refused };

struct Code {
    std::string code;
    std::size_t row = 0;  // the incoming row
    Mark mark = Mark::New;
    std::string problem;  // Refused
};

}  // namespace

const std::vector<CodeMergeSpec>& codeMerges()
{
    static const std::vector<CodeMergeSpec> specs = [] {
        std::vector<CodeMergeSpec> v;
        CodeMergeSpec n;
        n.name = "rececd_n";
        v.push_back(n);

        CodeMergeSpec nt = n;
        nt.name = "rececd_nt";
        nt.kinds = "15";
        nt.compareNature = true;
        v.push_back(nt);

        CodeMergeSpec cg = nt;
        cg.name = "rececd_ncg";
        cg.kinds = "5";
        cg.compareTrimmed = false;
        cg.sameFieldCount = true;
        v.push_back(cg);

        CodeMergeSpec df = n;
        df.name = "rececddf";
        df.localSponsorsOnly = true;
        df.trimNames = false;
        df.compareTrimmed = false;
        df.compareTypeAndSponsor = false;
        df.sameFieldCount = true;
        df.replaceWhole = true;
        df.shortDuplicateLine = true;
        df.fifthKind = '9';
        v.push_back(df);

        CodeMergeSpec r8 = n;
        r8.name = "rececd_nt8";
        r8.kinds = "8";
        v.push_back(r8);

        CodeMergeSpec earlier = n;
        earlier.name = "rececd";
        earlier.trimNames = false;
        earlier.sameFieldCount = true;
        earlier.codeAlone = true;
        earlier.earlierReport = true;
        earlier.fifthKind = '9';
        v.push_back(earlier);
        return v;
    }();
    return specs;
}

const CodeMergeSpec& codeMerge(std::string_view name)
{
    return variantNamed(codeMerges(), name, "代码接收程序");
}

namespace {

void merge(model::MessageLog& log, const CodeMergeSpec& spec, const fs::path& folder, std::string_view folderText)
{
    const fs::path localPath = engine::dataDir() / "gjj11";
    if (!engine::Table::exists(localPath)) {
        log.append((engine::dataDir() / "gjj11.dbf").string() + "--->" + engine::Table::absence(localPath) +
                   "，无法接收！");
        return;
    }
    if (sameFolder(folder, engine::dataDir()))
        throw engine::TableError("数据来源目录 " + folder.string() + " 是本机的数据目录，不能从中接收");
    std::optional<engine::Table> ours = openOurs(log, "gjj11", overwriteFields());
    if (!ours)
        return;
    engine::Table& local = *ours;

    StructureRule rule;
    rule.allFields = false;
    rule.required = overwriteFields();
    Incoming in = openIncoming(folder, "gjj11", local, rule);
    const std::string bracket = (folder / "gjj11").string();
    switch (in.status) {
    case Incoming::Status::Missing:
        log.spacer();
        log.append(in.file.string() + "--->" + engine::Table::absence(in.file) + "，无法接收！");
        log.append("gjj11--->请先将该表数据拷入[" + std::string(folderText) + "]目录中，再做接收！");
        return;
    case Incoming::Status::Unreadable:
        log.spacer();
        log.append(in.file.string() + "--->" + in.reason + "，无法接收！");
        log.append("        " + in.detail);
        return;
    case Incoming::Status::Mismatch:
        log.spacer();
        log.append("????[" + bracket + "] 与本机的该表结构不匹配 接收失败????");
        log.append("        " + in.detail);
        return;
    case Incoming::Status::Ok: break;
    }
    engine::TableStream& stream = *in.table;
    const engine::Table& st = stream.table();

    const int sCode = st.field("xxdm"), sName = st.field("xxmc"), sProv = st.field("provcode"),
              sType = st.field("bxlx"), sSponsor = st.field("xxjbz"), sNature = st.field("xzlb");
    const int lCode = local.field("xxdm"), lName = local.field("xxmc"), lProv = local.field("provcode"),
              lType = local.field("bxlx"), lSponsor = local.field("xxjbz"), lNature = local.field("xzlb");

    Counts before;
    for (std::size_t i = 0; i < local.size(); ++i)
        if (!local.record(i).deleted())
            before.add(codeOf(local.record(i), lCode), local.record(i).trimmed(lType), spec.fifthKind);

    // The accepted rows: the level filter, the kinds and the sponsors; only
    // they are read into memory.
    const Level level = readLevel();
    const LevelFilter passes(level, st);
    std::vector<Code> accepted;
    std::optional<engine::Table> taken;
    SchoolCount schools(st, in.file);
    try {
        std::vector<std::size_t> rows;
        stream.scan([&](const engine::Record& r, std::size_t i) {
            if (r.deleted())
                return;
            schools.row(r);
            if (!passes(r))
                return;
            const std::string code = codeOf(r, sCode);
            if (!spec.kinds.empty() && spec.kinds.find(code[0]) == std::string::npos)
                return;
            if (spec.localSponsorsOnly && (level.level == "3" || !(sponsorOf(r, sSponsor) > "810")))
                return;
            accepted.push_back({code, rows.size(), Mark::New, {}});
            rows.push_back(i);
        });
        taken = stream.collect(rows);
    } catch (const std::exception& e) {
        log.spacer();
        log.append(in.file.string() + "--->" + unreadable(e) + "，无法接收！");
        log.append("        " + failureDetail(e, in.file));
        return;
    }
    engine::Table& src = *taken;

    // The incoming names as the merge reads them: their stored bytes,
    // without leading blanks, in memory only; the exchange file is never
    // written.
    auto inName = [&](std::size_t i) {
        const std::string n(src.record(i).bytes(sName));
        return spec.trimNames ? engine::trimLeft(n) : n;
    };
    auto shown = [](const std::string& gbk) { return readable(engine::fromGbk(gbk)); };
    std::set<std::string> distinct;
    for (const Code& c : accepted)
        distinct.insert(c.code);
    if (distinct.size() != accepted.size()) {
        log.spacer();
        log.append("????[" + bracket + "]  表内数据有重复记录 接收失败????");
        log.spacer();
        log.append(std::string(20, ' ') + "请删除重复记录后,再做接收!");
        return;
    }
    if (spec.sameFieldCount && src.structure().size() != local.structure().size()) {
        log.spacer();
        log.append("????[" + bracket + "] 与本机的该表结构不匹配 接收失败????");
        log.append("        字段数为 " + std::to_string(src.structure().size()) + "，本机为 " +
                   std::to_string(local.structure().size()));
        return;
    }

    // Marks against the local rows of each code.
    std::map<std::string, std::vector<std::size_t>> localRows;
    for (std::size_t i = 0; i < local.size(); ++i)
        if (!local.record(i).deleted())
            localRows[codeOf(local.record(i), lCode)].push_back(i);
    auto sameName = [&](const std::string& a, std::string_view b) {
        return spec.compareTrimmed ? trim(a) == trim(b) : engine::eqExact(a, b);
    };
    const RowFit fitsNew(local, src);
    const RowFit fitsKnown(local, src, overwriteFields());
    for (Code& c : accepted) {
        engine::Record r = src.record(c.row);
        auto it = localRows.find(c.code);
        if (it != localRows.end()) {
            c.mark = Mark::Same;
            for (std::size_t li : it->second) {
                if (spec.codeAlone)
                    break;
                engine::Record l = local.record(li);
                bool differs = !sameName(inName(c.row), l.bytes(lName)) || r.trimmed(sProv) != l.trimmed(lProv);
                if (spec.compareTypeAndSponsor)
                    differs = differs || r.trimmed(sType) != l.trimmed(lType) || r.trimmed(sSponsor) != l.trimmed(lSponsor);
                if (spec.compareNature)
                    differs = differs || r.trimmed(sNature) != l.trimmed(lNature);
                if (differs)
                    c.mark = Mark::Duplicate;
            }
        }
        if (c.mark == Mark::New || c.mark == Mark::Same) {
            c.problem = (c.mark == Mark::Same && !spec.replaceWhole ? fitsKnown : fitsNew).problem(r);
            if (!c.problem.empty())
                c.mark = Mark::Refused;
        }
    }

    Counts received, replaced, added;
    bool legend = false;
    bool allNew = true;
    for (const Code& c : accepted) {
        const std::string type = src.record(c.row).trimmed(sType);
        if (c.mark == Mark::New || c.mark == Mark::Same)
            received.add(c.code, type, spec.fifthKind);
        if (c.mark == Mark::Same)
            replaced.add(c.code, type, spec.fifthKind);
        if (c.mark == Mark::New)
            added.add(c.code, type, spec.fifthKind);
        legend = legend || c.mark == Mark::Same || c.mark == Mark::Duplicate;
        allNew = allNew && c.mark == Mark::New;
    }
    std::vector<std::pair<const Counts*, const char*>> blocks = {{&before, "机中原有的数据—>            单位总数["},
                                                                 {&received, "本次接收的数据(含覆盖数据)—>单位总数["},
                                                                 {&replaced, "本次覆盖的数据—>            单位总数["}};
    if (!spec.earlierReport)
        blocks.emplace_back(&added, "本次接收的数据(不含覆盖数据)—>单位总数[");
    for (const auto& [counts, label] : blocks)
        for (const std::string& line : counts->block(label, spec.earlierReport))
            log.append(line);
    if (legend) {
        log.spacer();
        log.append("%%标记‘已覆盖’时，此单位数据在本机中已经存在，并被新接收的此单位的数据覆盖%%");
        if (!spec.earlierReport) {
            log.append("%%标记‘可能重代码’时,在本机中有相同学校代码数据,但学校名称或省码不同,未被系统接收%%");
            log.append("           %% 请用Harnel统一制定的学校编码置换待接收目录数据中5位学校代码 %%");
        }
        log.spacer();
    }

    const int nameWidth = src.structure()[static_cast<std::size_t>(sName)].width;
    auto append = [&](const Code& c) {
        engine::Record to = local.appendBlank();
        to.assignByName(src.record(c.row));
        to.setBytes(lName, inName(c.row));
    };
    if (allNew) {
        for (const Code& c : accepted)  // in the order of the incoming file
            append(c);
    } else {
        std::vector<const Code*> byCode;
        for (const Code& c : accepted)
            byCode.push_back(&c);
        std::sort(byCode.begin(), byCode.end(), [](const Code* a, const Code* b) { return a->code < b->code; });
        for (const Code* c : byCode) {
            engine::Record r = src.record(c->row);
            const std::string code = stored(r, sCode);
            const std::string name = shown(engine::fitGbk(inName(c->row), nameWidth));
            switch (c->mark) {
            case Mark::New: append(*c); break;
            case Mark::Same: {
                // the local name's stored bytes, as the incoming name is compared
                const std::string localName(local.record(localRows[c->code].front()).bytes(lName));
                if (spec.replaceWhole) {
                    for (std::size_t li : localRows[c->code])
                        local.setDeleted(li, true);
                    append(*c);
                } else {
                    engine::Record to = local.record(localRows[c->code].front());
                    for (const std::string& f : overwriteFields()) {
                        const int from = src.field(f), into = local.field(f);
                        if (src.structure()[static_cast<std::size_t>(from)].type == engine::FieldType::Char &&
                            local.structure()[static_cast<std::size_t>(into)].type == engine::FieldType::Char)
                            to.setBytes(into, r.bytes(from));
                        else
                            to.setText(into, r.text(from));
                    }
                    to.setBytes(lName, inName(c->row));
                }
                log.append("已覆盖==>代码(" + code + ")—>" + name);
                if (spec.earlierReport && !sameName(inName(c->row), localName)) {
                    log.append("        代码(" + code + ")—>" + shown(localName));
                    log.append("          已被 (" + code + ")—>" + name + "  覆盖");
                }
                break;
            }
            case Mark::Duplicate: {
                if (spec.shortDuplicateLine) {
                    log.append("可能重代码==>代码(" + code + ")—>" + name);
                    break;
                }
                engine::Record l = local.record(localRows[c->code].front());
                auto details = [&](const engine::Record& x, int type, int nature, int sponsor) {
                    return spec.compareNature ? ")—>办学类型(" + stored(x, type) + ")—>性质类别 " + stored(x, nature) +
                                                    " 学校举办者 " + stored(x, sponsor)
                                              : ")—>办学类型(" + stored(x, type) + ")—> 学校举办者 " + stored(x, sponsor);
                };
                log.append("可能重代码==>待接收数据 代码(" + code + ")—>(" + name + ")—>省市 " + stored(r, sProv));
                log.append("可能重代码==>待接收数据 代码(" + code + details(r, sType, sNature, sSponsor));
                log.append("可能重代码==>本机库中数据 代码(" + stored(l, lCode) + ")—>(" + stored(l, lName) + ")—>省市 " +
                           stored(l, lProv));
                log.append("可能重代码==>本机库中数据 代码(" + code + details(l, lType, lNature, lSponsor));
                break;
            }
            case Mark::Refused:
                log.append("数据有误==>代码(" + code + ")—>" + name);
                log.append("        " + c->problem + "，此单位未被系统接收");
                break;
            }
        }
    }
    // names kept byte for byte that are no GBK text are told
    for (const Code& c : accepted) {
        const std::string name = inName(c.row);
        if ((c.mark == Mark::New || c.mark == Mark::Same) && !engine::validGbk(name))
            log.append("名称有误==>代码(" + c.code + ")—>" + shown(engine::trimRight(name)) +
                       "  学校名称含有不是GBK编码的字节，已按原样保存");
    }
    local.pack();
    local.save();
}

}  // namespace

void mergeCodes(const CodeMergeSpec& spec, const fs::path& folder, std::string_view folderText)
{
    model::MessageLog log;
    log.start(30, "[ 高基11--->gjj11 数据接收报告 ]");
    merge(log, spec, folder, folderText);
    log.save();
}

}  // namespace qv::exchange
