// The windows around the base-table engine: the grouping choice djgllevl and
// the single-table windows glj1 (transcription) and djj1 (overlay).
#include "transcription/basetrans.h"
#include "transcription/choicewin.h"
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

// glj1 and djj1: one chosen table through the engine, then the message window.
Choice baseTableChoice(bool transcription)
{
    std::vector<std::string> entries;
    for (const BaseTable& t : baseTables())
        entries.push_back(listEntry(t));
    const auto programOf = [transcription](const std::string& entry) -> std::pair<std::string, progs::Args> {
        const std::string code = entryTable(entry);
        for (const BaseTable& t : baseTables())
            if (!code.empty() && t.name == code) {
                const BaseRun r = runOf(t, transcription, true);
                return {"gglgjjal", {r.freshLog, r.base, r.output, r.transcription, r.perMajor}};
            }
        return {};
    };
    if (transcription)
        return {"glj1", "基表过录", "请选择要对哪一张基表进行过录：", "过录", "正在进行基表过录,请稍候...", "xxerr3",
                std::move(entries), programOf};
    return {"djj1", "基表迭加", "请选择要对哪一张基表进行迭加：", "迭加", "正在进行基表迭加,请稍候...", "xxerr6",
            std::move(entries), programOf};
}

}  // namespace

void registerBaseWindows()
{
    windows::add("djgllevl", [](const progs::Args&) -> QWidget* { return new GroupingWindow; });
    windows::add("glj1", [](const progs::Args&) -> QWidget* { return choiceWindow(baseTableChoice(true)); });
    windows::add("djj1", [](const progs::Args&) -> QWidget* { return choiceWindow(baseTableChoice(false)); });
}

}  // namespace qv::transcription
