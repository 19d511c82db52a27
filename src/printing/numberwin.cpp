// The print-number windows glbh and glbh1: the number the transcription
// prints take, and the zero-line choice.
#include "printing/printwin.h"

#include "model/globals.h"
#include "model/messages.h"
#include "printing/numbers.h"
#include "shell/frame.h"
#include "shell/widgets.h"
#include "shell/windows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::printwin {

namespace {

struct NumberSpec {
    const char* name;
    const char* caption;
    const char* mask;
    const char* wait;
    printing::Family family;
};

const NumberSpec kSpecs[] = {
    {"glbh", "基表过录表打印编号设定与零值选择", "999", "正在进行基表过录表删零,请稍候...", printing::Family::Base},
    {"glbh1", "综表过录表打印编号设定与零值选择", "99", "正在进行综表过录表删零,请稍候...",
     printing::Family::Summary},
};

class NumberWindow : public shell::Dialog {
public:
    explicit NumberWindow(const NumberSpec& spec) : shell::Dialog(spec.name, spec.caption), spec_(spec)
    {
        setWindowFlag(Qt::WindowMinimizeButtonHint, false);
        setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("请输入要打印的过录编号"), this));
        number_ = new shell::MaskedEdit(spec.mask, this);
        number_->setObjectName(QStringLiteral("number"));
        number_->setValue(printing::printNumber(spec.family));
        row->addWidget(number_);
        row->addStretch();
        body()->addLayout(row);
        body()->addWidget(new QLabel(QStringLiteral("若输入‘99’则打印全部数据"), this));
        body()->addWidget(new QLabel(QStringLiteral("零值选择："), this));
        zero_ = new shell::OptionGroup(Qt::Vertical, this);
        zero_->setObjectName(QStringLiteral("zero"));
        zero_->addOption("不打印数值全为零的数据");
        zero_->addOption("打印数值全为零的数据");
        zero_->setSelected(0);
        body()->addWidget(zero_);
        connect(number_, &shell::MaskedEdit::left, this, [this] { store(); });
        addButton("确定\\<Y", [this] { confirm(); })->setObjectName(QStringLiteral("ok"));
    }

private:
    void store() { printing::setPrintNumber(spec_.family, number_->text().toStdString()); }

    void confirm()
    {
        store();
        const NumberSpec spec = spec_;
        const bool remove = zero_->selected() == 0;
        leave();
        report::JobRun run("以下过录表未能删零：");
        if (remove) {
            ui::wait(spec.wait);
            struct Clear {
                ~Clear() { ui::clearWait(); }
            } clear;
            printing::removeZeroLines(spec.family, run);
        }
        model::globals().setLock(false);
        run.tell();
    }

    NumberSpec spec_;
    shell::MaskedEdit* number_ = nullptr;
    shell::OptionGroup* zero_ = nullptr;
};

}  // namespace

void registerNumberWindows()
{
    for (const NumberSpec& s : kSpecs)
        windows::add(s.name, [&s](const progs::Args&) -> QWidget* { return new NumberWindow(s); });
}

}  // namespace qv::printwin
