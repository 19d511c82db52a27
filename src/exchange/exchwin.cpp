#include "exchange/exchwin.h"

#include "shell/dialogs.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qv::exchange {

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
    : shell::FolderChooser(window, label, std::move(start), {},
                           [](const std::string& text) { return folderOf(text, medium()); })
{
    window->body()->addLayout(row());
}

}  // namespace qv::exchange
