// The six send windows: all base tables, chosen base tables, one base table,
// all summary tables, all base-table and all summary transcription tables.
#include "exchange/exchwin.h"
#include "exchange/send.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/messages.h"
#include "shell/control.h"
#include "shell/msgwin.h"
#include "shell/multiselect.h"
#include "shell/windows.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::exchange {

namespace {

struct SendWindowSpec {
    const char* name;
    SendWalk walk;
    const char* label;     // the fixed label; nullptr: the level's label
    const char* ending;    // of the level's label
    const char* national;  // the level's label at national level
    bool flags;            // the warnings of the check flags
};

const std::vector<SendWindowSpec>& sendWindows()
{
    static const std::vector<SendWindowSpec> specs = {
        {"sendgjj", SendWalk::BaseTables, nullptr, "的全部基表", "国家级上报：上报全部基表", true},
        {"sendtabn1", SendWalk::ChosenTables, nullptr, "的选定基表", "国家级上报：上报选定基表", false},
        {"sendtabn", SendWalk::OneTable, nullptr, "的全部基表", "国家级上报：上报全部基表", false},
        {"sendgjz", SendWalk::SummaryTables, "上报全部综表：", nullptr, nullptr, false},
        {"sendglgjj", SendWalk::BaseTranscriptions, "上报全部基表过录表：", nullptr, nullptr, false},
        {"sendglgjz", SendWalk::SummaryTranscriptions, "上报全部综表过录表：", nullptr, nullptr, false},
    };
    return specs;
}

class SendWindow : public shell::Dialog {
public:
    SendWindow(const SendWindowSpec& spec, const progs::Args& args)
        : shell::Dialog(spec.name, "数据上报"), spec_(spec)
    {
        if (spec.walk == SendWalk::OneTable) {
            table_ = engine::asciiLower(engine::trim(progs::textArg(args, 0)));
            if (!isBaseTable(table_))
                throw engine::TableError("表 " + table_ + " 不是基表，不能上报");
            shell::setControl("xxflag1", {{"sendtab", table_}, {"sendname", progs::textArg(args, 1)}});
        }
        const Level level = readLevel();
        if (filteredWalk(spec.walk))
            recordSendLevel(level);
        addLine(this, spec.label ? spec.label : sendLabel(level, spec.ending, spec.national), "label");
        if (spec.walk == SendWalk::ChosenTables) {
            addLine(this, "请选择要上报哪些表：");
            list_ = new shell::MultiSelectList(this);
            list_->setItems(choiceTables());
            body()->addWidget(list_);
        }
        folder_.emplace(this, "数据存放到：", engine::uploadDir());
        addButton("确定\\<Y", [this] { confirm(); })->setObjectName(QStringLiteral("ok"));
        addButton("返回\\<R", [this] {
            leaveToMenu();
        })->setObjectName(QStringLiteral("back"));
    }

    shell::MultiSelectList* list() const { return list_; }

private:
    void confirm()
    {
        if (spec_.flags)
            warnUncheckedFlags();
        const std::optional<fs::path> folder = folder_->checked();
        if (!folder)
            return;
        std::optional<engine::Condition> rows;
        if (filteredWalk(spec_.walk)) {
            rows = recordedRows();
            if (!rows)
                return;
        }
        std::vector<std::string> chosen;
        if (list_) {
            chosen = list_->picks();
            if (chosen.empty()) {
                ui::warn("请选择要上报的表！");
                return;
            }
        } else if (spec_.walk == SendWalk::OneTable) {
            chosen = {table_};
        }
        SendJob job;
        job.items = sendItems(spec_.walk, chosen);
        job.folder = *folder;
        job.rows = rows && *rows ? &*rows : nullptr;
        job.askOverwriteAll = spec_.walk != SendWalk::OneTable;
        job.notes = spec_.walk != SendWalk::OneTable;
        job.trash = shell::moveToTrash;
        if (onMedium(*folder, medium())) {
            if (sendBytes(job.items, job.rows) > freeBytes(*folder)) {
                ui::inform("软盘容纳不下,请先上报到硬盘,压缩后再拷贝到软盘。");
                shell::unlockMenu();
                return;
            }
        }
        // The window closes before the files are written (sendtabn1 at the end).
        struct Leave {
            SendWindow* w;
            ~Leave() { w->leave(); }
        } leaving{this};
        if (!list_)
            hide();
        sendTables(job);
        if (list_)
            list_->clearChoice();
        shell::unlockMenu();
    }

    const SendWindowSpec& spec_;
    std::string table_;
    shell::MultiSelectList* list_ = nullptr;
    std::optional<FolderChooser> folder_;
};

}  // namespace

void registerSendWindows()
{
    for (const SendWindowSpec& s : sendWindows())
        windows::add(s.name, [&s](const progs::Args& args) -> QWidget* { return new SendWindow(s, args); });
}

}  // namespace qv::exchange
