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
    std::size_t keyRow = 0;
    Mark mark = Mark::New;
    std::string problem;
};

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
    void report(const std::string& table, std::vector<School>& schools,
                const std::vector<std::pair<std::string, std::size_t>>& orphans, std::size_t localCount);

    model::MessageLog& log_;
    const BaseMergeSpec& spec_;
    const fs::path& folder_;
    std::string folderText_;
    const Level& level_;
    const std::unordered_set<std::string>& known_;
    engine::Table* src_ = nullptr;
    int sName_ = -1;
};

bool TableStep::run(const std::string& table)
{
    const fs::path localPath = engine::dataDir() / table;
    if (!engine::Table::exists(localPath)) {
        log_.spacer();
        log_.append((engine::dataDir() / (table + ".dbf")).string() + " 不存在  无法接收");
        return false;
    }
    engine::Table local = engine::Table::open(localPath, engine::OpenMode::Exclusive);
    const KeyRow key = keyRowOf(table);

    StructureRule rule;
    Incoming in = openIncoming(folder_, table, local, rule);
    if (in.status == Incoming::Status::Missing) {
        log_.spacer();
        log_.append("??[" + in.file.string() + "] 不存在  无法接收??");
        log_.append("请先将此表数据拷入[" + folderText_ + "]目录中 再做接收");
        return !spec_.stopOnMissingFile;
    }
    log_.spacer();
    log_.append(table + ".dbf===>数据接收报告");
    if (in.status == Incoming::Status::Damaged) {
        log_.append("????[" + in.file.string() + "] 文件已损坏 接收失败????");
        log_.append("        " + in.detail);
        return true;
    }
    if (in.status == Incoming::Status::Mismatch) {
        log_.append("????[" + in.file.string() + "] 与本机的该表结构不匹配 接收失败????");
        log_.append("        " + in.detail);
        return true;
    }
    engine::Table& src = *in.table;
    src_ = &src;

    const int sCode = src.field("xxdm"), sProv = src.field("provcode"), sKey = src.field(key.field),
              sSponsor = src.field("xxjbz");
    sName_ = src.field("xxmc");
    const int lCode = local.field("xxdm"), lName = local.field("xxmc"), lProv = local.field("provcode"),
              lKey = local.field(key.field);
    const LevelFilter passesLevel(level_, src);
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
        if (r.deleted() || codeOf(r, lKey) != key.value)
            continue;
        ++localCount;
        localKeys[codeOf(r, lCode)].push_back(i);
    }

    // The incoming rows of each code, and the key rows taken.
    std::unordered_map<std::string, std::vector<std::size_t>> rowsOf;
    std::vector<School> schools;
    for (std::size_t i = 0; i < src.size(); ++i) {
        engine::Record r = src.record(i);
        if (r.deleted())
            continue;
        const std::string code = codeOf(r, sCode);
        if (code.empty())
            continue;
        rowsOf[code].push_back(i);
        if (codeOf(r, sKey) == key.value && taken(r))
            schools.push_back({code, i, Mark::New, {}});
    }
    std::sort(schools.begin(), schools.end(), [](const School& a, const School& b) {
        return a.code != b.code ? a.code < b.code : a.keyRow < b.keyRow;
    });
    for (std::size_t k = 1; k < schools.size(); ++k)
        if (schools[k].code == schools[k - 1].code) {
            log_.append("????[" + in.file.string() + "] 表内数据有重复记录 接收失败????");
            return true;
        }
    if (spec_.sameFieldCount && src.structure().size() != local.structure().size()) {
        log_.append("????[" + in.file.string() + "] 与本机的该表结构不匹配 接收失败????");
        log_.append("        字段数为 " + std::to_string(src.structure().size()) + "，本机为 " +
                    std::to_string(local.structure().size()));
        return true;
    }

    // Marks; a school to receive must bring rows that all belong to this
    // receive and fit our fields, or it is refused whole.
    const RowFit fits(local, src);
    auto sameName = [&](const std::string& a, const std::string& b) {
        return spec_.compareTrimmed ? trim(a) == trim(b) : engine::eqExact(a, b);
    };
    for (School& s : schools) {
        engine::Record r = src.record(s.keyRow);
        auto it = localKeys.find(s.code);
        if (!known_.count(s.code)) {
            s.mark = Mark::MissingCode;
        } else if (it != localKeys.end()) {
            s.mark = spec_.refusePresent ? Mark::Present : Mark::Same;
            if (!spec_.codeAlone)
                for (std::size_t li : it->second) {
                    engine::Record l = local.record(li);
                    if (!sameName(stored(r, sName_), stored(l, lName)) || r.trimmed(sProv) != l.trimmed(lProv))
                        s.mark = Mark::Duplicate;
                }
        }
        if (s.mark != Mark::New && s.mark != Mark::Same)
            continue;
        std::size_t outside = 0;
        for (std::size_t i : rowsOf[s.code]) {
            engine::Record row = src.record(i);
            if (!taken(row)) {
                ++outside;
                continue;
            }
            if (std::string p = fits.problem(row); !p.empty() && s.problem.empty())
                s.problem = "第 " + std::to_string(i + 1) + " 条记录" + p;
        }
        if (outside > 0)
            s.problem = "有 " + std::to_string(outside) + " 条记录的省码、举办者或学校代码不在本次接收的范围内";
        if (!s.problem.empty())
            s.mark = Mark::Refused;
    }

    // Codes with rows but no key row among the rows taken.
    std::set<std::string> keyed;
    for (const School& s : schools)
        keyed.insert(s.code);
    std::vector<std::pair<std::string, std::size_t>> orphans;
    for (const auto& [code, rows] : rowsOf) {
        if (keyed.count(code))
            continue;
        for (std::size_t i : rows)
            if (taken(src.record(i))) {
                orphans.emplace_back(code, i);
                break;
            }
    }
    std::sort(orphans.begin(), orphans.end());

    report(table, schools, orphans, localCount);

    // The new rows: every local row of a received code goes (rows left
    // without a key row included), then the incoming rows in code order.
    std::unordered_set<std::string> received;
    for (const School& s : schools)
        if (s.mark == Mark::New || s.mark == Mark::Same)
            received.insert(s.code);
    if (received.empty())
        return true;
    local.remove([&](const engine::Record& r) { return received.count(codeOf(r, lCode)) > 0; });
    local.pack();
    std::vector<char> admit(src.size(), 0);
    bool inOrder = true;
    std::string last;
    for (std::size_t i = 0; i < src.size(); ++i) {
        engine::Record r = src.record(i);
        if (r.deleted())
            continue;
        const std::string code = codeOf(r, sCode);
        if (!received.count(code))
            continue;
        admit[i] = 1;
        inOrder = inOrder && code >= last;
        last = code;
    }
    if (inOrder) {
        engine::appendFrom(local, src, [&](const engine::Record& r) { return admit[r.index()] != 0; });
    } else {
        for (const School& s : schools)
            if (received.count(s.code))
                engine::appendFrom(local, src, [&](const engine::Record& r) {
                    return admit[r.index()] != 0 && codeOf(r, sCode) == s.code;
                });
    }
    local.save();
    return true;
}

void TableStep::report(const std::string& table, std::vector<School>& schools,
                       const std::vector<std::pair<std::string, std::size_t>>& orphans, std::size_t localCount)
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
    auto line = [&](const char* mark, const std::string& code, std::size_t row) {
        log_.append(std::string(mark) + "==>代码(" + code + ")—>" + stored(src_->record(row), sName_));
    };
    for (const School& s : schools) {
        switch (s.mark) {
        case Mark::New: break;
        case Mark::Same: line("已覆盖", s.code, s.keyRow); break;
        case Mark::Present: line("已存在", s.code, s.keyRow); break;
        case Mark::Duplicate: line("可能重代码", s.code, s.keyRow); break;
        case Mark::MissingCode: line("缺代码", s.code, s.keyRow); break;
        case Mark::Refused:
            line("数据有误", s.code, s.keyRow);
            log_.append("        " + s.problem + "，此单位未被系统接收");
            break;
        }
    }
    for (const auto& [code, row] : orphans) {
        line("缺关键行", code, row);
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
    const std::unordered_set<std::string> known = knownCodes();
    TableStep step(log, spec, folder, folderText, level, known);
    for (const std::string& t : order)
        if (!step.run(t))
            break;
    log.save();
}

}  // namespace qv::exchange
