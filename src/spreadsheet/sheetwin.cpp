#include "spreadsheet/sheetwin.h"

#include "model/globals.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::spreadsheet {

namespace {

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

}  // namespace

SheetWindow::SheetWindow(std::string_view name, std::string_view caption, const std::string& title)
    : FolderExport(name, caption)
{
    auto* label = new QLabel(qs(title), this);
    label->setObjectName(QStringLiteral("title"));
    body()->addWidget(label);
}

void SheetWindow::addNotice(std::string_view text) { body()->addWidget(new QLabel(qs(text), this)); }

void SheetWindow::finish(std::initializer_list<std::string_view> notices)
{
    // The controls placed above the folder row come before it in the tab
    // order; the folder box's 浏览... is the widget made right after it.
    QWidget* browse = folderBox()->nextInFocusChain();
    QWidget* above = nullptr;
    for (QWidget* w = browse->nextInFocusChain(); w != folderBox() && w != this; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus)
            above = w;
    body()->addLayout(folderRow());
    for (std::string_view n : notices)
        addNotice(n);
    addButton(shell::caption("确定", 'Y'), [this] {
        if (const std::optional<std::filesystem::path> folder = chosenFolder())
            confirmed(*folder);
    })->setObjectName(QStringLiteral("ok"));
    addButton(shell::caption("返回", 'R'), [this] { cancel(); })->setObjectName(QStringLiteral("back"));
    if (above) {
        QWidget::setTabOrder(above, folderBox());
        QWidget::setTabOrder(folderBox(), browse);
    }
}

void SheetWindow::runAndLeave(const std::function<void()>& run)
{
    hide();
    struct End {
        SheetWindow* w;
        ~End()
        {
            model::globals().setLock(false);
            w->leave();
        }
    } end{this};
    run();
}

}  // namespace qv::spreadsheet
