// The pick-list builder combtemp and the current-school pickers dmcheckx,
// dmprdax and delxxdm.
#include "engine/paths.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/messages.h"
#include "shell/control.h"
#include "shell/dialogs.h"
#include "shell/frame.h"
#include "shell/widgets.h"
#include "shell/windows.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace qv::shell {

namespace fs = std::filesystem;

void writePickList(engine::Table& from, std::string_view layoutName, int code,
                   const std::function<bool(const engine::Record&)>& keep,
                   const std::function<void(engine::Record& to, const engine::Record& row)>& fill)
{
    std::vector<std::pair<std::string, std::size_t>> rows;
    for (std::size_t i = 0; i < from.size(); ++i)
        if (!keep || keep(from.record(i)))
            rows.emplace_back(from.record(i).text(code), i);
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Filled in temp and copied over the pick list in one atomic write.
    const fs::path scratch = engine::tempDir() / "combtemp";
    {
        engine::Table to = model::createTable(model::layout(layoutName), scratch);
        for (const auto& [key, i] : rows) {
            engine::Record r = to.appendBlank();
            fill(r, from.record(i));
        }
        to.save();
        engine::copyTo(to, engine::localDir() / "combtemp");
    }
    std::error_code ec;
    fs::remove(engine::Table::find(engine::tempDir(), "combtemp").value_or(scratch), ec);
}

bool enterPickList(CodeCombo* combo, std::string_view presetField, QWidget* exitButton)
{
    const fs::path pick = engine::localDir() / "combtemp";
    if (!engine::Table::exists(pick) || engine::Table::open(pick).count() == 0) {
        combo->clearRows();
        combo->setCode("");
        return false;
    }
    if (exitButton)
        exitButton->setEnabled(false);
    if (!presetField.empty())
        combo->setCode(controlText("xxflag1", presetField));
    combo->reload();  // the list then drops open
    return true;
}

void buildPickList(const fs::path& codeTable)
{
    const std::string level = controlText("flag1", "level1");
    if (level != "1" && level != "2" && level != "3")
        return;
    const std::string dist = controlText("flag1", "dist1");
    engine::Table from = engine::Table::open(codeTable);
    const int provcode = from.field("provcode");
    writePickList(
        from, "combtemp", from.field("xxdm"),
        [&](const engine::Record& r) { return level == "1" || engine::eqExact(r.trimmed(provcode), dist); },
        [](engine::Record& to, const engine::Record& row) { to.assignByName(row); });
}

namespace {

struct PickerKind {
    const char* name;
    const char* caption;
    const char* missing;
};

constexpr PickerKind kPickers[] = {
    {"dmcheckx", "单一学校数据校验", "您所设定的学校代码不存在，请在学校代码编辑中输入！"},
    {"dmprdax", "预览打印报表", "您所设定的学校代码不存在，请在代码编辑中输入！"},
    {"delxxdm", "删除一所学校", "您所设定的学校代码不存在，请在代码编辑中输入！"},
};

class Picker : public Dialog {
public:
    Picker(const PickerKind& kind, const std::string& codeTable) : Dialog(kind.name, kind.caption), kind_(kind)
    {
        setControl("xxflag1", {{"deltab", codeTable}});
        body()->addWidget(new QLabel(QStringLiteral("请选择学校代码"), this));
        combo_ = new CodeCombo(this);
        combo_->setObjectName(QStringLiteral("school"));
        combo_->setSource(engine::localDir() / "combtemp", "xxdm", "xxmc");
        combo_->setCode(controlText("xxflag2", "xxdm"));
        body()->addWidget(combo_);
        ok_ = addButton(caption("确定", 'Y'), [this] {
            leaveToMenu();
        });
        ok_->setObjectName(QStringLiteral("ok"));
        connect(combo_, &CodeCombo::entered, this, [this] { guard(kind_.name, [this] { enter(); }); });
        connect(combo_, &CodeCombo::left, this, [this] { guard(kind_.name, [this] { check(); }); });
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        Dialog::showEvent(e);
        ok_->setFocus();  // the combo is entered only by the user
    }

private:
    void enter() { enterPickList(combo_, "combxxdm"); }

    void check()
    {
        if (checking_ || !isVisible())
            return;
        checking_ = true;
        struct Reset {
            bool& b;
            ~Reset() { b = false; }
        } reset{checking_};
        // A drop-down list holds only codes of its rows: a preset that is not
        // in the pick list leaves it empty.
        const std::string code = combo_->listedCode();
        setControl("xxflag2", {{"xxdm", code}});
        bool found = false;
        if (!code.empty()) {
            engine::Table t = engine::Table::open(engine::resolve(controlText("xxflag1", "deltab")));
            found = engine::firstRow(t, "xxdm", code).has_value();
        }
        if (!found) {
            ui::inform(kind_.missing);
            return;
        }
        leaveToMenu();
        setControl("xxdm1", {{"chkxxdm", code}, {"delxxdm", code}, {"xxdm", code}});
        setControl("flag1", {{"xxdm", code}});
    }

    const PickerKind& kind_;
    CodeCombo* combo_;
    QPushButton* ok_;
    bool checking_ = false;
};

}  // namespace

void registerPickers()
{
    progs::add("combtemp", [](const progs::Args& args) {
        buildPickList(engine::resolve(progs::textArg(args, 0, "data/gjj11")));
    });
    for (const PickerKind& k : kPickers)
        windows::add(k.name, [&k](const progs::Args& args) -> QWidget* {
            return new Picker(k, progs::textArg(args, 0, "\\Quenvar\\data\\gjj11"));
        });
}

}  // namespace qv::shell
