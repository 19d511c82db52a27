// The clearing and deleting windows. Each but del1dm is its own
// confirmation: its labels ask the question, 确定 acts, 放弃 leaves.
#include "exchange/exchwin.h"
#include "exchange/manage.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/messages.h"
#include "shell/multiselect.h"
#include "shell/widgets.h"
#include "shell/windows.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace qv::exchange {

namespace {

constexpr const char* kBackUp = "此项操作将会永久破坏数据，请先备份。";
constexpr const char* kCareful = "慎用";

// What the window shows of the level and the school it acts on.
enum class Subject { None, School, Jurisdiction, OwnSchool };

struct ManageWindowSpec {
    const char* name;
    const char* caption;
    Subject subject;
    // The labels; "%s" stands for the school code or the jurisdiction.
    std::vector<const char*> lines;
    bool list;              // the multi-select list of the 32 tables
    const char* emptyList;  // the message when nothing is chosen
    std::function<void(const std::vector<std::string>& chosen)> act;
};

// Deletions that need a subject tell when there is none.
void deleting(Deletion what, Subject subject, const std::vector<std::string>& chosen = {})
{
    const Level l = readLevel();
    const std::string school = schoolToDelete();
    const bool none = (subject == Subject::School && school.empty()) ||
                      (subject == Subject::Jurisdiction && (l.dist.empty() || l.dist == "00")) ||
                      (subject == Subject::OwnSchool && l.school.empty());
    if (none) {
        ui::inform(subject == Subject::School         ? "没有选定要删除的学校代码，未删除任何数据。"
                   : subject == Subject::Jurisdiction ? "没有设定本省的省码（或为全国），未删除任何数据。"
                                                      : "没有设定本校的学校代码，未删除任何数据。");
        return;
    }
    deleteRows(what, school, chosen);
}

const std::vector<ManageWindowSpec>& manageWindows()
{
    static const std::vector<ManageWindowSpec> specs = {
        {"delalli", "", Subject::None, {"是否要", "清空基表中的全部数据？", "保留高基11学校代码表", kBackUp, kCareful},
         false, nullptr, [](const auto&) { emptyTables(clearedTables(Clearing::BaseTables)); }},
        {"delall", "数据清空", Subject::None, {"是否要清除", "基表、代码中的全部数据？", kBackUp, kCareful}, false,
         nullptr, [](const auto&) { emptyTables(clearedTables(Clearing::BaseAndCodes)); }},
        {"deltabn", "数据清空", Subject::None, {"请选中要清空数据的表：", kBackUp, kCareful}, true, "请选择要清空的表！",
         [](const auto& chosen) { emptyTables(chosenBaseTables(chosen)); }},
        {"delzallx", "数据清空", Subject::None, {"是否要清除", "综表、过录表、打印表中的全部数据?"}, false, nullptr,
         [](const auto&) { emptyTables(clearedTables(Clearing::Derived)); }},
        {"del1alld", "数据删除", Subject::School,
         {"是否要删除%s", "基表中的全部数据", "(保留高基11代码表)？", kBackUp, kCareful}, false, nullptr,
         [](const auto&) { deleting(Deletion::OneSchoolKeepCode, Subject::School); }},
        {"del1all", "数据删除", Subject::School,
         {"是否要删除%s", "基表中的全部数据", "(含高基11代码表)？", kBackUp, kCareful}, false, nullptr,
         [](const auto&) { deleting(Deletion::OneSchool, Subject::School); }},
        {"del1tabn", "数据删除", Subject::School, {"请选择要删除学校%s的哪一张表?", kBackUp, kCareful}, true,
         "请选择要删除的表！",
         [](const auto& chosen) { deleting(Deletion::ChosenTables, Subject::School, chosen); }},
        {"delbswda", "数据删除", Subject::Jurisdiction,
         {"是否要删除高基11代码表及所有基表中", "%s 以外的代码和数据？", kBackUp, kCareful}, false, nullptr,
         [](const auto&) { deleting(Deletion::OtherProvinces, Subject::Jurisdiction); }},
        {"delbswcd", "数据删除", Subject::Jurisdiction,
         {"是否要删除高基11代码表中", "%s 以外的代码？", kBackUp, kCareful}, false, nullptr,
         [](const auto&) { deleting(Deletion::OtherProvinceCodes, Subject::Jurisdiction); }},
        {"delbxwcd", "数据删除", Subject::OwnSchool, {"是否要删除高基11、高基91中", "%s 以外的代码？", kBackUp, kCareful},
         false, nullptr, [](const auto&) { deleting(Deletion::OtherSchools, Subject::OwnSchool); }},
        {"del1kall", "数据删除", Subject::None,
         {"是否要删除", "基表中所有代码为空的记录(含11表)？", "做此项操作之前，请先备份。"}, false, nullptr,
         [](const auto&) { deleteRows(Deletion::BlankCodes); }},
    };
    return specs;
}

std::string subjectText(Subject s)
{
    const Level l = readLevel();
    switch (s) {
    case Subject::School: return schoolToDelete();
    case Subject::Jurisdiction: return l.dist + l.distName;
    case Subject::OwnSchool: return l.school;
    case Subject::None: break;
    }
    return {};
}

class ManageWindow : public shell::Dialog {
public:
    explicit ManageWindow(const ManageWindowSpec& spec) : shell::Dialog(spec.name, spec.caption), spec_(spec)
    {
        const std::string subject = subjectText(spec.subject);
        int n = 0;
        for (const char* line : spec.lines) {
            std::string text = line;
            if (const std::size_t at = text.find("%s"); at != std::string::npos)
                text.replace(at, 2, subject);
            const std::string name = "line" + std::to_string(++n);
            addLine(this, text, name.c_str());
            if (n == 1 && spec.list) {
                list_ = new shell::MultiSelectList(this);
                list_->setItems(choiceTables());
                body()->addWidget(list_);
            }
        }
        addButton("确定\\<Y", [this] { confirm(); })->setObjectName(QStringLiteral("ok"));
        addButton("放弃\\<X", [this] {
            leaveToMenu();
        })->setObjectName(QStringLiteral("cancel"));
    }

private:
    void confirm()
    {
        std::vector<std::string> chosen;
        if (list_) {
            chosen = list_->picks();
            if (chosen.empty()) {
                ui::warn(spec_.emptyList);
                return;
            }
        }
        struct Leave {
            ManageWindow* w;
            ~Leave()
            {
                w->leaveToMenu();
            }
        } leaving{this};
        if (!list_)
            hide();
        spec_.act(chosen);
        if (list_)
            list_->clearChoice();
    }

    const ManageWindowSpec& spec_;
    shell::MultiSelectList* list_ = nullptr;
};

// del1dm: one typed code deleted from gjj11.
class CodeDeletion : public shell::Dialog {
public:
    CodeDeletion() : shell::Dialog("del1dm", "删除一所学校的代码")
    {
        addLine(this, "本操作将删除数据库11表中一所学校的代码");
        auto* form = new QFormLayout;
        body()->addLayout(form);
        code_ = new shell::MaskedEdit("99999", this);
        code_->setObjectName(QStringLiteral("code"));
        form->addRow(QStringLiteral("请输入要删除的5位学校代码"), code_);
        name_ = new QLineEdit(this);
        name_->setObjectName(QStringLiteral("name"));
        name_->setReadOnly(true);
        name_->setFocusPolicy(Qt::NoFocus);
        form->addRow(QStringLiteral("学校名称"), name_);
        addButton("删除\\<R", [this] { remove(); })->setObjectName(QStringLiteral("delete"));
        addButton("返回\\<X", [this] {
            leaveToMenu();
        })->setObjectName(QStringLiteral("back"));
        connect(code_, &shell::MaskedEdit::left, this, [this] { shell::guard("del1dm", [this] { lookUp(); }); });
    }

private:
    void lookUp()
    {
        const std::string code = engine::trim(code_->value());
        std::string name;
        bool found = false;
        if (!code.empty()) {
            engine::Table t = model::openTable("gjj11");
            const int xxdm = t.field("xxdm");
            for (std::size_t i = 0; i < t.size() && !found; ++i)
                if (!t.record(i).deleted() && engine::eqExact(t.record(i).text(xxdm), code)) {
                    found = true;
                    name = t.record(i).trimmed("xxmc");
                }
        }
        if (!found) {
            ui::inform("您输入的原5位学校代码不存在，请重新输入！");
            code_->setFocus();
            return;
        }
        name_->setText(qs(name));
    }

    void remove()
    {
        const std::string code = engine::trim(code_->value());
        if (engine::gbkWidth(code) < 5) {
            ui::inform("学校代码位数不够，请输入！");
            code_->setFocus();
            return;
        }
        deleteRows(Deletion::OneCode, code);
        leaveToMenu();
    }

    shell::MaskedEdit* code_;
    QLineEdit* name_;
};

}  // namespace

void registerManageWindows()
{
    for (const ManageWindowSpec& s : manageWindows())
        windows::add(s.name, [&s](const progs::Args&) -> QWidget* { return new ManageWindow(s); });
    windows::add("del1dm", [](const progs::Args&) -> QWidget* { return new CodeDeletion; });
}

}  // namespace qv::exchange
