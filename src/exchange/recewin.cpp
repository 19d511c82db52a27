// The receive windows: the merges of codes and base tables (all tables, one
// table, the kinds' variants and the earlier ones) and the unconditional
// receives. Each runs its programs and ends in its message window.
#include "exchange/exchwin.h"
#include "exchange/receive.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/messages.h"
#include "model/msglog.h"
#include "shell/control.h"
#include "shell/patterns.h"
#include "shell/windows.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace qv::exchange {

namespace {

enum class What { Codes, AllTables, OneTable, LocalInstitutions, Append };

struct ReceiveWindowSpec {
    const char* name;
    What what;
    const char* codeMerge;  // run first (nullptr: none)
    const char* baseMerge;  // then (nullptr: none)
    const char* append;     // the unconditional receive (nullptr: none)
    const char* label;      // the fixed line of the unconditional receives
};

const std::vector<ReceiveWindowSpec>& receiveWindows()
{
    static const std::vector<ReceiveWindowSpec> specs = {
        {"rececd", What::Codes, "rececd_n", nullptr, nullptr, nullptr},
        {"rececdcg", What::Codes, "rececd_ncg", nullptr, nullptr, nullptr},
        {"recej_n", What::AllTables, "rececd_n", "recej_n", nullptr, nullptr},
        {"recej_nt", What::AllTables, "rececd_nt", "recej_nt", nullptr, nullptr},
        {"recej_nt8", What::AllTables, "rececd_nt8", "recej_nt8", nullptr, nullptr},
        {"recetabn", What::OneTable, nullptr, "recetabn", nullptr, nullptr},
        {"recejdf", What::LocalInstitutions, "rececddf", "recejdf", nullptr, nullptr},
        {"recej", What::AllTables, "rececd", "recej", nullptr, nullptr},
        {"recejbfg", What::AllTables, "rececd", "recejbfg", nullptr, nullptr},
        {"recewtj", What::Append, nullptr, nullptr, "recwtj", "无条件接收全部基表"},
        {"recwtjdf", What::Append, nullptr, nullptr, "recwtjdf", "无条件接收地方所属院校全部基表"},
        {"recwtjmbpg", What::Append, nullptr, nullptr, "recwtjmbpg", "无条件接收民办普通高校全部基表"},
        {"recwtjgbpg", What::Append, nullptr, nullptr, "recwtjgbpg", "无条件接收地方所属公办普通高校全部基表"},
    };
    return specs;
}

// The line that says what will be received, by level of use.
std::string receiveLine(const ReceiveWindowSpec& spec, const Level& l, const std::string& table,
                        const std::string& label)
{
    if (spec.label)
        return spec.label;
    const std::string who = l.level == "3" ? "学校级接收：接收" + l.school
                            : l.level == "2" ? "省级接收：接收" + l.dist + l.distName
                                             : std::string("国家级接收：接收");
    const bool known = l.level == "1" || l.level == "2" || l.level == "3";
    const bool below = l.level == "2" || l.level == "3";
    switch (spec.what) {
    case What::Codes: return known ? who + (below ? "的" : "") + "高基11(gjj11)" : "接收高基11(gjj11)";
    case What::AllTables: return known ? who + (below ? "的" : "") + "全部基表" : "接收全部基表";
    case What::OneTable: return known ? who + label + "(" + table + ")" : "接收基表";
    case What::LocalInstitutions:
        if (l.level == "3")
            return "此项操作不适用于学校级。您选择的级别是学校级。";
        if (l.level == "2")
            return "省级接收：只接收" + l.dist + l.distName + "地方所属院校的全部基表";
        return "国家级接收：只接收地方所属院校的全部基表";
    case What::Append: break;
    }
    return {};
}

class ReceiveWindow : public shell::Dialog {
public:
    ReceiveWindow(const ReceiveWindowSpec& spec, const progs::Args& args)
        : shell::Dialog(spec.name, "数据接收"), spec_(spec)
    {
        std::string table, label;
        if (spec.what == What::OneTable) {
            table = engine::asciiLower(engine::trim(progs::textArg(args, 0)));
            label = engine::trim(progs::textArg(args, 1));
            if (!isBaseTable(table) || table == "gjj11")
                throw engine::TableError("表 " + table + " 不是可接收的基表");
            setWindowTitle(qs(label + "(" + table + ")数据接收"));
            shell::setControl("xxflag1", {{"sendtab", table}, {"sendname", label}});
        }
        addLine(this, receiveLine(spec, readLevel(), table, label), "label");
        folder_.emplace(this, "数据来源：", engine::receiveDir());
        addButton("确定\\<Y", [this] { confirm(); })->setObjectName(QStringLiteral("ok"));
        addButton("返回\\<R", [this] {
            leaveToMenu();
        })->setObjectName(QStringLiteral("back"));
    }

private:
    void confirm()
    {
        const std::optional<fs::path> folder = folder_->checked();
        if (!folder)
            return;
        if (sameFolder(*folder, engine::dataDir())) {
            ui::warn("数据来源目录不能是本机的数据目录，请重新选择！");
            return;
        }
        const std::string text = folder_->text();
        leave();
        ui::wait("正在进行数据接收，请稍候。。。");
        std::string window = "xxerr4";
        {
            model::LogSession session;
            if (spec_.codeMerge)
                mergeCodes(codeMerge(spec_.codeMerge), *folder, text);
            if (spec_.baseMerge)
                mergeBaseTables(baseMerge(spec_.baseMerge), *folder, text);
            if (spec_.append && appendTables(appendReceive(spec_.append), *folder, text) > 0)
                window = "xxerr7";
            session.finish();
        }
        ui::clearWait();
        shell::openWindow(window);
    }

    const ReceiveWindowSpec& spec_;
    std::optional<FolderChooser> folder_;
};

}  // namespace

void registerReceiveWindows()
{
    for (const ReceiveWindowSpec& s : receiveWindows())
        windows::add(s.name, [&s](const progs::Args& args) -> QWidget* { return new ReceiveWindow(s, args); });
}

}  // namespace qv::exchange
