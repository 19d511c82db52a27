// genz1: rebuilds one chosen summary table with a fresh log and shows the log.
#include "summary/summary.h"

#include "engine/text.h"
#include "model/globals.h"
#include "model/layout.h"
#include "model/messages.h"
#include "model/progs.h"
#include "shell/frame.h"
#include "shell/patterns.h"
#include "shell/windows.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace qv::summarywin {

namespace {

class GenerationWindow : public shell::Dialog {
public:
    GenerationWindow() : Dialog("genz1", "综表单表生成")
    {
        body()->addWidget(new QLabel(QStringLiteral("请选择要生成哪一张综表："), this));
        tables_ = new QComboBox(this);
        tables_->setObjectName(QStringLiteral("tables"));
        tables_->setEditable(false);
        for (const model::TableLayout* l : model::summaryTables())
            tables_->addItem(QString::fromStdString(model::listEntry(*l)));
        tables_->setCurrentIndex(-1);
        body()->addWidget(tables_);

        QPushButton* generate = addButton(shell::caption("生成", 'G'), [this] { generate_(); });
        generate->setObjectName(QStringLiteral("generate"));
        generate->setToolTip(QStringLiteral("生成选定的综表，功能键ALT+G"));
        QPushButton* back = addButton(shell::caption("返回", 'X'), [this] {
            leave();
            model::globals().setLock(false);
        });
        back->setObjectName(QStringLiteral("back"));
        back->setToolTip(QStringLiteral("不保存退出本表，功能键ALT+X"));
        setTabOrder(tables_, generate);
        setTabOrder(generate, back);
        tables_->setFocus();
    }

private:
    // The table code of the chosen item: its first seven characters without blanks.
    std::string chosen() const
    {
        if (tables_->currentIndex() < 0)
            return {};
        std::string code = engine::gbkSubstr(tables_->currentText().toStdString(), 1, 7);
        code.erase(std::remove(code.begin(), code.end(), ' '), code.end());
        return code;
    }

    void generate_()
    {
        const std::string code = chosen();
        if (code.empty()) {
            ui::inform("请选择表！");
            return;
        }
        const std::string program = "gen" + code;
        if (!progs::has(program)) {
            ui::inform("程序 " + program + " 尚未提供");
            return;
        }
        leave();
        ui::wait("正在进行综表生成,请稍候...", ui::WaitEnd::NoWait);
        try {
            progs::run(program, true);
        } catch (...) {
            ui::clearWait();
            throw;
        }
        ui::clearWait();
        // The message window keeps the lock until its exit.
        shell::openWindow("xxerr2");
    }

    QComboBox* tables_;
};

}  // namespace

void registerModule()
{
    windows::add("genz1", [](const progs::Args&) -> QWidget* { return new GenerationWindow; });
}

}  // namespace qv::summarywin
