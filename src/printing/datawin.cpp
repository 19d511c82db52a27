// The windows that print only the tables holding data: all summary tables,
// or all base tables of the school to print, to the preview or the printer.
#include "printing/printwin.h"

#include "model/globals.h"
#include "model/messages.h"
#include "printing/datatest.h"
#include "printing/jobs.h"
#include "shell/frame.h"
#include "shell/windows.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

namespace qv::printwin {

namespace {

constexpr const char* kWait = "正在打印有数据的表,请稍候...";

struct DataSpec {
    const char* name;
    const char* caption;
    const char* first;
    const char* second;
    bool summaries;
    bool printer;
};

const DataSpec kSpecs[] = {
    {"prznetabn", "综表预览打印", "只预览打印有数据的综表", "没有数据的综表不打印", true, false},
    {"prznetabnp", "综表预览打印", "只预览打印有数据的综表", "没有数据的综表不打印", true, true},
    {"prjnetabn", "基表预览打印", "只预览打印有数据的基表", "没有数据的基表不打印", false, false},
    {"prjnetabnp", "基表打印", "只打印有数据的基表", "没有数据的基表不打印", false, true},
};

class DataWindow : public shell::Dialog {
public:
    explicit DataWindow(const DataSpec& spec) : shell::Dialog(spec.name, spec.caption), spec_(spec)
    {
        setWindowFlag(Qt::WindowMinimizeButtonHint, false);
        setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        for (const char* text : {spec.first, spec.second})
            body()->addWidget(new QLabel(QString::fromUtf8(text), this));
        addButton("确定\\<Y", [this] { confirm(); })->setObjectName(QStringLiteral("ok"));
        addButton("返回\\<N", [this] {
            leave();
            model::globals().setLock(false);
        })->setObjectName(QStringLiteral("back"));
    }

private:
    void confirm()
    {
        const DataSpec spec = spec_;
        leave();
        report::JobRun run;
        {
            struct Unlock {
                ~Unlock()
                {
                    ui::clearWait();
                    model::globals().setLock(false);
                }
            } unlock;
            ui::wait(kWait);
            const report::Output out = spec.printer ? printing::toPrinter() : printing::toPreview();
            if (spec.summaries)
                printing::printSummariesWithData(out, run);
            else
                printing::printBaseTablesWithData(out, run);
        }
        run.tell();
    }

    DataSpec spec_;
};

}  // namespace

void registerDataWindows()
{
    for (const DataSpec& s : kSpecs)
        windows::add(s.name, [&s](const progs::Args&) -> QWidget* { return new DataWindow(s); });
}

}  // namespace qv::printwin
