// The print windows over a multi-select list of tables or pages: each pick
// is printed in turn through the print jobs, in ascending text order.
#include "printing/printwin.h"

#include "engine/text.h"
#include "model/globals.h"
#include "model/messages.h"
#include "printing/fillers.h"
#include "printing/jobs.h"
#include "printing/numbers.h"
#include "shell/frame.h"
#include "shell/multiselect.h"
#include "shell/windows.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace qv::printwin {

namespace {

using printing::Job;
using printing::JobKind;

QString qs(const std::string& s) { return QString::fromStdString(s); }

void unlock() { model::globals().setLock(false); }

// What one pick does; false stops the walk there (the window stays open).
using Action = std::function<bool(const std::string& pick, report::JobRun& run)>;

struct ListSpec {
    std::string name;
    std::string caption;
    std::string prompt;
    std::vector<std::string> items;
    std::string emptyText;       // empty: no empty-choice test
    bool closeFirst = false;     // the window goes before the walk
    bool listOrder = false;      // picks walked in the order of the list
    const char* countLabel = "同时选择的个数";
    std::vector<std::string> warnings;  // labels under the prompt
    Action act;
};

class ListWindow : public shell::Dialog {
public:
    explicit ListWindow(ListSpec spec) : shell::Dialog(spec.name, spec.caption), spec_(std::move(spec))
    {
        setWindowFlag(Qt::WindowMinimizeButtonHint, false);
        setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        auto* prompt = new QLabel(qs(spec_.prompt), this);
        prompt->setObjectName(QStringLiteral("prompt"));
        body()->addWidget(prompt);
        for (const std::string& w : spec_.warnings)
            body()->addWidget(new QLabel(qs(w), this));
        list_ = new shell::MultiSelectList(this, spec_.countLabel);
        list_->setItems(spec_.items);
        body()->addWidget(list_);
        addButton("确定\\<Y", [this] { confirm(); })->setObjectName(QStringLiteral("ok"));
        addButton("放弃\\<X", [this] {
            leave();
            unlock();
        })->setObjectName(QStringLiteral("cancel"));
    }

    shell::MultiSelectList* list() const { return list_; }

private:
    std::vector<std::string> picks() const
    {
        if (!spec_.listOrder)
            return list_->picks();
        std::vector<std::string> out;
        for (int i = 0; i < list_->left()->count(); ++i)
            if (list_->left()->item(i)->isSelected())
                out.push_back(list_->left()->item(i)->text().toStdString());
        return out;
    }

    void confirm()
    {
        const std::vector<std::string> chosen = picks();
        const ListSpec spec = spec_;  // the window may go before the walk
        report::JobRun run;
        if (spec.closeFirst) {
            leave();
            unlock();
            if (chosen.empty() && !spec.emptyText.empty()) {
                ui::warn(spec.emptyText);
                return;
            }
            for (const std::string& p : chosen)
                spec.act(p, run);
            run.tell();
            return;
        }
        if (chosen.empty()) {
            ui::warn(spec.emptyText);
            return;
        }
        for (const std::string& p : chosen)
            if (!spec.act(p, run)) {
                run.tell();
                return;
            }
        list_->clearChoice();
        leave();
        unlock();
        run.tell();
    }

    ListSpec spec_;
    shell::MultiSelectList* list_ = nullptr;
};

// A job to the preview; a failed one is kept and the walk goes on.
Action previewJob(JobKind kind)
{
    return [kind](const std::string& pick, report::JobRun& run) {
        const Job job{kind, pick};
        run.run(printing::jobName(job), [&] { printing::runJob(job, printing::toPreview()); });
        return true;
    };
}

// A transcription by print number to the preview: false when the number
// does not fit the table.
Action previewTranscription(printing::Family family)
{
    return [family](const std::string& pick, report::JobRun& run) {
        const bool summary = family == printing::Family::Summary;
        const std::string table = summary ? pick : pick.substr(2);
        std::vector<std::string> layouts = {summary ? "p" + table : "glp" + table};
        if (table == "gjz12")
            layouts = {"pgjz12gl"};
        if (table == "gjz91")
            layouts = {"pgjz91gl", "pgjz91glx"};
        std::string name;
        for (const std::string& l : layouts)
            name += (name.empty() ? "" : "、") + l;
        bool fits = true;
        run.run(name, [&] {
            fits = printing::printTranscription(family, "\\Quenvar\\local\\gl" + table, "\\Quenvar\\local\\p" + table,
                                                layouts, table, printing::toPreview());
        });
        return fits;
    };
}

std::vector<std::string> without(const std::vector<std::string>& list, std::initializer_list<const char*> out)
{
    std::vector<std::string> v;
    for (const std::string& t : list)
        if (std::none_of(out.begin(), out.end(), [&](const char* o) { return t == o; }))
            v.push_back(t);
    return v;
}

std::vector<std::string> withGl(const std::vector<std::string>& list)
{
    std::vector<std::string> v;
    for (const std::string& t : list)
        v.push_back("gl" + t);
    return v;
}

std::vector<std::string> pages()
{
    std::vector<std::string> v;
    for (int i = 1; i <= 100; ++i)
        v.push_back(std::to_string(i));
    return v;
}

const std::vector<ListSpec>& specs()
{
    static const std::vector<ListSpec> s = [] {
        const char* const choose = "请选择要打印哪些表：";
        const char* const empty = "请选择要打印的表！";
        std::vector<ListSpec> v;
        v.push_back({"prz1tabn", "综表选定表预览打印", choose, printing::summaryTableList(), empty, false, false,
                     "同时选择的个数", {}, previewJob(JobKind::Whole)});
        v.push_back({"prj1tabn", "基表选定表预览打印", choose, printing::baseTableList(), "", true, false,
                     "同时选择的个数", {}, previewJob(JobKind::OneSchool)});
        v.push_back({"prze1tab", "综表选定表预览打印", choose, without(printing::summaryTableList(), {"gjz921", "gjz922"}),
                     empty, false, false, "同时选择的个数", {}, previewJob(JobKind::Blank)});
        std::vector<std::string> blankCodes;
        for (const char* t : {"gjj11", "gjj211", "gjj212", "gjj213", "gjj214", "gjj221", "gjj222", "gjj231", "gjj232",
                              "gjj24", "gjj25", "gjj261", "gjj262", "gjj263", "gjj264", "gjj27", "gjj28", "gjj31",
                              "gjj32", "gjj33", "gjj34", "gjj35", "gjj36", "gjj37", "gjj38", "gjj41", "gjj42", "gjj91",
                              "gjj92"})
            blankCodes.push_back(t);
        v.push_back({"prje1tab", "基表空表选定表预览打印", choose, blankCodes, "", true, false, "同时选择的个数", {},
                     previewJob(JobKind::BlankFromRows)});
        v.push_back({"przgtabn", "综表过录表选定表预览打印", "请选择要预览打印哪些综表过录表?",
                     printing::summaryTableList(), empty, false, false, "同时选择的个数", {},
                     previewTranscription(printing::Family::Summary)});
        v.push_back({"prjgtabn", "基表过录表选定表预览打印", "请选择要预览打印哪些基表过录表?",
                     withGl(printing::overlayTableList()), empty, false, false, "同时选择的个数", {},
                     previewTranscription(printing::Family::Base)});
        v.push_back({"prjdtabn", "基表迭加表选定表预览打印", "请选择要预览打印哪些迭加表：",
                     withGl(printing::overlayTableList()), empty, false, false, "同时选择的个数", {},
                     [](const std::string& pick, report::JobRun& run) {
                         return previewJob(JobKind::Overlay)(pick.substr(2), run);
                     }});
        // prgltabn: no menu bar opens it; its picks name files as they are.
        std::vector<std::string> gl = {"glgjz11", "glgjz12", "glgjz131", "gjj213", "gjj214", "gjj221", "gjj222",
                                       "gjj231",  "gjj232",  "gjj24",    "gjj25",  "gjj261", "gjj262", "gjj263",
                                       "gjj264",  "gjj27",   "gjj28",    "gjj31",  "gjj32",  "gjj33",  "gjj34",
                                       "gjj35",   "gjj36",   "gjj37",    "gjj38",  "gjj41",  "gjj42",  "gjj91"};
        v.push_back({"prgltabn", "数据清空", "请选中要清空数据的表：", gl, "请选择要清空的表！", true, true,
                     "同时选择的个数", {"此项操作将会永久破坏数据，请先备份。", "慎用"},
                     [](const std::string& pick, report::JobRun& run) {
                         run.run("p" + pick, [&] {
                             printing::printTranscription(printing::Family::Summary,
                                                          "\\Quenvar\\local\\" + pick + ".dbf",
                                                          "\\Quenvar\\local\\p" + pick + ".dbf", {"p" + pick},
                                                          pick.substr(2, 6), printing::toPreview());
                         });
                         return true;
                     }});
        // The page windows: one page of the school's per-major report per pick.
        for (const char* n : {"211", "212", "213", "214", "25"}) {
            const std::string table = std::string("gjj") + n;
            v.push_back({"prj" + std::string(n) + "fy", "分专业表分页打印(直接输出到打印机)",
                         "请选择要直接打印学校分专业表高基" + std::string(n) + "表的第几页?", pages(),
                         "请选择要打印的页！", false, false, "同时选择的页数", {},
                         [table](const std::string& pick, report::JobRun& run) {
                             const int page = std::stoi(pick);
                             run.run("p" + table + "（第" + pick + "页）", [&] {
                                 const Job job{JobKind::OneSchool, table};
                                 printing::fill(job);
                                 report::runReports(printing::layoutsOf(job),
                                                    report::Output{report::Destination::PrinterRange, page, page, {}});
                             });
                             return true;
                         }});
        }
        return v;
    }();
    return s;
}

}  // namespace

void registerListWindows()
{
    for (const ListSpec& s : specs()) {
        windows::add(s.name, [&s](const progs::Args&) -> QWidget* {
            ListSpec spec = s;
            if (s.name == "prj1tabn")  // the prompt names the school whose rows are printed
                spec.prompt = "请选择要预览打印学校" + printing::schoolToPrint() + "的哪些表?";
            return new ListWindow(std::move(spec));
        });
    }
}

}  // namespace qv::printwin
