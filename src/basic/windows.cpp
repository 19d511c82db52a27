// The windows of the basic-situation tables: the grouping choice jbqksort
// and the two spreadsheet outputs exceljbqk (plain copies) and excjbqkb
// (filled header templates).
#include "basic/basic.h"

#include "model/globals.h"
#include "model/messages.h"
#include "shell/control.h"
#include "shell/frame.h"
#include "shell/msgwin.h"
#include "shell/widgets.h"
#include "shell/windows.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>
#include <string>
#include <vector>

namespace qv::basic {

namespace {

void unlock() { model::globals().setLock(false); }

// jbqksort: how the four tables are grouped, stored in flag1.level3.
class GroupingWindow : public shell::Dialog {
public:
    GroupingWindow() : Dialog("jbqksort", "基本情况表生成")
    {
        setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        body()->addWidget(new QLabel(QStringLiteral("请选择按何种方式分类:"), this));
        choices_ = new shell::OptionGroup(Qt::Vertical, this);
        choices_->setObjectName(QStringLiteral("choice"));
        for (const char* c : {"学校举办者", "办学类型", "性质类别"})
            choices_->addOption(c);
        body()->addWidget(choices_, 0, Qt::AlignHCenter);
        // The stored choice; any other value shows the first option, which
        // is also the grouping the builders use for it.
        choices_->setSelected(groupingChoice() - '1');
        addButton("确定\\<Y", [this] {
            const int i = choices_->selected();
            shell::setControl("flag1", {{"level3", std::string(1, static_cast<char>('1' + (i < 0 ? 0 : i)))}});
            leave();
            unlock();
        })->setObjectName(QStringLiteral("ok"));
        addButton("返回\\<R", [this] {
            leave();
            unlock();
        })->setObjectName(QStringLiteral("back"));
        choices_->option(choices_->selected())->setFocus();
    }

private:
    shell::OptionGroup* choices_ = nullptr;
};

// The frame of both outputs: the folder, the labels, 确定 and 返回.
class SheetWindow : public shell::FolderExport {
public:
    SheetWindow(const char* name, const std::vector<const char*>& notes) : FolderExport(name, "数据传送到EXCEL")
    {
        body()->addLayout(folderRow());
        for (const char* n : notes)
            body()->addWidget(new QLabel(QString::fromUtf8(n), this));
        body()->addWidget(new QLabel(QStringLiteral("在按“确定”之前，用户应关闭所有打开的Excel表。"), this));
        addButton("确定\\<Y", [this] { confirm(); })->setObjectName(QStringLiteral("ok"));
        addButton("返回\\<R", [this] { cancel(); })->setObjectName(QStringLiteral("back"));
        folderBox()->setFocus();
    }

protected:
    virtual void write(const fs::path& folder, const std::vector<SheetTable>& tables) = 0;

private:
    void confirm()
    {
        runInFolder([this](const fs::path& folder) { write(folder, sheetTables()); });
    }
};

// exceljbqk: one plain workbook per table.
class PlainSheets : public SheetWindow {
public:
    PlainSheets() : SheetWindow("exceljbqk", {"将全部基本情况表数据传送到EXCEL文件(<表名>.xls)中"}) {}

private:
    void write(const fs::path& folder, const std::vector<SheetTable>& tables) override
    {
        if (tables.empty())
            return;
        if (fs::exists(plainFile(folder, tables.front()))) {
            switch (ui::ask("基本情况表的EXCEL文件已存在！是否全部覆盖？", ui::Buttons::YesNoCancel, ui::Answer::No)) {
            case ui::Answer::Yes: {
                std::vector<Output> outputs;
                for (const SheetTable& t : tables)
                    outputs.push_back({plainFile(folder, t), [t](const fs::path& to) { writePlain(t, to); }});
                replaceAll(outputs, shell::moveToTrash);
                ui::wait("完成！", ui::WaitEnd::Timeout);
                return;
            }
            case ui::Answer::No: break;
            default: return;
            }
        }
        // Each file that is there is written over only when the user says so.
        for (const SheetTable& t : tables) {
            const fs::path file = plainFile(folder, t);
            if (fs::exists(file) &&
                ui::ask(file.string() + " 已存在，是否覆盖？", ui::Buttons::YesNo, ui::Answer::No) != ui::Answer::Yes)
                continue;
            writePlain(t, file);
        }
        ui::wait("完成！", ui::WaitEnd::Timeout);
    }
};

// excjbqkb: the header templates filled, saved as djbqk<xx>.xls.
class HeadedSheets : public SheetWindow {
public:
    HeadedSheets()
        : SheetWindow("excjbqkb", {"将全部基本情况表数据传送到带表头的EXCEL文件(djbqk**.xls)中",
                                   "在传送过程中,请不要对Excel表进行操作。", "按记录传送,速度较慢。"})
    {
    }

private:
    void write(const fs::path& folder, const std::vector<SheetTable>& tables) override
    {
        if (tables.empty())
            return;
        if (fs::exists(headedFile(folder, tables.front())) &&
            ui::ask("您选择的数据存放路径中,带表头的基本情况表的EXCEL文件已存在！请确定全部覆盖或取消？",
                    ui::Buttons::OkCancel, ui::Answer::Cancel) != ui::Answer::Ok)
            return;
        std::vector<Output> outputs;
        for (const SheetTable& t : tables)
            outputs.push_back({headedFile(folder, t), [t](const fs::path& to) { writeHeaded(t, to); }});
        replaceAll(outputs, shell::moveToTrash);
        ui::wait("完成！", ui::WaitEnd::Timeout);
    }
};

}  // namespace

void registerWindows()
{
    windows::add("jbqksort", [](const progs::Args&) -> QWidget* { return new GroupingWindow; });
    windows::add("exceljbqk", [](const progs::Args&) -> QWidget* { return new PlainSheets; });
    windows::add("excjbqkb", [](const progs::Args&) -> QWidget* { return new HeadedSheets; });
}

void registerModule()
{
    registerPrograms();
    registerWindows();
}

}  // namespace qv::basic
