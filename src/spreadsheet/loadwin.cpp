// The load windows: xls_dbf (every base table, its report in xxerr8),
// xls1tabn (the tables chosen in its list) and xlstodbf (one table named by
// its caller).
#include "spreadsheet/load.h"
#include "spreadsheet/module.h"
#include "spreadsheet/sheetwin.h"

#include "engine/text.h"
#include "model/messages.h"
#include "shell/control.h"
#include "shell/multiselect.h"
#include "shell/patterns.h"
#include "shell/windows.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace qv::spreadsheet {

namespace {

// The title label of a load window by the level of use.
std::string loadTitle(const Level& l, const std::string& what, const std::string& national)
{
    if (l.level == "3")
        return "学校级装入：装入" + l.school + what;
    if (l.level == "2")
        return "省级装入：装入" + l.dist + l.distName + what;
    return national;
}

class LoadAll : public SheetWindow {
public:
    LoadAll()
        : SheetWindow("xls_dbf", "从EXCEL文件装入数据库",
                      loadTitle(readLevel(), "的全部EXCEL文件格式基表", "国家级装入：装入全部EXCEL文件格式基表"))
    {
        setFolderLabel("数据来源：");
        finish({"在按“确定”之前，用户应关闭所有打开的Excel表。"});
    }

private:
    void confirmed(const fs::path& folder) override
    {
        bool loaded = false;
        runAndLeave([&] {
            ui::wait("正在进行数据装入，请稍候。。。");
            loaded = loadAllTables(folder);
            ui::clearWait();
        });
        // The report window holds the lock until its exit.
        if (loaded)
            shell::openWindow("xxerr8");
    }
};

class LoadChosen : public SheetWindow {
public:
    LoadChosen()
        : SheetWindow("xls1tabn", "从EXCEL装入数据库",
                      loadTitle(readLevel(), "的EXCEL文件格式基表的选定表", "国家级装入：装入EXCEL文件格式基表的选定表"))
    {
        body()->addWidget(new QLabel(QStringLiteral("请选择要将哪些.XLS文件装入数据库："), this));
        list_ = new shell::MultiSelectList(this);
        list_->setItems(choosableLoadTables());
        body()->addWidget(list_);
        setFolderLabel("数据来源(.XLS文件存放路径)：");
        finish({"在按“确定”前，用户应关闭所有打开的Excel表。"});
    }

private:
    void confirmed(const fs::path& folder) override
    {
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
        runAndLeave([&] { loadChosenTables(tables, folder, LoadRows::LevelOfUse); });
    }

    shell::MultiSelectList* list_ = nullptr;
};

class LoadOne : public SheetWindow {
public:
    explicit LoadOne(const std::string& table)
        : SheetWindow("xlstodbf", "将EXCEL表装入数据库中", "将[" + table + ".XLS] 装入数据库中")
    {
        shell::setControl("xxflag1", {{"sendtab", table}});
        setFolderLabel("数据来源：");
        finish({"在按“确定”之前，用户应关闭所有打开的Excel表。"});
    }

private:
    void confirmed(const fs::path& folder) override
    {
        const std::string table = shell::controlText("xxflag1", "sendtab");
        const auto& known = loadTables();
        runAndLeave([&] {
            if (std::find(known.begin(), known.end(), table) == known.end())
                ui::warn("表 " + table + " 不是可以从EXCEL装入的基表");
            else
                loadChosenTables({table}, folder, LoadRows::Jurisdiction);
        });
    }
};

}  // namespace

void registerLoadWindows()
{
    windows::add("xls_dbf", [](const progs::Args&) -> QWidget* { return new LoadAll; });
    windows::add("xls1tabn", [](const progs::Args&) -> QWidget* { return new LoadChosen; });
    windows::add("xlstodbf", [](const progs::Args& args) -> QWidget* {
        return new LoadOne(engine::asciiLower(engine::trim(progs::textArg(args, 0))));
    });
}

}  // namespace qv::spreadsheet
