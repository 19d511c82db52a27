// The threshold windows flag2gx, flag2cr, flag2mb and flag2yj: the warning
// thresholds of one institution kind, edited in place in local/flag2, and
// the run of that kind's threshold report.
#include "lastyear/module.h"
#include "lastyear/threshold.h"

#include "engine/text.h"
#include "model/globals.h"
#include "model/install.h"
#include "model/layout.h"
#include "model/messages.h"
#include "shell/frame.h"
#include "shell/patterns.h"
#include "shell/qtext.h"
#include "shell/windows.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <string>
#include <utility>
#include <vector>

namespace qv::lastyear {

using shell::qs;

namespace {

struct Box {
    const char* caption;
    const char* field;
};

struct WindowSpec {
    const char* name;
    const char* title;
    const char* program;
    std::vector<Box> boxes;
};

const std::vector<Box> kRegularBoxes = {
    {"在校学生", "x1"},         {"专任教师", "x2"},         {"占地面积", "x3"},         {"图书", "x4"},
    {"数字资源量", "x6"},       {"电子图书", "x7"},         {"计算机", "x8"},           {"教学用计算机", "x9"},
    {"语音实验室座位数", "x10"}, {"多媒体教室座位数", "x11"}, {"上网课程数", "x12"},      {"固定资产总值", "x13"},
    {"教学仪器设备资产值", "x14"}, {"学校产权建筑面积", "x16"},
};

const std::vector<WindowSpec>& windowSpecs()
{
    static const std::vector<WindowSpec> specs = {
        {"flag2gx", "普通高等学校与上年数据核查", "chkgxhis", kRegularBoxes},
        {"flag2cr", "成人高等学校与上年数据核查", "chkcrhis", kRegularBoxes},
        {"flag2mb", "民办的其他高等教育机构与上年数据核查", "chkmbhis",
         {{"自考助学班在校学生", "x41"}, {"专任教师", "x42"}, {"占地面积", "x43"}, {"图书", "x44"},
          {"数字资源量", "x46"}, {"电子图书", "x47"}, {"计算机", "x48"}, {"教学用计算机", "x49"},
          {"语音实验室座位数", "x50"}, {"多媒体教室座位数", "x51"}, {"上网课程数", "x52"},
          {"固定资产总值", "x53"}, {"教学仪器设备资产值", "x54"}, {"学校产权建筑面积", "x56"}}},
        {"flag2yj", "研究生与上年数据核查", "chkyjhis",
         {{"博士生", "x61"}, {"硕士生", "x62"}, {"研究生班学生", "x63"}, {"研究生指导教师", "x64"}}},
    };
    return specs;
}

// The value typed: up to five positions of digits or a sign; nothing, or a
// sign alone, is 0.
Decimal typed(const QString& text)
{
    std::string t = engine::trim(text.toStdString());
    if (!t.empty() && t.front() == '+')
        t.erase(0, 1);
    if (t.empty() || t == "-")
        return Decimal();
    return Decimal::parse(t);
}

class ThresholdWindow : public shell::Dialog {
public:
    explicit ThresholdWindow(const WindowSpec& spec) : Dialog(spec.name, spec.title), spec_(spec)
    {
        setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        body()->addWidget(new QLabel(QStringLiteral("请设定与上年数据核查下列指标增长率的警示值："), this));
        auto* grid = new QGridLayout;
        engine::Table flag2 = model::openTable("flag2");
        const int perColumn = spec.boxes.size() > 4 ? static_cast<int>((spec.boxes.size() + 1) / 2) : 4;
        const QRegularExpression allowed(QStringLiteral("[-+]?[0-9]{0,4}|[0-9]{0,5}"));
        for (std::size_t i = 0; i < spec.boxes.size(); ++i) {
            const Box& b = spec.boxes[i];
            const int row = static_cast<int>(i) % perColumn, col = static_cast<int>(i) / perColumn * 3;
            auto* box = new QLineEdit(this);
            box->setObjectName(QString::fromLatin1(b.field));
            box->setMaxLength(5);
            box->setValidator(new QRegularExpressionValidator(allowed, box));
            box->setMaximumWidth(80);
            box->setAlignment(Qt::AlignRight);
            if (flag2.size() > 0)
                box->setText(qs(flag2.record(0).num(b.field).toString(0)));
            grid->addWidget(new QLabel(qs(b.caption), this), row, col, Qt::AlignRight);
            grid->addWidget(box, row, col + 1);
            grid->addWidget(new QLabel(QStringLiteral("%"), this), row, col + 2);
            connect(box, &QLineEdit::editingFinished, this,
                    [this, box] { shell::guard(spec_.name, [this, box] { store(box); }); });
            boxes_.push_back(box);
        }
        body()->addLayout(grid);
        body()->addWidget(new QLabel(QStringLiteral("输入0表示此项不查"), this));
        addButton("返回\\<R", [this] {
            leaveToMenu();
        })->setObjectName(QStringLiteral("back"));
        addButton("与上年数据核查\\<C", [this] { run(); })->setObjectName(QStringLiteral("run"));
    }

private:
    // Writes a box into its field of the first record of flag2.
    void store(QLineEdit* box)
    {
        engine::Table t = model::openTable("flag2", engine::OpenMode::Exclusive);
        if (t.size() == 0)
            t.appendBlank();
        t.record(0).setNum(box->objectName().toStdString(), typed(box->text()));
        t.save();
    }

    void run()
    {
        for (QLineEdit* b : boxes_)
            store(b);
        const std::string program = spec_.program;
        leave();
        if (ui::ask(model::lastYearQuestion(), ui::Buttons::YesNo, ui::Answer::No) !=
            ui::Answer::Yes) {
            shell::unlockMenu();
            return;
        }
        model::globals().setLock(true);
        ui::wait("正在进行与上年数据核查，请稍候。。。", ui::WaitEnd::NoWait);
        struct ClearWait {
            ~ClearWait() { ui::clearWait(); }
        };
        {
            ClearWait clearing;
            runThresholdReport(thresholdReport(program));
        }
        // A report that ended on a stop line marks the comparison as run too.
        markComparisonRun();
        shell::openWindow("xxerr4");
    }

    const WindowSpec& spec_;
    std::vector<QLineEdit*> boxes_;
};

}  // namespace

void registerThresholdWindows()
{
    for (const WindowSpec& s : windowSpecs())
        windows::add(s.name, [&s](const progs::Args&) -> QWidget* { return new ThresholdWindow(s); });
}

}  // namespace qv::lastyear
