// The pick-list builder combtemp and the current-school pickers dmcheckx,
// dmprdax and delxxdm.
#include "engine/paths.h"
#include "engine/text.h"
#include "model/globals.h"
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

void buildPickList(const fs::path& codeTable)
{
    const std::string level = controlText("flag1", "level1");
    if (level != "1" && level != "2" && level != "3")
        return;
    const std::string dist = controlText("flag1", "dist1");
    engine::Table from = engine::Table::open(codeTable);
    const int xxdm = from.field("xxdm");
    const int provcode = from.field("provcode");
    std::vector<std::pair<std::string, std::size_t>> rows;
    for (std::size_t i = 0; i < from.size(); ++i) {
        engine::Record r = from.record(i);
        if (level != "1" && !engine::eqExact(r.trimmed(provcode), dist))
            continue;
        rows.emplace_back(r.text(xxdm), i);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Filled in temp and copied over the pick list in one atomic write.
    const fs::path scratch = engine::tempDir() / "combtemp";
    {
        engine::Table to = model::createTable(model::layout("combtemp"), scratch);
        for (const auto& [key, i] : rows)
            to.appendBlank().assignByName(from.record(i));
        to.save();
        engine::copyTo(to, engine::localDir() / "combtemp");
    }
    std::error_code ec;
    fs::remove(engine::Table::find(engine::tempDir(), "combtemp").value_or(scratch), ec);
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
            leave();
            model::globals().setLock(false);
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
    void enter()
    {
        if (!engine::Table::exists(engine::localDir() / "combtemp") ||
            engine::Table::open(engine::localDir() / "combtemp").count() == 0) {
            combo_->clearRows();
            combo_->setCode("");
            return;
        }
        combo_->setCode(controlText("xxflag1", "combxxdm"));
        combo_->reload();
        combo_->showPopup();
    }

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
        std::string code = engine::trim(combo_->code());
        const auto& rows = combo_->rows();
        if (std::none_of(rows.begin(), rows.end(), [&](const auto& r) { return r.first == code; }))
            code.clear();
        setControl("xxflag2", {{"xxdm", code}});
        bool found = false;
        if (!code.empty()) {
            engine::Table t = engine::Table::open(engine::resolve(controlText("xxflag1", "deltab")));
            const int f = t.field("xxdm");
            for (std::size_t i = 0; i < t.size() && !found; ++i) {
                engine::Record r = t.record(i);
                found = engine::eqExact(r.trimmed(f), code);
            }
        }
        if (!found) {
            ui::inform(kind_.missing);
            return;
        }
        leave();
        model::globals().setLock(false);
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
