#include "exchange/exchwin.h"

#include "engine/text.h"
#include "model/globals.h"
#include "model/messages.h"
#include "shell/dialogs.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <system_error>

namespace qv::exchange {

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

void unlock()
{
    model::globals().setLock(false);
}

std::optional<fs::path> medium()
{
    return shell::removableMedium();
}

QLabel* addLine(shell::Dialog* window, const std::string& text, const char* objectName)
{
    auto* l = new QLabel(qs(text), window);
    if (objectName)
        l->setObjectName(QString::fromLatin1(objectName));
    window->body()->addWidget(l);
    return l;
}

FolderChooser::FolderChooser(shell::Dialog* window, const char* label, fs::path start)
    : window_(window), start_(std::move(start))
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QString::fromUtf8(label), window));
    box_ = new QLineEdit(window);
    box_->setObjectName(QStringLiteral("folder"));
    box_->setMinimumWidth(360);
    row->addWidget(box_);
    window->addButton("浏览...", [this] { browse(); }, row)->setObjectName(QStringLiteral("browse"));
    window->body()->addLayout(row);
}

std::string FolderChooser::text() const
{
    return engine::trim(box_->text().toStdString());
}

void FolderChooser::browse()
{
    const QString dir = QFileDialog::getExistingDirectory(window_, QString(), qs(start_.string()));
    box_->setText(dir.isEmpty() ? QString() : dir + QLatin1Char('/'));
}

std::optional<fs::path> FolderChooser::checked() const
{
    const std::string t = text();
    if (t.empty()) {
        ui::warn("请按《浏览》按钮，选择数据存放路径！");
        return std::nullopt;
    }
    const std::optional<fs::path> folder = folderOf(t, medium());
    std::error_code ec;
    if (!folder || !fs::is_directory(*folder, ec)) {
        ui::warn("目录不存在,请重新选择数据存放路径！");
        return std::nullopt;
    }
    return folder;
}

}  // namespace qv::exchange
