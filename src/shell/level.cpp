// The level-and-jurisdiction window provsele.
#include "engine/paths.h"
#include "engine/text.h"
#include "model/globals.h"
#include "model/layout.h"
#include "model/messages.h"
#include "shell/control.h"
#include "shell/frame.h"
#include "shell/mainwindow.h"
#include "shell/qtext.h"
#include "shell/widgets.h"
#include "shell/windows.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>

namespace qv::shell {

namespace {

class LevelWindow : public Dialog {
public:
    LevelWindow() : Dialog("provsele")
    {
        body()->addWidget(new QLabel(QStringLiteral("请选择使用单位级别:"), this));
        levels_ = new OptionGroup(Qt::Horizontal, this);
        levels_->setObjectName(QStringLiteral("level"));
        levels_->addOption("国家级使用A");
        levels_->addOption("省级使用B");
        levels_->addOption("学校级使用C");
        body()->addWidget(levels_);

        body()->addWidget(new QLabel(QStringLiteral("学校（机构）行政辖区设定："), this));
        dist_ = new QComboBox(this);
        dist_->setObjectName(QStringLiteral("dist"));
        dist_->setEditable(false);
        showValueAsText(dist_);
        watchList(dist_, {{}, [this](ListLeaving) { guard("provsele", [this] { storeDist(); }); }});
        body()->addWidget(dist_);

        schoolLabel_ = new QLabel(QStringLiteral("学校（机构）代码设定："), this);
        body()->addWidget(schoolLabel_);
        school_ = new CodeCombo(this);
        school_->setObjectName(QStringLiteral("school"));
        school_->setSource(model::tablePath("gjj11"), "xxdm", "xxmc");
        school_->setSortByCode(true);
        body()->addWidget(school_);
        note_ = new QLabel(QStringLiteral("直接进入 保留上次设定值"), this);
        body()->addWidget(note_);

        confirm_ = addPictureButton("确定.gif", [this] { confirm(); });
        confirm_->setObjectName(QStringLiteral("confirm"));
        addPictureButton("返回.gif", [this] { giveBack(); })->setObjectName(QStringLiteral("return"));

        // The jurisdictions in the order of the shipped list.
        engine::Table list = model::openTable("provsele");
        for (std::size_t i = 0; i < list.size(); ++i) {
            engine::Record r = list.record(i);
            if (r.deleted())
                continue;
            lines_.emplace_back(r.trimmed("provname"), r.trimmed("uprov"));
            dist_->addItem(qs(lines_.back().first));
        }

        const std::string level = controlText("flag1", "level1");
        levels_->setSelected(level == "1" ? 0 : level == "2" ? 1 : level == "3" ? 2 : -1);
        showSchool(level != "1" && level != "2");
        const std::string stored = controlText("xxflag2", "provname");
        int at = -1;
        for (std::size_t i = 0; i < lines_.size(); ++i)
            if (lines_[i].first == stored)
                at = static_cast<int>(i);
        dist_->setCurrentIndex(at);
        if (at < 0)
            dist_->setPlaceholderText(qs(stored));
        school_->setCode(controlText("xxflag2", "xxdm"));

        connect(levels_, &OptionGroup::chosen, this, [this](int i) {
            guard("provsele", [this, i] {
                showSchool(i == 2);
                setControl("flag1", {{"level1", std::string(1, static_cast<char>('1' + i))}});
            });
        });
        connect(school_, &CodeCombo::entered, this, [this] {
            guard("provsele", [this] { reloadSchools(uprov()); });
        });
        connect(school_, &CodeCombo::picked, this, [](const QString& code) {
            guard("provsele", [code] { setControl("flag1", {{"xxdm", code.toStdString()}}); });
        });
        connect(school_, &CodeCombo::left, this,
                [this] { guard("provsele", [this] { setControl("xxflag2", {{"xxdm", school_->code()}}); }); });
    }

    // The jurisdiction code of the line shown ("" when none).
    std::string uprov() const
    {
        const int i = dist_->currentIndex();
        return i >= 0 ? lines_[static_cast<std::size_t>(i)].second : std::string();
    }

    std::string distLine() const
    {
        const int i = dist_->currentIndex();
        return i >= 0 ? lines_[static_cast<std::size_t>(i)].first : engine::trim(dist_->placeholderText().toStdString());
    }

private:
    void showSchool(bool on)
    {
        schoolLabel_->setVisible(on);
        school_->setVisible(on);
        note_->setVisible(on);
    }

    void reloadSchools(const std::string& code)
    {
        if (code == "00")
            school_->setFilter({});
        else
            school_->setFilter([this, code](const std::string& xxdm, const std::string&) {
                return provinceOf_.count(xxdm) && provinceOf_.at(xxdm) == code;
            });
        // provcode is not one of the two columns: read it beside them.
        provinceOf_.clear();
        engine::Table t = model::openTable("gjj11");
        for (std::size_t i = 0; i < t.size(); ++i) {
            engine::Record r = t.record(i);
            provinceOf_[r.trimmed("xxdm")] = r.trimmed("provcode");
        }
        school_->reload();
    }

    void storeDist()
    {
        setControl("xxflag2", {{"provname", distLine()}});
    }

    void confirm()
    {
        const std::string value = engine::trim(distLine());
        if (value.empty()) {
            ui::inform("学校(机构)行政辖区为空，请选择！");
            return;
        }
        storeDist();
        const std::string dist = engine::gbkSubstr(value, 1, 2);
        const std::string name = engine::gbkSubstr(value, 3, 6);
        setControl("flag1", {{"dist1", dist}, {"distna1", name}});
        const std::string level = controlText("flag1", "level1");
        if (dist == "00" && level != "1") {
            ui::inform("学校(机构)行政辖区选择错误！请选择省市。");
            return;
        }
        if (level == "3") {
            const std::string code = engine::trim(school_->code());
            setControl("xxflag2", {{"xxdm", code}});
            setControl("xxdm1", {{"chkxxdm", code}, {"delxxdm", code}, {"xxdm", code}});
            setControl("xxflag1", {{"combxxdm", code}});
            setControl("flag1", {{"xxdm", code}});
        }
        leaveToMenu();
        if (MainWindow* mw = MainWindow::instance()) {
            mw->clearText();
            mw->installMenu();
        }
    }

    void giveBack()
    {
        leave();
        if (MainWindow* mw = MainWindow::instance())
            mw->clearText();
        model::globals().setLock(true);
        windows::open("tovktjst");
    }

    OptionGroup* levels_;
    QComboBox* dist_;
    QLabel* schoolLabel_;
    CodeCombo* school_;
    QLabel* note_;
    QPushButton* confirm_;
    std::vector<std::pair<std::string, std::string>> lines_;
    std::map<std::string, std::string> provinceOf_;
};

}  // namespace

void registerLevelWindow()
{
    windows::add("provsele", [](const progs::Args&) -> QWidget* { return new LevelWindow; });
}

}  // namespace qv::shell
