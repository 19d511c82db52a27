// The replacement windows: repx5 over our own data (and repx5o, its older
// form with a typed code), and one window for the replacers of a received
// folder and of a code table alone, driven by their particulars.
#include "codes/codetables.h"
#include "codes/editor.h"
#include "codes/module.h"
#include "codes/replacers.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/messages.h"
#include "shell/control.h"
#include "shell/dialogs.h"
#include "shell/frame.h"
#include "shell/widgets.h"
#include "shell/windows.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::codes {

namespace {

using engine::trim;

// ---- repx5 ----

// The code replaced in gjj11 and every base table, a missing table told by a
// notice; the menu is free again after it.
void replaceEverywhere(const std::string& from, const std::string& to)
{
    replaceSchoolCode(from, to, [](const fs::path& file) {
        ui::wait(missingFileNotice(file, engine::dataDir()), ui::WaitEnd::KeyOrClick);
    });
    shell::unlockMenu();
}

class CodeReplace : public shell::Dialog {
public:
    explicit CodeReplace(const std::string& codeTable) : shell::Dialog("repx5", "置换数据库中5位学校代码")
    {
        shell::setControl("xxflag1", {{"deltab", codeTable}});
        auto* form = new QFormLayout;
        body()->addLayout(form);
        old_ = new shell::CodeCombo(this);
        old_->setObjectName(QStringLiteral("old"));
        old_->setSource(engine::localDir() / "combtemp", "xxdm", "xxmc");
        old_->setSortByCode(true);
        old_->setCode(shell::controlText("xxflag2", "xxdm"));
        form->addRow(QStringLiteral("请选择原5位学校代码"), old_);
        new_ = new shell::MaskedEdit("99999", this);
        new_->setObjectName(QStringLiteral("new"));
        form->addRow(QStringLiteral("置换为"), new_);
        body()->addWidget(new QLabel(QStringLiteral("此项操作将修改数据库中11表和全部基表数据中的5位学校代码"), this));
        addButton("置换\\<R", [this] { replace(); })->setObjectName(QStringLiteral("replace"));
        addButton("返回\\<X", [this] {
            leaveToMenu();
        })->setObjectName(QStringLiteral("back"));
        connect(old_, &shell::CodeCombo::entered, this,
                [this] { shell::guard("repx5", [this] { shell::enterPickList(old_, "combxxdm"); }); });
        connect(old_, &shell::CodeCombo::picked, this,
                [](const QString& c) { shell::setControl("xxflag2", {{"xxdm", str(c)}}); });
    }

    shell::CodeCombo* oldList() const { return old_; }
    shell::MaskedEdit* newBox() const { return new_; }

    void replace()
    {
        const std::string from = trim(old_->code());
        const std::string to = trim(new_->value());
        if (const std::string m = codeRefusal(from, to); !m.empty()) {
            ui::inform(m);
            if (!from.empty())
                new_->setFocus();
            return;
        }
        leave();
        replaceEverywhere(from, to);
    }

private:
    shell::CodeCombo* old_;
    shell::MaskedEdit* new_;
};

// repx5o: the old code is typed instead of picked; the same replacement.
class TypedCodeReplace : public shell::Dialog {
public:
    TypedCodeReplace() : shell::Dialog("repx5o", "置换数据库中5位学校代码")
    {
        auto* form = new QFormLayout;
        body()->addLayout(form);
        old_ = new shell::MaskedEdit("99999", this);
        old_->setObjectName(QStringLiteral("old"));
        form->addRow(QStringLiteral("原5位学校代码"), old_);
        name_ = new QLineEdit(this);
        name_->setObjectName(QStringLiteral("name"));
        name_->setReadOnly(true);
        form->addRow(QStringLiteral("学校名称置换为"), name_);
        new_ = new shell::MaskedEdit("99999", this);
        new_->setObjectName(QStringLiteral("new"));
        form->addRow(QStringLiteral("置换为"), new_);
        body()->addWidget(new QLabel(QStringLiteral("此项操作将修改数据库中11表和全部基表数据中的5位学校代码"), this));
        addButton("置换\\<R", [this] { replace(); })->setObjectName(QStringLiteral("replace"));
        addButton("返回\\<X", [this] { leaveToMenu(); })->setObjectName(QStringLiteral("back"));
        connect(old_, &shell::MaskedEdit::left, this, [this] { shell::guard("repx5o", [this] { lookUp(); }); });
    }

private:
    // The school of the typed code: its name shown, or the refusal.
    bool lookUp()
    {
        engine::Table gjj11 = model::openTable("gjj11");
        const std::optional<std::size_t> i = firstRow(gjj11, "xxdm", trim(old_->value()));
        if (!i) {
            ui::inform("您输入的原5位学校代码不存在，请重新输入！");
            old_->setFocus();
            return false;
        }
        name_->setText(qs(gjj11.record(*i).trimmed("xxmc")));
        return true;
    }

    void replace()
    {
        const std::string from = trim(old_->value());
        const std::string to = trim(new_->value());
        if (engine::gbkWidth(from) < 5 || engine::gbkWidth(to) < 5) {
            ui::inform("学校代码位数不够，请输入！");
            old_->setFocus();
            return;
        }
        if (!lookUp())
            return;
        if (const std::string m = codeRefusal(from, to); !m.empty()) {
            ui::inform(m);
            new_->setFocus();
            return;
        }
        leave();
        replaceEverywhere(from, to);
    }

    shell::MaskedEdit* old_;
    QLineEdit* name_;
    shell::MaskedEdit* new_;
};

// ---- the replacers of a folder ----

struct ReplacerSpec {
    std::string name, caption, note;
    ReplacedValue value;
    bool receive;  // a received folder, its base tables walked; else a code table alone
};

const std::vector<ReplacerSpec>& replacerSpecs()
{
    static const std::vector<ReplacerSpec> specs = {
        {"repx5js", "置换待接收目录数据中5位学校代码", "本操作将修改待接收目录中11表和全部基表数据中的5位学校代码",
         ReplacedValue::Code, true},
        {"repxmjs", "置换待接收目录数据中的学校名称", "本操作将修改待接收目录中11表和全部基表数据中的学校名称",
         ReplacedValue::Name, true},
        {"repbljs", "置换待接收目录数据中的学校办学类型", "本操作将修改待接收目录中11表和全部基表数据中的学校办学类型",
         ReplacedValue::Type, true},
        {"repjbzjs", "置换待接收目录数据中的学校举办者", "本操作将修改待接收目录中11表和全部基表数据中的学校举办者",
         ReplacedValue::Sponsor, true},
        {"repxm11", "置换学校代码表中的学校名称", "本操作将修改学校代码表gjj11表中的学校名称", ReplacedValue::Name,
         false},
        {"repbl11", "置换学校代码表中的学校办学类型", "本操作将修改学校代码表gjj11表中的学校办学类型",
         ReplacedValue::Type, false},
        {"repjbz11", "置换学校代码表中的学校举办者", "本操作将修改学校代码表gjj11表中的学校举办者",
         ReplacedValue::Sponsor, false},
    };
    return specs;
}

// What each replaced value shows and says.
struct ValueParts {
    const char* schoolLabel;
    const char* oldLabel;   // the present value's box; nullptr: none
    const char* oldField;
    const char* newLabel;
    const char* newMask;    // nullptr: free text
    const char* listLabel;  // the list look-up's box; nullptr: no list
    const char* listEmpty;
    const char* listMissing;
};

const ValueParts& partsOf(ReplacedValue v)
{
    static const ValueParts code = {"原5位学校代码", nullptr, nullptr, "置换为", "99999", nullptr, nullptr, nullptr};
    static const ValueParts name = {"学校代码", nullptr, nullptr, "将学校名称置换为", nullptr, nullptr, nullptr, nullptr};
    static const ValueParts type = {"学校代码", "原学校办学类型", "bxlx", "将办学类型置换为", nullptr,
                                    "学校办学类型名称", "请输入置换后的办学类型！", "您输入的办学类型不存在，请重新输入！"};
    static const ValueParts sponsor = {"学校代码", "原学校举办者", "xxjbz", "将学校举办者置换为", nullptr,
                                       "学校举办者名称", "请输入置换后的学校举办者！",
                                       "您输入的学校举办者代码在学校举办者代码表中不存在，请重新输入！"};
    switch (v) {
    case ReplacedValue::Code: return code;
    case ReplacedValue::Name: return name;
    case ReplacedValue::Type: return type;
    case ReplacedValue::Sponsor: break;
    }
    return sponsor;
}

class Replacer : public shell::Dialog {
public:
    explicit Replacer(const ReplacerSpec& spec)
        : shell::Dialog(spec.name, spec.caption), spec_(spec), parts_(partsOf(spec.value))
    {
        if (spec.receive)
            folder_.emplace(this, "选择待接收目录：", engine::receiveDir(),
                            shell::FolderRefusals{"请按《浏览》按钮，选择待接收数据存放路径！",
                                                  "目录不存在,请重新选择待接收数据存放路径！"});
        else
            folder_.emplace(this, "选择代码表目录：", engine::dataDir(),
                            shell::FolderRefusals{"请按《浏览》按钮，选择代码表存放路径！",
                                                  "目录不存在,请重新选择代码表存放路径！"});
        body()->addLayout(folder_->row());

        auto* form = new QFormLayout;
        body()->addLayout(form);
        school_ = new shell::MaskedEdit("99999", this);
        school_->setObjectName(QStringLiteral("school"));
        form->addRow(qs(parts_.schoolLabel), school_);
        name_ = readOnlyBox("oldname");
        form->addRow(QStringLiteral("原学校名称"), name_);
        if (parts_.oldLabel) {
            old_ = readOnlyBox("oldvalue");
            form->addRow(qs(parts_.oldLabel), old_);
        }
        new_ = parts_.newMask ? new shell::MaskedEdit(parts_.newMask, this) : new shell::MaskedEdit("", this);
        new_->setObjectName(QStringLiteral("new"));
        form->addRow(qs(parts_.newLabel), new_);
        if (parts_.listLabel) {
            text_ = readOnlyBox("text");
            form->addRow(qs(parts_.listLabel), text_);
        }
        body()->addWidget(new QLabel(qs(spec.note), this));
        addButton("置换\\<R", [this] { replace(); })->setObjectName(QStringLiteral("replace"));
        addButton("返回\\<X", [this] {
            leaveToMenu();
        })->setObjectName(QStringLiteral("back"));
        connect(school_, &shell::MaskedEdit::left, this, [this] { shell::guard(spec_.name, [this] { lookUpSchool(); }); });
        if (parts_.listLabel)
            connect(new_, &shell::MaskedEdit::left, this, [this] { shell::guard(spec_.name, [this] { lookUpList(); }); });
    }

    QLineEdit* folderBox() const { return folder_->box(); }
    shell::MaskedEdit* schoolBox() const { return school_; }
    shell::MaskedEdit* newBox() const { return new_; }
    QLineEdit* nameBox() const { return name_; }
    QLineEdit* oldBox() const { return old_; }
    QLineEdit* textBox() const { return text_; }

    // Leaving the school-code box.
    void lookUpSchool()
    {
        std::optional<fs::path> folder = folder_->checked();
        if (!folder)
            return;
        std::optional<engine::Table> gjj11 = openCodeTable(*folder);
        if (!gjj11) {
            folder_->browseButton()->setFocus();
            return;
        }
        const std::optional<std::size_t> i = firstRow(*gjj11, "xxdm", trim(school_->value()));
        if (!i) {
            ui::inform("您输入的原5位学校代码不存在，请重新输入！");
            school_->setFocus();
            return;
        }
        engine::Record r = gjj11->record(*i);
        name_->setText(qs(r.trimmed("xxmc")));
        if (old_)
            old_->setText(qs(r.trimmed(parts_.oldField)));
    }

    // Leaving the new-value box (type and sponsor): the list's text, or
    // nullopt when refused.
    std::optional<std::string> lookUpList()
    {
        const std::string value = trim(new_->value());
        if (value.empty()) {
            ui::warn(parts_.listEmpty);
            return std::nullopt;
        }
        std::optional<std::string> text = listText(spec_.value, value);
        if (!text) {
            ui::inform(parts_.listMissing);
            new_->setFocus();
            return std::nullopt;
        }
        text_->setText(qs(*text));
        return text;
    }

    void replace()
    {
        std::optional<fs::path> folder = folder_->checked();
        if (!folder)
            return;
        const std::string code = trim(school_->value());
        const std::string value = trim(new_->value());
        if (engine::gbkWidth(code) < 5 || (spec_.value == ReplacedValue::Code && engine::gbkWidth(value) < 5))
            return ui::inform("学校代码位数不够，请输入！");
        if (const std::string m = lengthRefusal(spec_.value, value); !m.empty())
            return ui::inform(m);
        // The list is asked again: the box may have changed since it was left.
        std::string text;
        if (parts_.listLabel) {
            std::optional<std::string> t = lookUpList();
            if (!t)
                return;
            text = *t;
        }
        {
            std::optional<engine::Table> gjj11 = openCodeTable(*folder);
            if (!gjj11)
                return;
            const NewValueTest t = testNewValue(spec_.value, *gjj11, code, value);
            if (t.refused()) {
                if (!t.message.empty())
                    ui::inform(t.message);
                new_->setFocus();
                return;
            }
        }
        leave();
        WalkNotices notices;
        const fs::path at = *folder;
        notices.missing = [at](const fs::path& file) {
            ui::wait(missingFileNotice(file, at), ui::WaitEnd::KeyOrClick);
        };
        notices.damaged = [](const std::string& message) { ui::warn(message); };
        rewriteFolder(at, rewriteOf(spec_.value, code, value, text), spec_.receive, notices);
        shell::unlockMenu();
    }

private:
    QLineEdit* readOnlyBox(const char* name)
    {
        auto* b = new QLineEdit(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setReadOnly(true);
        return b;
    }

    // The folder's gjj11, or nullopt after the missing-file notice or the
    // message of a damaged file.
    std::optional<engine::Table> openCodeTable(const fs::path& folder)
    {
        const fs::path file = tableFile(folder, "gjj11");
        if (!engine::Table::exists(file)) {
            ui::wait(missingFileNotice(file, folder), ui::WaitEnd::KeyOrClick);
            return std::nullopt;
        }
        try {
            engine::Table t = engine::Table::open(file);
            // The fields the look-ups and tests read, named in the message when missing.
            for (const char* f : {"xxdm", "xxmc", parts_.oldField ? parts_.oldField : "xxmc"})
                t.field(f);
            return t;
        } catch (const engine::TableError& e) {
            ui::warn(e.what());
            return std::nullopt;
        }
    }

    const ReplacerSpec& spec_;
    const ValueParts& parts_;
    std::optional<shell::FolderChooser> folder_;
    shell::MaskedEdit* school_ = nullptr;
    shell::MaskedEdit* new_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* old_ = nullptr;
    QLineEdit* text_ = nullptr;
};

}  // namespace

void registerReplacers()
{
    windows::add("repx5", [](const progs::Args& args) -> QWidget* {
        return new CodeReplace(progs::textArg(args, 0, "\\Quenvar\\data\\gjj11"));
    });
    windows::add("repx5o", [](const progs::Args&) -> QWidget* { return new TypedCodeReplace; });
    for (const ReplacerSpec& s : replacerSpecs())
        windows::add(s.name, [&s](const progs::Args&) -> QWidget* { return new Replacer(s); });
}

}  // namespace qv::codes
