// The merge of the base tables of the level below into data/gjjNNN, school
// by school, with the receipt report. A table is rewritten once, atomically,
// after all its schools are decided.
#include "exchange/incoming.h"
#include "exchange/receive.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/msglog.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace qv::exchange {

using engine::trim;

namespace {

enum class Mark { New, Same, Present, Duplicate, MissingCode, Refused };

struct School {
    std::string code;
    std::string name;  // of its key row, as the report shows it
    Mark mark = Mark::New;
    std::string problem;
};

// What the incoming rows of one code bring, gathered in one pass.
struct Seen {
    std::size_t keyRows = 0;  // key rows taken
    std::string nameBytes, name, prov;  // of the first key row taken
    bool taken = false;       // any row taken
    std::string firstName;    // of the first row taken
    std::size_t outside = 0;  // rows outside this receive
    std::string problem;      // the first row taken that does not fit
};

bool sameBytes(std::string_view a, std::string_view b, bool trimmed)
{
    auto cut = [trimmed](std::string_view v) {
        std::size_t e = v.size();
        while (e > 0 && v[e - 1] == ' ')
            --e;
        std::size_t b0 = 0;
        while (trimmed && b0 < e && v[b0] == ' ')
            ++b0;
        return v.substr(b0, e - b0);
    };
    return cut(a) == cut(b);
}

std::vector<std::string> mergeOrder(bool gjj25Tenth)
{
    std::vector<std::string> order;
    for (const std::string& t : choiceTables())
        if (t != "gjj11")
            order.push_back(t);
    if (!gjj25Tenth) {
        order.erase(std::find(order.begin(), order.end(), "gjj25"));
        order.insert(std::find(order.begin(), order.end(), "gjj214") + 1, "gjj25");
    }
    return order;
}

// The codes of gjj11 (a school is known when some row carries its code).
std::unordered_set<std::string> knownCodes()
{
    std::unordered_set<std::string> codes;
    const fs::path p = engine::dataDir() / "gjj11";
    if (!engine::Table::exists(p))
        return codes;
    engine::Table t = engine::Table::open(p);
    const int xxdm = t.field("xxdm");
    for (std::size_t i = 0; i < t.size(); ++i)
        if (!t.record(i).deleted())
            codes.insert(codeOf(t.record(i), xxdm));
    return codes;
}

class TableStep {
public:
    TableStep(model::MessageLog& log, const BaseMergeSpec& spec, const fs::path& folder, std::string_view folderText,
              const Level& level, const std::unordered_set<std::string>& known)
        : log_(log), spec_(spec), folder_(folder), folderText_(folderText), level_(level), known_(known)
    {
    }

    // False when the run ends here.
    bool run(const std::string& table);

private:
    void report(const std::string& table, const std::vector<School>& schools,
                const std::vector<std::pair<std::string, std::string>>& orphans, std::size_t localCount);

    model::MessageLog& log_;
    const BaseMergeSpec& spec_;
    const fs::path& folder_;
    std::string folderText_;
    const Level& level_;
    const std::unordered_set<std::string>& known_;
};

bool TableStep::run(const std::string& table)
{
    const fs::path localPath = engine::dataDir() / table;
    if (!engine::Table::exists(localPath)) {
        log_.spacer();
        log_.append((engine::dataDir() / (table + ".dbf")).string() + " " + engine::Table::absence(localPath) +
                    "  无法接收");
        return false;
    }
    const KeyRow key = keyRowOf(table);
    std::optional<engine::Table> ours = openOurs(log_, table, {"xxdm", "xxmc", "provcode", key.field});
    if (!ours)
        return true;
    engine::Table& local = *ours;

    StructureRule rule;
    Incoming in = openIncoming(folder_, table, local, rule);
    if (in.status == Incoming::Status::Missing) {
        log_.spacer();
        log_.append("??[" + in.file.string() + "] " + engine::Table::absence(in.file) + "  无法接收??");
        log_.append("请先将此表数据拷入[" + folderText_ + "]目录中 再做接收");
        return !spec_.stopOnMissingFile;
    }
    log_.spacer();
    log_.append(table + ".dbf===>数据接收报告");
    auto unread = [&](const std::string& reason, const std::string& detail) {
        log_.append("????[" + in.file.string() + "] " + reason + " 接收失败????");
        log_.append("        " + detail);
    };
    if (in.status == Incoming::Status::Unreadable) {
        unread(in.reason, in.detail);
        return true;
    }
    if (in.status == Incoming::Status::Mismatch) {
        log_.append("????[" + in.file.string() + "] 与本机的该表结构不匹配 接收失败????");
        log_.append("        " + in.detail);
        return true;
    }
    engine::TableStream& src = *in.table;
    const engine::Table& st = src.table();

    const int sCode = st.field("xxdm"), sProv = st.field("provcode"), sKey = st.field(key.field),
              sSponsor = st.field("xxjbz"), sName = st.field("xxmc");
    const int lCode = local.field("xxdm"), lName = local.field("xxmc"), lProv = local.field("provcode"),
              lKey = local.field(key.field);
    const LevelFilter passesLevel(level_, st);
    auto taken = [&](const engine::Record& r) {
        if (!passesLevel(r))
            return false;
        if (!spec_.kinds.empty() && spec_.kinds.find(codeOf(r, sCode)[0]) == std::string::npos)
            return false;
        if (spec_.localSponsorsOnly && (level_.level == "3" || !(sponsorOf(r, sSponsor) > "810")))
            return false;
        return true;
    };

    // The local school list: every key row, of all schools and kinds.
    std::unordered_map<std::string, std::vector<std::size_t>> localKeys;
    std::size_t localCount = 0;
    for (std::size_t i = 0; i < local.size(); ++i) {
        engine::Record r = local.record(i);
        if (r.deleted() || !codeIs(r, lKey, key.value))
            continue;
        ++localCount;
        localKeys[codeOf(r, lCode)].push_back(i);
    }

    // One pass over the incoming rows: what each code brings. A school to
    // receive must bring rows that all belong to this receive and fit our
    // fields, or it is refused whole.
    const RowFit fits(local, st);
    std::unordered_map<std::string, Seen> seen;
    SchoolCount bound(st, in.file);
    try {
        src.scan([&](const engine::Record& r, std::size_t i) {
            if (r.deleted())
                return;
            bound.row(r);
            const std::string code = codeOf(r, sCode);
            if (code.empty())
                return;
            Seen& s = seen[code];
            if (!taken(r)) {
                ++s.outside;
                return;
            }
            if (!s.taken) {
                s.taken = true;
                s.firstName = stored(r, sName);
            }
            if (codeOf(r, sKey) == key.value && s.keyRows++ == 0) {
                s.nameBytes = r.bytes(sName);
                s.name = stored(r, sName);
                s.prov = r.trimmed(sProv);
            }
            if (s.problem.empty())
                if (std::string p = fits.problem(r); !p.empty())
                    s.problem = "第 " + std::to_string(i + 1) + " 条记录" + p;
        });
    } catch (const std::exception& e) {
        unread(unreadable(e), failureDetail(e, in.file));
        return true;
    }
    std::vector<School> schools;
    std::vector<std::pair<std::string, std::string>> orphans;  // codes with rows but no key row taken
    for (const auto& [code, s] : seen) {
        if (s.keyRows > 1) {
            log_.append("????[" + in.file.string() + "] 表内数据有重复记录 接收失败????");
            return true;
        }
        if (s.keyRows == 1)
            schools.push_back({code, s.name, Mark::New, {}});
        else if (s.taken)
            orphans.emplace_back(code, s.firstName);
    }
    if (spec_.sameFieldCount && st.structure().size() != local.structure().size()) {
        log_.append("????[" + in.file.string() + "] 与本机的该表结构不匹配 接收失败????");
        log_.append("        字段数为 " + std::to_string(st.structure().size()) + "，本机为 " +
                    std::to_string(local.structure().size()));
        return true;
    }
    std::sort(schools.begin(), schools.end(), [](const School& a, const School& b) { return a.code < b.code; });
    std::sort(orphans.begin(), orphans.end());

    // Marks; names are compared as stored, byte for byte.
    for (School& s : schools) {
        const Seen& got = seen[s.code];
        auto it = localKeys.find(s.code);
        if (!known_.count(s.code)) {
            s.mark = Mark::MissingCode;
        } else if (it != localKeys.end()) {
            s.mark = spec_.refusePresent ? Mark::Present : Mark::Same;
            if (!spec_.codeAlone)
                for (std::size_t li : it->second) {
                    engine::Record l = local.record(li);
                    if (!sameBytes(got.nameBytes, l.bytes(lName), spec_.compareTrimmed) || got.prov != l.trimmed(lProv))
                        s.mark = Mark::Duplicate;
                }
        }
        if (s.mark != Mark::New && s.mark != Mark::Same)
            continue;
        if (got.outside > 0)
            s.problem = "有 " + std::to_string(got.outside) + " 条记录的省码、举办者或学校代码不在本次接收的范围内";
        else
            s.problem = got.problem;
        if (!s.problem.empty())
            s.mark = Mark::Refused;
    }

    report(table, schools, orphans, localCount);

    // The new rows: every local row of a received code goes (rows left
    // without a key row included), then the incoming rows in code order,
    // streamed into the new file.
    CodeSet received;
    for (const School& s : schools)
        if (s.mark == Mark::New || s.mark == Mark::Same)
            received.insert(s.code);
    if (received.empty())
        return true;
    local.remove([&](const engine::Record& r) { return codeIn(r, lCode, received); });
    local.pack();
    try {
        // the runs of each received code's rows; one span of the whole file
        // when the codes come in order
        std::vector<std::pair<std::string, engine::Span>> runs;
        bool inOrder = true;
        src.scan([&](const engine::Record& r, std::size_t i) {
            if (r.deleted())
                return;
            std::string code = codeOf(r, sCode);
            if (!received.count(code))
                return;
            if (!runs.empty() && runs.back().first == code && runs.back().second.last == i) {
                ++runs.back().second.last;
                return;
            }
            inOrder = inOrder && (runs.empty() || code >= runs.back().first);
            runs.push_back({std::move(code), {i, i + 1}});
        });
        std::vector<engine::Span> spans;
        std::vector<std::string> spanCode;
        if (inOrder) {
            spans.push_back({0, src.size()});
        } else {
            std::stable_sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (auto& [code, span] : runs) {
                spans.push_back(span);
                spanCode.push_back(std::move(code));
            }
        }
        runs.clear();
        engine::saveAppending(std::move(local), src, spans,
                              [&](const engine::Record& r, std::size_t, std::size_t span) {
                                  const std::string code = codeOf(r, sCode);
                                  return spanCode.empty() ? received.count(code) > 0 : code == spanCode[span];
                              });
    } catch (const std::exception& e) {
        log_.append("????[" + in.file.string() + "] 接收失败，本机的该表未改动????");
        log_.append("        " + failureDetail(e, in.file));
    }
    return true;
}

void TableStep::report(const std::string& table, const std::vector<School>& schools,
                       const std::vector<std::pair<std::string, std::string>>& orphans, std::size_t localCount)
{
    std::size_t fresh = 0, same = 0;
    bool legend = false;
    for (const School& s : schools) {
        fresh += s.mark == Mark::New;
        same += s.mark == Mark::Same;
        legend = legend || s.mark == Mark::Same || s.mark == Mark::Present || s.mark == Mark::Duplicate ||
                 s.mark == Mark::MissingCode;
    }
    const bool one = spec_.order.empty();
    switch (spec_.report) {
    case BaseMergeSpec::Report::Refusal:
        log_.append("机中原有的数据—>            单位总数[" + n10(localCount) + "]个  ");
        log_.append("本次接收的数据—>            单位总数[" + n10(fresh) + "]个  ");
        break;
    case BaseMergeSpec::Report::Overwrite:
        log_.append("机中原有的数据—>            单位总数[" + n10(localCount) + "]个  ");
        log_.append("本次接收的数据(含覆盖数据)—>单位总数[" + n10(fresh + same) + "]个  ");
        log_.append("本次覆盖的数据—>            单位总数[" + n10(same) + "]个  ");
        break;
    case BaseMergeSpec::Report::Merge:
        log_.append(std::string(one ? "机中原有的数据—>            单位总数[" : "机中原有的数据—>              单位总数[") +
                    n10(localCount) + "]个");
        log_.append(std::string(one ? "本次接收的数据(含覆盖数据)—>单位总数[" : "本次接收的数据(含覆盖数据)—>  单位总数[") +
                    n10(fresh + same) + "]个");
        log_.append(std::string(one ? "本次覆盖的数据—>            单位总数[" : "本次覆盖的数据—>              单位总数[") +
                    n10(same) + "]个");
        log_.append("本次接收的数据(不含覆盖数据)—>单位总数[" + n10(fresh) + "]个");
        break;
    }
    if (legend) {
        log_.spacer();
        switch (spec_.report) {
        case BaseMergeSpec::Report::Refusal:
            log_.append(std::string(11, ' ') + "%%下列单位数据未被系统接收%%" + std::string(13, ' '));
            log_.append("%%标记‘已存在’时，此单位数据在本机中已经存在，请将其删除后再做接收%%");
            log_.append("%%标记‘缺代码’时，此单位有该表数据,但在高基11(代码)表中无此单位的代码,未被系统接收%%");
            break;
        case BaseMergeSpec::Report::Overwrite:
            log_.append("%%标记‘已覆盖’时，此单位数据在本机中已经存在，并被覆盖%%");
            log_.append("%%标记‘缺代码’时，此单位有该表数据,但在11(代码)表中无此单位的代码,未被系统接收%%");
            break;
        case BaseMergeSpec::Report::Merge:
            log_.append("%%标记‘已覆盖’时,此单位数据在本机中已经存在,并被新接收的此单位的数据覆盖%%");
            log_.append("%%标记‘可能重代码’时,在本机中有相同学校代码数据,但学校名称或省码不同,未被系统接收%%");
            log_.append("           %% 请用Harnel统一制定的学校编码置换待接收目录数据中5位学校代码 %%");
            log_.append("%%标记‘缺代码’时，此单位有该表数据,但在高基11(代码)表中无此单位的代码,未被系统接收%%");
            break;
        }
        log_.spacer();
    }
    const KeyRow key = keyRowOf(table);
    auto line = [&](const char* mark, const std::string& code, const std::string& name) {
        log_.append(std::string(mark) + "==>代码(" + code + ")—>" + name);
    };
    for (const School& s : schools) {
        switch (s.mark) {
        case Mark::New: break;
        case Mark::Same: line("已覆盖", s.code, s.name); break;
        case Mark::Present: line("已存在", s.code, s.name); break;
        case Mark::Duplicate: line("可能重代码", s.code, s.name); break;
        case Mark::MissingCode: line("缺代码", s.code, s.name); break;
        case Mark::Refused:
            line("数据有误", s.code, s.name);
            log_.append("        " + s.problem + "，此单位未被系统接收");
            break;
        }
    }
    for (const auto& [code, name] : orphans) {
        line("缺关键行", code, name);
        log_.append("        此单位有该表数据,但没有" + key.field + "为'" + key.value + "'的记录,未被系统接收");
    }
}

}  // namespace

const std::vector<BaseMergeSpec>& baseMerges()
{
    static const std::vector<BaseMergeSpec> specs = [] {
        std::vector<BaseMergeSpec> v;
        BaseMergeSpec n;
        n.name = "recej_n";
        n.order = mergeOrder(false);
        v.push_back(n);

        BaseMergeSpec nt = n;
        nt.name = "recej_nt";
        nt.order = mergeOrder(true);
        nt.kinds = "15";
        v.push_back(nt);

        BaseMergeSpec r8 = nt;
        r8.name = "recej_nt8";
        r8.kinds = "8";
        v.push_back(r8);

        BaseMergeSpec df = n;
        df.name = "recejdf";
        df.order = mergeOrder(true);
        df.localSponsorsOnly = true;
        df.sameFieldCount = true;
        df.compareTrimmed = false;
        v.push_back(df);

        BaseMergeSpec earlier = df;
        earlier.name = "recej";
        earlier.localSponsorsOnly = false;
        earlier.stopOnMissingFile = true;
        earlier.codeAlone = true;
        earlier.report = BaseMergeSpec::Report::Overwrite;
        v.push_back(earlier);

        BaseMergeSpec bfg = earlier;
        bfg.name = "recejbfg";
        bfg.refusePresent = true;
        bfg.report = BaseMergeSpec::Report::Refusal;
        v.push_back(bfg);

        BaseMergeSpec one = n;
        one.name = "recetabn";
        one.order.clear();
        v.push_back(one);
        return v;
    }();
    return specs;
}

const BaseMergeSpec& baseMerge(std::string_view name)
{
    return variantNamed(baseMerges(), name, "基表接收程序");
}

void mergeBaseTables(const BaseMergeSpec& spec, const fs::path& folder, std::string_view folderText)
{
    if (sameFolder(folder, engine::dataDir()))
        throw engine::TableError("数据来源目录 " + folder.string() + " 是本机的数据目录，不能从中接收");
    model::MessageLog log;
    std::vector<std::string> order = spec.order;
    if (order.empty()) {
        log.clear();
        log.spacer();
        std::string table;
        {
            engine::Table t = model::openTable("xxflag1");
            if (t.size() > 0)
                table = engine::asciiLower(t.record(0).trimmed("sendtab"));
        }
        if (!isBaseTable(table) || table == "gjj11") {
            log.append("表 " + table + " 不是可接收的基表，无法接收");
            log.save();
            return;
        }
        order.push_back(table);
    } else {
        log.spacer();
    }
    const Level level = readLevel();
    // Without the codes of gjj11 no school can be judged: nothing is received.
    std::unordered_set<std::string> known;
    try {
        known = knownCodes();
    } catch (const engine::UnfitTable& e) {
        log.append(model::unfitLine(e, "本次未接收任何基表"));
        log.save();
        return;
    }
    TableStep step(log, spec, folder, folderText, level, known);
    for (const std::string& t : order)
        if (!step.run(t))
            break;
    log.save();
}

}  // namespace qv::exchange
