#include "transcription/choicewin.h"

#include "model/messages.h"
#include "shell/frame.h"
#include "shell/patterns.h"
#include "shell/widgets.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::transcription {

namespace {

class ChoiceWindow : public shell::Dialog {
public:
    explicit ChoiceWindow(Choice c) : Dialog(c.name, c.caption), choice_(std::move(c))
    {
        setWindowIcon(shell::icon("aa2.ico"));
        body()->addWidget(new QLabel(QString::fromUtf8(choice_.prompt), this));
        list_ = new shell::EntryList(choice_.entries, this);
        body()->addWidget(list_);
        QPushButton* run = addButton(shell::caption(choice_.run, 'C'), [this] { runChosen(); });
        run->setObjectName(QStringLiteral("run"));
        addButton(shell::caption("返回", 'X'), [this] { leaveToMenu(); })->setObjectName(QStringLiteral("back"));
        setTabOrder(list_, run);
        list_->setFocus();
    }

private:
    void runChosen()
    {
        const auto [program, args] = choice_.programOf(list_->chosen());
        if (program.empty()) {
            ui::inform("请选择表！");
            return;
        }
        if (!progs::has(program)) {
            ui::inform(progs::missingText(program));
            return;
        }
        const std::string wait = choice_.wait, report = choice_.report;
        leave();
        ui::wait(wait);
        try {
            progs::run(program, args);
        } catch (...) {
            ui::clearWait();
            throw;
        }
        ui::clearWait();
        shell::openWindow(report);
    }

    Choice choice_;
    shell::EntryList* list_;
};

}  // namespace

QWidget* choiceWindow(Choice c)
{
    return new ChoiceWindow(std::move(c));
}

}  // namespace qv::transcription
