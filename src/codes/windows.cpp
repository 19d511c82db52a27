// The school-header replacement repxzdma / repxzdmb and the code viewer cdxx.
#include "codes/codetables.h"
#include "codes/editor.h"
#include "codes/module.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/globals.h"
#include "model/layout.h"
#include "model/messages.h"
#include "report/report.h"
#include "shell/control.h"
#include "shell/dialogs.h"
#include "shell/frame.h"
#include "shell/widgets.h"
#include "shell/windows.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <system_error>

namespace qv::codes {

namespace {

// The hand-over fields of the header, in the order of the step-2 boxes.
constexpr std::array<const char*, 10> kHeaderFields = {"xxdm", "xxmc", "xxqhm", "provcode", "provname",
                                                       "bxlx", "xzlb", "xxjbz", "xxjbzname", "xz"};

class HeaderPick : public shell::Dialog {
public:
    explicit HeaderPick(const std::string& codeTable) : shell::Dialog("repxzdma", "基表学校名称性质置换")
    {
        shell::setControl("xxflag1", {{"deltab", codeTable}});
        auto* form = new QFormLayout;
        body()->addLayout(form);
        combo_ = new shell::CodeCombo(this);
        combo_->setObjectName(QStringLiteral("combo"));
        combo_->setSource(engine::localDir() / "combtemp", "xxdm", "xxmc");
        combo_->setCode(shell::controlText("xxflag2", "xxdm"));
        form->addRow(QStringLiteral("请选择学校代码"), combo_);
        QPushButton* go = addButton("继续\\<C", [this] { proceed(); });
        go->setObjectName(QStringLiteral("continue"));
        QPushButton* out = addButton("退出\\<X", [this] {
            leaveToMenu();
        });
        out->setObjectName(QStringLiteral("exit"));
        out->setToolTip(QStringLiteral("不保存退出本表，访问键ALT+X"));
        connect(combo_, &shell::CodeCombo::entered, this, [this] { shell::guard("repxzdma", [this] { entered(); }); });
    }

    void entered() { shell::enterPickList(combo_, "combxxdm"); }

    void proceed()
    {
        const std::string code = engine::trim(combo_->code());
        shell::setControl("xxflag2", {{"xxdm", code}});
        std::optional<Header> h;
        if (!code.empty()) {
            engine::Table t = engine::Table::open(engine::resolve(shell::controlText("xxflag1", "deltab")));
            if (const std::optional<std::size_t> i = firstRow(t, "xxdm", code))
                h = headerOf(t.record(*i));
        }
        if (!h)
            return ui::inform("您所设定的学校代码不存在，请在代码编辑中输入！");
        leave();
        {
            engine::Table t = model::openTable("xxflag1");
            engine::Record r = t.record(0);
            // All ten values, xz included, so that step 2 shows this school's.
            for (std::size_t i = 0; i < kHeaderFields.size(); ++i)
                r.setText(kHeaderFields[i], (*h)[i]);
            r.setText("combxxdm", code);
            t.save();
        }
        setCurrentSchool(code);
        windows::open("repxzdmb");
    }

    shell::CodeCombo* combo_;
};

class HeaderReplace : public shell::Dialog {
public:
    HeaderReplace() : shell::Dialog("repxzdmb", "基表学校名称性质置换")
    {
        body()->addWidget(new QLabel(QStringLiteral("数据中的学校名称性质将依据代码表中的下列值置换。"), this));
        body()->addWidget(new QLabel(QStringLiteral("若想修改下列学校名称性质，请在代码编辑中修改。"), this));
        auto* form = new QFormLayout;
        body()->addLayout(form);
        static constexpr std::array<const char*, 10> labels = {
            "学校代码", "学校名称", "学校地址代码", "学校行政辖区代码", "学校行政辖区名称",
            "办学类型", "学校性质类别", "学校举办者", "学校举办者名称", "XZ"};
        const std::array<std::string, 10> values = loadSchoolVariables();
        for (std::size_t i = 0; i < labels.size(); ++i) {
            auto* box = new QLineEdit(qs(values[i]), this);
            box->setReadOnly(true);
            box->setObjectName(QString::fromLatin1(kHeaderFields[i]));
            form->addRow(QString::fromUtf8(labels[i]), box);
            boxes_[i] = box;
        }
        QPushButton* go = addButton("置换\\<R", [this] { replace(); });
        go->setObjectName(QStringLiteral("replace"));
        QPushButton* back = addButton("返回\\<X", [this] {
            leaveToMenu();
        });
        back->setObjectName(QStringLiteral("back"));
        back->setToolTip(QStringLiteral("不保存退出本表，访问键ALT+X"));
    }

    void replace()
    {
        Header h;
        for (std::size_t i = 0; i < h.size(); ++i)
            h[i] = boxes_[i]->text().toStdString();
        h[0] = engine::trim(h[0]);
        leave();
        pushHeader(h);
        shell::unlockMenu();
    }

    std::array<QLineEdit*, 10> boxes_{};
};

class Viewer : public shell::Dialog {
public:
    Viewer() : shell::Dialog("cdxx", "请选择查看内容")
    {
        auto* form = new QFormLayout;
        body()->addLayout(form);
        prov_ = new QComboBox(this);
        prov_->setObjectName(QStringLiteral("prov"));
        engine::Table p = model::openTable("prov");
        for (std::size_t i = 0; i < p.size(); ++i)
            prov_->addItem(qs(p.record(i).trimmed("bhm")), qs(p.record(i).trimmed("uprov")));
        // bhm keeps its inner blanks ("全  部"); the last choice is kept in recj.
        const int at = prov_->findText(qs(engine::trim(model::globals().recj)));
        prov_->setCurrentIndex(at >= 0 ? at : 0);
        connect(prov_, &QComboBox::currentTextChanged, this,
                [](const QString& t) { model::globals().recj = t.toStdString(); });
        form->addRow(QStringLiteral("请选择要查看的省市:"), prov_);
        options_ = new shell::OptionGroup(Qt::Vertical, this);
        options_->setObjectName(QStringLiteral("options"));
        for (const ViewerOption& o : viewerOptions())
            options_->addOption(o.caption);
        options_->setSelected(0);
        body()->addWidget(options_);
        QPushButton* ok = addButton(shell::caption("确定", 'Y'), [this] { confirm(); });
        ok->setObjectName(QStringLiteral("ok"));
        QPushButton* back = addButton(shell::caption("返回", 'R'), [this] {
            leaveToMenu();
            std::error_code ec;
            fs::remove(engine::tempDir() / "t1.dbf", ec);
        });
        back->setObjectName(QStringLiteral("back"));
    }

    void confirm()
    {
        const std::string prov = prov_->currentData().toString().toStdString();
        const std::size_t option = static_cast<std::size_t>(std::max(0, options_->selected()));
        leave();
        const fs::path copy = viewerCopy(option, prov.empty() ? "00" : prov);
        const ViewerOption& o = viewerOptions()[option];
        std::vector<std::string> fields;
        std::vector<std::string> headings;
        for (const ViewerColumn& c : o.columns) {
            fields.push_back(c.field);
            headings.push_back(c.header);
        }
        const shell::BrowseResult res = shell::browseTable(copy, "按 Ctrl Q 键打印", {}, fields, headings);
        std::string ref = prov;
        if (option <= 1) {
            engine::Table t = engine::Table::open(copy);
            const std::string field = option == 0 ? "xxdm" : "code1";
            ref = res.record && *res.record < t.size() ? t.record(*res.record).trimmed(field) : std::string();
            shell::setControl("xxflag2", {{option == 0 ? "xxdmcd" : "distcd", ref}});
        }
        if (res.end == shell::BrowseEnd::CtrlQ && ref > "00")
            {
            report::Output out;
            out.destination = report::Destination::Printer;
            report::printTable(copy, out);
        }
        shell::unlockMenu();
    }

    QComboBox* prov_;
    shell::OptionGroup* options_;
};

}  // namespace

void registerWindows()
{
    registerEditors();
    windows::add("repxzdma", [](const progs::Args& args) -> QWidget* {
        return new HeaderPick(progs::textArg(args, 0, "\\Quenvar\\data\\gjj11"));
    });
    windows::add("repxzdmb", [](const progs::Args&) -> QWidget* { return new HeaderReplace; });
    windows::add("cdxx", [](const progs::Args&) -> QWidget* { return new Viewer; });
}

}  // namespace qv::codes
