#include "checkwin/checkwin.h"

#include "checks/studentchecks.h"
#include "engine/text.h"
#include "model/messages.h"
#include "model/progs.h"
#include "shell/control.h"
#include "shell/frame.h"
#include "shell/patterns.h"
#include "shell/widgets.h"
#include "shell/windows.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>
#include <vector>

namespace qv::checkwin {

namespace {

constexpr const char* kWait = "正在进行数据校验,请稍候...";

// The drop-down of the 31 checkable tables.
class TableList : public shell::EntryList {
public:
    explicit TableList(QWidget* parent) : EntryList(entries(), parent) {}

    // The table code of the chosen entry; empty when none is chosen.
    std::string table() const { return checks::entryTable(chosen()); }

private:
    static std::vector<std::string> entries()
    {
        std::vector<std::string> v;
        for (const checks::CheckEntry& e : checks::checkList())
            v.push_back(e.entry());
        return v;
    }
};

// The single-table check: the table's program with a fresh log for every
// school or the picked one, then the message window, which keeps the lock.
// False (and nothing run) when the table's check is not built yet.
bool checkOneTable(shell::Dialog& window, const std::string& table, bool allSchools)
{
    const std::string program = "chk" + table;
    if (!progs::has(program)) {
        ui::inform(progs::missingText(program));
        return false;
    }
    window.leave();
    ui::wait(kWait);
    checks::runCheck(program, true, allSchools);
    ui::clearWait();
    shell::openWindow("xxerr1");
    return true;
}

// check and check_nj: all tables (with the institution-code check `first`)
// or one chosen table, for every school.
class CheckWindow : public shell::Dialog {
public:
    CheckWindow(const char* name, const char* allCaption, const char* first)
        : Dialog(name, "全部数据校验"), first_(first)
    {
        setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        body()->addWidget(new QLabel(QStringLiteral("请选择校验范围："), this));
        range_ = new shell::OptionGroup(Qt::Vertical, this);
        range_->setObjectName(QStringLiteral("range"));
        range_->addOption(allCaption);
        range_->addOption("校验单表");
        range_->setSelected(0);
        body()->addWidget(range_);
        listLabel_ = new QLabel(QStringLiteral("请选择要校验哪一张基表的数据："), this);
        body()->addWidget(listLabel_);
        list_ = new TableList(this);
        body()->addWidget(list_);
        showList(false);
        connect(range_, &shell::OptionGroup::chosen, this, [this](int i) { showList(i == 1); });
        addButton(shell::caption("确定", 'Y'), [this] { confirm(); })->setObjectName(QStringLiteral("ok"));
        addButton(shell::caption("返回", 'R'), [this] {
            leaveToMenu();
        })->setObjectName(QStringLiteral("back"));
    }

private:
    void showList(bool on)
    {
        listLabel_->setVisible(on);
        list_->setVisible(on);
    }

    void confirm()
    {
        if (range_->selected() != 1) {
            leave();
            ui::wait(kWait);
            checks::checkAllTables(first_);
            ui::clearWait();
            shell::openWindow("xxerr1");
            return;
        }
        const std::string table = list_->table();
        if (table.empty()) {
            ui::inform("请选择基表！");
            return;
        }
        checkOneTable(*this, table, true);
    }

    std::string first_;
    shell::OptionGroup* range_;
    QLabel* listLabel_;
    TableList* list_;
};

// chk1j: one chosen table for the school picked before (xxdm1.chkxxdm).
class OneSchoolWindow : public shell::Dialog {
public:
    OneSchoolWindow() : Dialog("chk1j", "数据校验")
    {
        const std::string school = engine::trim(shell::controlText("xxdm1", "delxxdm"));
        auto* label = new QLabel(QString::fromStdString("请选择要校验学校" + school + "的哪一张基表的数据："), this);
        label->setObjectName(QStringLiteral("prompt"));
        body()->addWidget(label);
        list_ = new TableList(this);
        body()->addWidget(list_);
        addButton(shell::caption("校验", 'C'), [this] {
            const std::string table = list_->table();
            if (table.empty()) {
                ui::inform("请选择表！");
                return;
            }
            checkOneTable(*this, table, false);
        })->setObjectName(QStringLiteral("ok"));
        addButton(shell::caption("返回", 'X'), [this] {
            leaveToMenu();
        })->setObjectName(QStringLiteral("back"));
        setTabOrder(list_, findChild<QPushButton*>(QStringLiteral("ok")));
    }

private:
    TableList* list_;
};

}  // namespace

void registerModule()
{
    windows::add("check", [](const progs::Args&) -> QWidget* {
        return new CheckWindow("check", "校验所有表", "chkgjj11");
    });
    windows::add("check_nj", [](const progs::Args&) -> QWidget* {
        return new CheckWindow("check_nj", "校验所有表(不校验机构代码)", "chkgjj11_nj");
    });
    windows::add("chk1j", [](const progs::Args&) -> QWidget* { return new OneSchoolWindow; });
}

}  // namespace qv::checkwin
