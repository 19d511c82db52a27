// The report window gjddm of the excess-code detection, with the deletion of
// the excess codes from the code table.
#include "codes/editor.h"
#include "codes/module.h"
#include "codes/replacers.h"

#include "model/messages.h"
#include "model/msglog.h"
#include "shell/frame.h"
#include "shell/msgwin.h"
#include "shell/windows.h"

#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qv::codes {

namespace {

class ExcessReport : public shell::Dialog {
public:
    ExcessReport() : shell::Dialog("gjddm", "报告")
    {
        lines_ = model::MessageLog().lines();
        grid_ = shell::logGrid(lines_, this);
        grid_->setObjectName(QStringLiteral("grid"));
        grid_->setMinimumSize(900, 480);
        body()->addWidget(grid_);
        addButton("打印\\<P", [this] { shell::printLines(lines_); })->setObjectName(QStringLiteral("print"));
        addButton("删除代码表中多余代码\\<D", [this] { remove(); })->setObjectName(QStringLiteral("delete"));
        addButton("退出\\<X", [this] {
            shell::unlockMenu();
            leave();
        })->setObjectName(QStringLiteral("exit"));
    }

    void remove()
    {
        const ui::Answer a = ui::ask("删除代码表中多余代码前请先备份。是否要删除代码表中多余代码？");
        if (a == ui::Answer::Yes) {
            // Only the list of a completed detection is deleted by.
            if (!deleteExcessCodes())
                ui::inform("多余代码检测没有完成，无法删除代码表中多余代码！");
            else
                ui::wait("删除完成！");
        }
        leave();
        detectExcessCodes();
        windows::open("gjddm");
    }

private:
    std::vector<std::string> lines_;
    QTableWidget* grid_ = nullptr;
};

}  // namespace

void registerExcess()
{
    windows::add("gjddm", [](const progs::Args&) -> QWidget* { return new ExcessReport; });
}

}  // namespace qv::codes
