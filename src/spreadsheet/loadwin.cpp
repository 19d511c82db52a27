// The load windows: xls_dbf (every base table, its report in xxerr8),
// xls1tabn (the tables chosen in its list) and xlstodbf (one table named by
// its caller).
#include "spreadsheet/load.h"
#include "spreadsheet/module.h"

#include "engine/text.h"
#include "model/globals.h"
#include "model/messages.h"
#include "shell/control.h"
#include "shell/frame.h"
#include "shell/msgwin.h"
#include "shell/multiselect.h"
#include "shell/patterns.h"
#include "shell/windows.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qv::spreadsheet {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

void unlock() { model::globals().setLock(false); }

// The title label of a load window by the level of use.
std::string loadTitle(const Level& l, const std::string& what, const std::string& national)
{
    if (l.level == "3")
        return "学校级装入：装入" + l.school + what;
    if (l.level == "2")
        return "省级装入：装入" + l.dist + l.distName + what;
    return national;
}

class LoadWindow : public shell::FolderExport {
protected:
    LoadWindow(std::string_view name, std::string_view caption, const std::string& title)
        : FolderExport(name, caption)
    {
        setFolderLabel("数据来源：");
        auto* label = new QLabel(qs(title), this);
        label->setObjectName(QStringLiteral("title"));
        body()->addWidget(label);
    }

    void finish(std::string_view notice)
    {
        body()->addLayout(folderRow());
        body()->addWidget(new QLabel(QString::fromUtf8(notice.data(), static_cast<int>(notice.size())), this));
        addButton(shell::caption("确定", 'Y'), [this] { confirm(); })->setObjectName(QStringLiteral("ok"));
        addButton(shell::caption("返回", 'R'), [this] { cancel(); })->setObjectName(QStringLiteral("back"));
    }

    virtual void confirm() = 0;
};

class LoadAll : public LoadWindow {
public:
    LoadAll()
        : LoadWindow("xls_dbf", "从EXCEL文件装入数据库",
                     loadTitle(readLevel(), "的全部EXCEL文件格式基表", "国家级装入：装入全部EXCEL文件格式基表"))
    {
        finish("在按“确定”之前，用户应关闭所有打开的Excel表。");
    }

private:
    void confirm() override
    {
        const std::optional<fs::path> folder = chosenFolder();
        if (!folder)
            return;
        hide();
        bool loaded = false;
        {
            // The window is gone whatever the load does; the lock stays for
            // the report window.
            struct Leave {
                LoadAll* w;
                ~Leave() { w->leave(); }
            } leaving{this};
            ui::wait("正在进行数据装入，请稍候。。。");
            loaded = loadAllTables(*folder);
            ui::clearWait();
        }
        if (loaded)
            shell::openWindow("xxerr8");
        else
            unlock();
    }
};

// Runs a chosen-tables load; the window is gone and the lock cleared after.
void runChosen(shell::Dialog* w, const std::vector<std::string>& tables, const fs::path& folder, LoadRows rows)
{
    w->hide();
    struct End {
        shell::Dialog* w;
        ~End()
        {
            unlock();
            w->leave();
        }
    } end{w};
    loadChosenTables(tables, folder, rows);
}

class LoadChosen : public LoadWindow {
public:
    LoadChosen()
        : LoadWindow("xls1tabn", "从EXCEL装入数据库",
                     loadTitle(readLevel(), "的EXCEL文件格式基表的选定表", "国家级装入：装入EXCEL文件格式基表的选定表"))
    {
        body()->addWidget(new QLabel(QStringLiteral("请选择要将哪些.XLS文件装入数据库："), this));
        list_ = new shell::MultiSelectList(this);
        list_->setItems(choosableLoadTables());
        body()->addWidget(list_);
        setFolderLabel("数据来源(.XLS文件存放路径)：");
        finish("在按“确定”前，用户应关闭所有打开的Excel表。");
    }

private:
    void confirm() override
    {
        const std::optional<fs::path> folder = chosenFolder();
        if (!folder)
            return;
        const std::vector<std::string> picks = list_->picks();
        if (picks.empty()) {
            ui::warn("请选择要装入的.XLS文件！");
            return;
        }
        // In the list's order, each once.
        std::vector<std::string> tables;
        for (const std::string& t : choosableLoadTables())
            if (std::find(picks.begin(), picks.end(), t) != picks.end())
                tables.push_back(t);
        list_->clearChoice();
        runChosen(this, tables, *folder, LoadRows::LevelOfUse);
    }

    shell::MultiSelectList* list_ = nullptr;
};

class LoadOne : public LoadWindow {
public:
    explicit LoadOne(const std::string& table)
        : LoadWindow("xlstodbf", "将EXCEL表装入数据库中", "将[" + table + ".XLS] 装入数据库中")
    {
        shell::setControl("xxflag1", {{"sendtab", table}});
        finish("在按“确定”之前，用户应关闭所有打开的Excel表。");
    }

private:
    void confirm() override
    {
        const std::optional<fs::path> folder = chosenFolder();
        if (!folder)
            return;
        const std::string table = shell::controlText("xxflag1", "sendtab");
        const auto& known = loadTables();
        if (std::find(known.begin(), known.end(), table) == known.end()) {
            hide();
            unlock();
            leave();
            ui::warn("表 " + table + " 不是可以从EXCEL装入的基表");
            return;
        }
        runChosen(this, {table}, *folder, LoadRows::Jurisdiction);
    }
};

}  // namespace

void registerLoadWindows()
{
    windows::add("xls_dbf", [](const progs::Args&) -> QWidget* { return new LoadAll; });
    windows::add("xls1tabn", [](const progs::Args&) -> QWidget* { return new LoadChosen; });
    windows::add("xlstodbf",
                 [](const progs::Args& args) -> QWidget* {
                     return new LoadOne(engine::asciiLower(engine::trim(progs::textArg(args, 0))));
                 });
}

}  // namespace qv::spreadsheet
