// The unconditional receive: the admitted rows of every exchange file are
// appended, with no test against what is stored. The report names only the
// files that were not received and the rows refused.
#include "exchange/incoming.h"
#include "exchange/receive.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/msglog.h"

#include <algorithm>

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
            log.append((engine::dataDir() / (table + ".dbf")).string() + " 不存在  无法接收");
            break;
        }
        engine::Table local = engine::Table::open(localPath, engine::OpenMode::Exclusive);
        StructureRule rule;
        rule.allFields = false;
        if (spec.rows != AppendSpec::Rows::All)
            rule.required = {"xxdm", "provcode", "xxjbz"};
        Incoming in = openIncoming(folder, table, local, rule);
        switch (in.status) {
        case Incoming::Status::Missing:
            log.spacer();
            log.append("??[" + in.file.string() + "] 不存在  无法接收??");
            log.append("请先将此表数据拷入[" + std::string(folderText) + "]目录中 再做接收");
            continue;
        case Incoming::Status::Damaged:
            log.spacer();
            log.append("??[" + in.file.string() + "] 文件已损坏  无法接收??");
            log.append("        " + in.detail);
            continue;
        case Incoming::Status::Mismatch:
            log.spacer();
            log.append("??[" + in.file.string() + "] 与本机的该表结构不匹配  无法接收??");
            log.append("        " + in.detail);
            continue;
        case Incoming::Status::Ok: break;
        }
        engine::Table& src = *in.table;
        const Admission admits(spec.rows, level, src);
        const RowFit fits(local, src);
        std::vector<char> take(src.size(), 0);
        bool any = false;
        for (std::size_t i = 0; i < src.size(); ++i) {
            engine::Record r = src.record(i);
            if (r.deleted() || !admits(r))
                continue;
            if (const std::string p = fits.problem(r); !p.empty()) {
                log.append("??[" + in.file.string() + "] 第 " + std::to_string(i + 1) + " 条记录未接收：" + p + "??");
                continue;
            }
            take[i] = 1;
            any = true;
        }
        if (!any)
            continue;
        appended += engine::appendFrom(local, src, [&](const engine::Record& r) { return take[r.index()] != 0; });
        local.save();
    }
    if (appended == 0) {
        log.spacer();
        log.append("本次没有接收任何数据：数据来源目录的表中没有符合接收条件的记录。");
    }
    log.save();
    return appended;
}

}  // namespace qv::exchange
