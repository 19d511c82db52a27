// The windows around the base-table engine: the grouping choice djgllevl and
// the single-table windows glj1 (transcription) and djj1 (overlay).
#include "transcription/basetrans.h"
#include "transcription/module.h"

#include "engine/text.h"
#include "model/messages.h"
#include "shell/control.h"
#include "shell/frame.h"
#include "shell/patterns.h"
#include "shell/widgets.h"
#include "shell/windows.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>
#include <vector>

namespace qv::transcription {

namespace {

// djgllevl: how base tables are grouped, stored in flag1.djgllevel.
class GroupingWindow : public shell::Dialog {
public:
    GroupingWindow() : Dialog("djgllevl")
    {
        setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        body()->addWidget(new QLabel(QStringLiteral("请选择按何种代码迭加过录："), this));
        const std::string stored = shell::controlText("flag1", "djgllevel");
        const struct {
            const char* text;
            char key;
            const char* code;
            const char* name;
        } choices[] = {
            {"按编号（招生形式）", 'P', "1", "byRow"},
            {"按办学类型码", 'C', "2", "byType"},
            {"按学校举办者码", 'D', "3", "bySponsor"},
        };
        for (const auto& c : choices) {
            const std::string code = c.code;
            QPushButton* b = addButton(shell::caption(c.text, c.key), [this, code] {
                shell::setControl("flag1", {{"djgllevel", code}});
                done();
            }, body());
            b->setObjectName(QString::fromLatin1(c.name));
            if (stored == code)
                b->setFocus();
        }
        addButton("放弃[N]", [this] { done(); }, body())->setObjectName(QStringLiteral("cancel"));
    }

private:
    void done()
    {
        leaveToMenu();
    }
};

struct Design {
    const char* name;
    const char* caption;
    const char* prompt;
    const char* run;
    const char* wait;
    bool transcription;
    const char* report;  // the message window after a run
};

const Design kTranscription = {"glj1", "基表过录", "请选择要对哪一张基表进行过录：", "过录",
                               "正在进行基表过录,请稍候...", true, "xxerr3"};
const Design kOverlay = {"djj1", "基表迭加", "请选择要对哪一张基表进行迭加：", "迭加",
                         "正在进行基表迭加,请稍候...", false, "xxerr6"};

std::vector<std::string> entries()
{
    std::vector<std::string> v;
    for (const BaseTable& t : baseTables())
        v.push_back(listEntry(t));
    return v;
}

// glj1 and djj1: one chosen table through the engine, then the message window.
class BaseTableWindow : public shell::Dialog {
public:
    explicit BaseTableWindow(const Design& d) : Dialog(d.name, d.caption), design_(d)
    {
        setWindowIcon(shell::icon("aa2.ico"));
        body()->addWidget(new QLabel(QString::fromUtf8(d.prompt), this));
        list_ = new shell::EntryList(entries(), this);
        body()->addWidget(list_);
        QPushButton* run = addButton(shell::caption(d.run, 'C'), [this] { runChosen(); });
        run->setObjectName(QStringLiteral("run"));
        addButton(shell::caption("返回", 'X'), [this] {
            leaveToMenu();
        })->setObjectName(QStringLiteral("back"));
        setTabOrder(list_, run);
        list_->setFocus();
    }

private:
    void runChosen()
    {
        const std::string code = entryTable(list_->chosen());
        const BaseTable* table = nullptr;
        for (const BaseTable& t : baseTables())
            if (!code.empty() && t.name == code)
                table = &t;
        if (!table) {
            ui::inform("请选择表！");
            return;
        }
        const Design d = design_;
        const BaseRun r = runOf(*table, d.transcription, true);
        leave();
        ui::wait(d.wait);
        progs::run("gglgjjal", {r.freshLog, r.base, r.output, r.transcription, r.perMajor});
        ui::clearWait();
        shell::openWindow(d.report);
    }

    Design design_;
    shell::EntryList* list_;
};

}  // namespace

void registerBaseWindows()
{
    windows::add("djgllevl", [](const progs::Args&) -> QWidget* { return new GroupingWindow; });
    windows::add("glj1", [](const progs::Args&) -> QWidget* { return new BaseTableWindow(kTranscription); });
    windows::add("djj1", [](const progs::Args&) -> QWidget* { return new BaseTableWindow(kOverlay); });
}

}  // namespace qv::transcription
