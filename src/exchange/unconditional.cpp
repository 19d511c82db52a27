// The unconditional receive: the admitted rows of every exchange file are
// appended, with no test against what is stored. The report names only the
// files that were not received and the rows refused.
#include "exchange/incoming.h"
#include "exchange/receive.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/msglog.h"

#include <algorithm>
#include <unordered_map>

namespace qv::exchange {

namespace {

// The rows a variant admits at the level of use.
class Admission {
public:
    Admission(AppendSpec::Rows rows, const Level& level, const engine::Table& t) : rows_(rows), level_(level.level)
    {
        if (rows_ == AppendSpec::Rows::All)
            return;
        dist_ = level.dist;
        xxdm_ = t.field("xxdm");
        provcode_ = t.field("provcode");
        xxjbz_ = t.field("xxjbz");
    }

    bool operator()(const engine::Record& r) const
    {
        if (rows_ == AppendSpec::Rows::All)
            return true;
        if (level_ != "1" && level_ != "2")
            return false;
        if (level_ == "2" && r.trimmed(provcode_) != dist_)
            return false;
        const std::string code = codeOf(r, xxdm_);
        if (code.empty())
            return false;
        const std::string sponsor = sponsorOf(r, xxjbz_);
        switch (rows_) {
        case AppendSpec::Rows::LocalSponsors: return sponsor > "810";
        case AppendSpec::Rows::PrivateRegular: return sponsor == "999" && code[0] == '1';
        case AppendSpec::Rows::PublicLocalRegular: return sponsor > "810" && sponsor < "999" && code[0] == '1';
        case AppendSpec::Rows::All: break;
        }
        return true;
    }

private:
    AppendSpec::Rows rows_;
    std::string level_;
    std::string dist_;
    int xxdm_ = -1, provcode_ = -1, xxjbz_ = -1;
};

}  // namespace

const std::vector<AppendSpec>& appendReceives()
{
    static const std::vector<AppendSpec> specs = {
        {"recwtj", AppendSpec::Rows::All},
        {"recwtjdf", AppendSpec::Rows::LocalSponsors},
        {"recwtjmbpg", AppendSpec::Rows::PrivateRegular},
        {"recwtjgbpg", AppendSpec::Rows::PublicLocalRegular},
    };
    return specs;
}

const AppendSpec& appendReceive(std::string_view name)
{
    return variantNamed(appendReceives(), name, "无条件接收程序");
}

const std::vector<std::string>& appendOrder()
{
    return choiceTables();
}

std::size_t appendTables(const AppendSpec& spec, const fs::path& folder, std::string_view folderText)
{
    if (sameFolder(folder, engine::dataDir()))
        throw engine::TableError("数据来源目录 " + folder.string() + " 是本机的数据目录，不能从中接收");
    model::MessageLog log;
    log.clear();
    const Level level = readLevel();
    std::size_t appended = 0;
    for (const std::string& table : appendOrder()) {
        const fs::path localPath = engine::dataDir() / table;
        if (!engine::Table::exists(localPath)) {
            log.spacer();
            log.append((engine::dataDir() / (table + ".dbf")).string() + " " + engine::Table::absence(localPath) +
                       "  无法接收");
            break;
        }
        std::optional<engine::Table> ours = openOurs(log, table);
        if (!ours)
            continue;
        engine::Table& local = *ours;
        StructureRule rule;
        rule.allFields = false;
        if (spec.rows != AppendSpec::Rows::All)
            rule.required = {"xxdm", "provcode", "xxjbz"};
        Incoming in = openIncoming(folder, table, local, rule);
        switch (in.status) {
        case Incoming::Status::Missing:
            log.spacer();
            log.append("??[" + in.file.string() + "] " + engine::Table::absence(in.file) + "  无法接收??");
            log.append("请先将此表数据拷入[" + std::string(folderText) + "]目录中 再做接收");
            continue;
        case Incoming::Status::Unreadable:
            log.spacer();
            log.append("??[" + in.file.string() + "] " + in.reason + "  无法接收??");
            log.append("        " + in.detail);
            continue;
        case Incoming::Status::Mismatch:
            log.spacer();
            log.append("??[" + in.file.string() + "] 与本机的该表结构不匹配  无法接收??");
            log.append("        " + in.detail);
            continue;
        case Incoming::Status::Ok: break;
        }
        engine::TableStream& src = *in.table;
        const engine::Table& st = src.table();
        const Admission admits(spec.rows, level, st);
        const RowFit fits(local, st);
        const int sCode = st.fieldIndex("xxdm");
        // A school is taken whole or refused whole: the first row of each
        // code that does not fit refuses the code; a row without a code
        // stands alone.
        std::unordered_map<std::string, std::string> refused;
        std::vector<std::string> lines;
        std::size_t fitting = 0;
        SchoolCount schools(st, in.file);
        try {
            src.scan([&](const engine::Record& r, std::size_t i) {
                if (r.deleted())
                    return;
                schools.row(r);
                if (!admits(r))
                    return;
                const std::string code = sCode >= 0 ? codeOf(r, sCode) : std::string();
                const std::string p = fits.problem(r);
                if (p.empty()) {
                    ++fitting;
                    return;
                }
                const std::string row = "第 " + std::to_string(i + 1) + " 条记录";
                if (code.empty()) {
                    lines.push_back("??[" + in.file.string() + "] " + row + "未接收：" + p + "??");
                    schools.alone();
                } else if (refused.emplace(code, row + p).second) {
                    lines.push_back("??[" + in.file.string() + "] 代码(" + code + ")的单位未接收：" + row + p + "??");
                }
            });
        } catch (const std::exception& e) {
            log.spacer();
            log.append("??[" + in.file.string() + "] " + unreadable(e) + "  无法接收??");
            log.append("        " + failureDetail(e, in.file));
            continue;
        }
        for (const std::string& l : lines)
            log.append(l);
        if (fitting == 0)
            continue;
        try {
            appended += engine::saveAppending(
                std::move(local), src, {engine::Span{0, src.size()}},
                [&](const engine::Record& r, std::size_t, std::size_t) {
                    if (!admits(r) || !fits.problem(r).empty())
                        return false;
                    return refused.empty() || sCode < 0 || !refused.count(codeOf(r, sCode));
                });
        } catch (const std::exception& e) {
            log.spacer();
            log.append("??[" + in.file.string() + "] 接收失败，本机的该表未改动??");
            log.append("        " + failureDetail(e, in.file));
        }
    }
    if (appended == 0) {
        log.spacer();
        log.append("本次没有接收任何数据：数据来源目录的表中没有符合接收条件的记录。");
    }
    log.save();
    return appended;
}

}  // namespace qv::exchange
