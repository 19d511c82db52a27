// Every layout that the print tables name is made from its table's record
// layout and prints over an empty and over a filled print table.
#include "fixture.h"

#include "report/generate.h"
#include "report/layoutfile.h"
#include "support/heads.h"
#include "support/rows.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace qv::test {
namespace {

class LayoutTest : public PrintTest {};

// Fills `rows` rows of a print table, every field from `text` or `number`
// by its kind (memos a short text).
void fillRows(engine::Table& t, int rows, const std::function<std::string(const engine::Field&)>& text,
              const std::function<engine::Decimal(const engine::Field&)>& number)
{
    t.zap();
    for (int n = 0; n < rows; ++n) {
        engine::Record r = t.appendBlank();
        fillRecord(r, text, number);
    }
    t.save();
}

// Every field of a print table's one row: the school, a row name, figures.
void fillOneRow(const std::string& printTable)
{
    engine::Table t = model::openTable(printTable, engine::OpenMode::Exclusive);
    fillRows(
        t, 1,
        [](const engine::Field& field) -> std::string {
            return field.name == "xxmc" || field.name == "provname"                 ? "甲大学"
                   : field.name == "bhname" || field.name.rfind("zydmname", 0) == 0 ? "测试行"
                   : field.name == "x1"                                             ? "测试说明"
                                                                                    : "01";
        },
        [](const engine::Field&) { return engine::Decimal(4321); });
}

TEST_F(LayoutTest, EveryNamedLayoutPrintsOverAnEmptyAndAFilledPrintTable)
{
    std::set<std::string> names;
    for (const model::TableLayout* p : model::layoutsOf(model::TableKind::Print))
        for (const std::string& name : p->reports) {
            SCOPED_TRACE(name);
            names.insert(name);
            const report::ReportLayout l = report::loadLayout(name);
            // Over the print table of its table (pgjz12 also over the cover's).
            const std::string own = name == "pgjz12" ? "local/pgjz12" : "local/" + p->name;
            EXPECT_EQ(l.table, own);
            if (name == "pgjz12")
                continue;  // printed below with its cover

            {
                engine::Table t = model::openTable(p->name, engine::OpenMode::Exclusive);
                t.zap();
                t.save();
            }
            const fs::path empty = root / "empty.pdf";
            // One page of lines; a form printed in parts has a sheet per part.
            EXPECT_GE(report::runReport(name, report::Destination::Pdf, 0, 0, empty), 1);
            EXPECT_LE(report::runReport(name, report::Destination::Pdf, 0, 0, empty), 3);
            const std::string bare = drawnText(empty);
            EXPECT_TRUE(has(bare, l.form.empty() ? l.title : l.form)) << bare;
            EXPECT_FALSE(has(bare, "4321"));

            fillOneRow(p->name);
            const fs::path filled = root / "filled.pdf";
            EXPECT_GE(report::runReport(name, report::Destination::Pdf, 0, 0, filled), 1);
            const std::string text = drawnText(filled);
            if (!l.columns.empty())
                EXPECT_TRUE(has(text, "测试行") || has(text, "4321")) << text;
            else
                EXPECT_TRUE(has(text, "4321") || has(text, "沿革文字") || has(text, "甲大学")) << text;
        }
    // 105 layouts of the base tables and 83 of the summary tables.
    EXPECT_EQ(names.size(), 188u);
}

// A print table filled as a national run fills it: `rows` rows, codes and
// names as wide as their fields, figures of up to `digits` whole digits (0:
// a national run's, a school's forms eight, the summaries nine).
void fillNational(const std::string& path, int rows, int digits = 0)
{
    const bool totals = path.find("gjz") != std::string::npos || path.find("jbqk") != std::string::npos;
    if (digits == 0)
        digits = totals ? 9 : 8;
    if (!engine::Table::exists(engine::resolve(path)))  // a print table its program makes
        model::createTable(model::layout(fs::path(path).filename().string()), engine::resolve(path)).save();
    engine::Table t = engine::Table::open(engine::resolve(path), engine::OpenMode::Exclusive);
    fillRows(
        t, rows, nationalText, [digits](const engine::Field& field) { return nationalFigure(field, digits); });
}

// Every layout of reports/ over print tables filled to their fields' full
// width (names of double-byte characters to the last byte), with the
// figures of a national run and with a school's few small ones: no text
// over another (the title clear of the form number), nothing beyond the
// page, nothing smaller than 6 points, the heads included.
TEST_F(LayoutTest, EveryLayoutReadsCleanlyWithItsFieldsFull)
{
    report::installGeneratedLayouts();
    const struct {
        const char* figures;
        int rows, digits;
    } cases[] = {{"全国", 60, 0}, {"学校", 12, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.figures);
        std::set<std::string> filled;
        std::vector<std::string> faults;
        int layouts = 0;
        for (const auto& e : fs::directory_iterator(engine::reportsDir())) {
            if (e.path().extension() != ".qvr")
                continue;
            const std::string name = e.path().stem().string();
            const report::ReportLayout l = report::loadLayout(name);
            if (filled.insert(l.table).second)
                fillNational(l.table, c.rows, c.digits);
            for (const report::ExtraTable& a : l.also)
                if (filled.insert(a.path).second)
                    fillNational(a.path, 1, c.digits);
            for (const std::string& f : report::layoutFaults(name, 6))
                faults.push_back(f);
            ++layouts;
        }
        EXPECT_GE(layouts, 188);
        std::string shown;
        for (std::size_t i = 0; i < faults.size() && i < 40; ++i)
            shown += faults[i] + "\n";
        EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << shown;
    }
}

// A school's rows of a per-major table with own names that fill their
// 60-byte fields, among small figures and among figures of eight digits,
// as its forms print them: each name whole (on two lines where one would
// need less than 6 points), and the heads and figures no smaller than 6
// points.
TEST_F(LayoutTest, OwnNamesThatFillTheirFieldsPrintWholeBesideHeadsOf6Points)
{
    const std::string pool = "计算机科学与技术软件工程网络安全人工智能数据科学大数据应用物联网电子信息通信控制自动化机械设计制造";
    const auto name = [&](int n) {  // 30 characters, from the n-th of the pool on
        const QString all = QString::fromStdString(pool);
        QString s;
        for (int i = 0; i < 30; ++i)
            s += all[(n + i) % all.size()];
        return s.toStdString();
    };
    for (const char* figure : {"47", "98765432"})
        for (const char* table : {"gjj211", "gjj212", "gjj213", "gjj214", "gjj25"}) {
            SCOPED_TRACE(std::string(table) + " " + figure);
            {
                engine::Table t = model::openTable(table, engine::OpenMode::Exclusive);
                t.zap();
                t.save();
            }
            std::vector<std::string> names;
            for (int row = 0; row < 8; ++row) {
                Values v{{"zydm", "0809" + std::to_string(10 + row)}};
                for (const model::Column& c : model::layout(table).values)
                    v[c.field] = figure;
                for (const char* field : {"zydmname1", "zydmname2"}) {
                    names.push_back(name(static_cast<int>(names.size()) * 7));
                    v[field] = names.back();
                }
                if (model::openTable(table).hasField("nz"))
                    v["nz"] = "4";
                addRow(table, "10001", v);
            }
            const printing::Job job{printing::JobKind::OneSchool, table};
            const fs::path pdf = root / (std::string(table) + ".pdf");
            printing::runJob(job, {report::Destination::Pdf, 0, 0, pdf});
            for (const std::string& layout : printing::layoutsOf(job))
                EXPECT_EQ(report::layoutFaults(layout, 6), std::vector<std::string>{}) << layout;
            std::string text = drawnText(pdf);
            text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
            text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
            for (const std::string& n : names)
                EXPECT_TRUE(has(text, n)) << n << "\n" << text;
        }
}

// A major's code as wide as its field, of digits and a wide letter or of
// wide letters only, prints whole and no smaller than the prints' least size
// on every layout of a per-major table, among figures of national size: its
// column is made as wide as its widest code needs.
TEST_F(LayoutTest, WideCodesPrintWholeOnEveryPerMajorForm)
{
    int layouts = 0;
    for (const model::TableLayout* p : model::layoutsOf(model::TableKind::Print)) {
        if (p->source.empty() || model::layout(p->source).key != model::RowKey::Zydm)
            continue;
        const auto& fields = p->fields;
        const auto zydm = std::find_if(fields.begin(), fields.end(), [](const engine::Field& f) { return f.name == "zydm"; });
        ASSERT_NE(zydm, fields.end()) << p->name;
        const int width = zydm->width;
        const std::string mixed = std::string("212080611W").substr(static_cast<std::size_t>(10 - width));
        const std::string wide(static_cast<std::size_t>(width), 'W');
        {
            engine::Table t = model::openTable(p->name, engine::OpenMode::Exclusive);
            int n = 0;
            fillRows(
                t, 30,
                [&](const engine::Field& field) {
                    return field.name == "zydm" ? (n++ % 2 ? wide : mixed) : nationalText(field);
                },
                [](const engine::Field& field) { return nationalFigure(field, 8); });
        }
        for (const std::string& name : p->reports) {
            SCOPED_TRACE(name);
            EXPECT_EQ(report::layoutFaults(name), std::vector<std::string>{});
            const fs::path pdf = root / (name + ".pdf");
            report::runReport(name, report::Destination::Pdf, 0, 0, pdf);
            const std::string text = drawnText(pdf);
            EXPECT_TRUE(has(text, mixed) && has(text, wide)) << text;
            ++layouts;
        }
    }
    EXPECT_EQ(layouts, 28);  // five of 211, 212 and 25 each, seven of 213, six of 214
}

std::string withoutBlanks(std::string s)
{
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\f'; }),
            s.end());
    return s;
}

// The memo of each record form that prints one (91's history, 93's
// explanation), on every layout with such an item: a history of 22
// characters, the longest that fits its box, one character more, 20,000
// characters, and a run of letters and figures without a break. Each prints
// no smaller than 6 points with nothing over another, every character in
// order; what its box cannot hold at that runs on over further pages of the
// layout, each headed as the form with the item's label, numbered on.
TEST_F(LayoutTest, MemosPrintWholeAt6PointsOrMoreOverAsManyPagesAsTheyNeed)
{
    struct Memo {
        std::string table;  // print table
        report::LayoutItem item;
    };
    std::map<std::string, Memo> memos;
    for (const model::TableLayout* p : model::layoutsOf(model::TableKind::Print))
        for (const std::string& name : p->reports)
            for (const report::LayoutItem& item : report::loadLayout(name).items)
                if (item.lines > 1)
                    memos[name] = {p->name, item};
    std::vector<std::string> names;
    for (const auto& [name, m] : memos)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"epgjj91", "epgjj93", "pgjj91x", "pgjj93"}));

    std::string run;
    for (int i = 0; i < 12000; ++i)
        run += "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"[i * 7 % 62];
    for (const auto& [name, m] : memos) {
        SCOPED_TRACE(name);
        const std::string field = m.item.text.substr(1, m.item.text.size() - 2);  // "{x34}"
        ASSERT_EQ("{" + field + "}", m.item.text);
        const auto fill = [&](const std::string& text) {
            {
                engine::Table t = model::openTable(m.table, engine::OpenMode::Exclusive);
                t.zap();
                engine::Record r = t.appendBlank();
                r.setText("xxdm", "10001");
                r.setText("xxmc", "甲大学");
                r.setMemo(field, text);
                t.save();
            }
            return report::pageCount(name);
        };
        int fits = 22, over = 20000;  // the longest history on one page, and one that is not
        ASSERT_EQ(fill(schoolHistory(fits)), 1);
        ASSERT_GT(fill(schoolHistory(over)), 1);
        while (over - fits > 1) {
            const int mid = (fits + over) / 2;
            (fill(schoolHistory(mid)) == 1 ? fits : over) = mid;
        }
        const report::ReportLayout l = report::loadLayout(name);
        const std::string head = withoutBlanks(l.form + l.title + "学校名称：甲大学学校代码：10001");
        const struct {
            std::string text;
            int pages;  // 0: more than one
        } cases[] = {{schoolHistory(22), 1},
                     {schoolHistory(fits), 1},
                     {schoolHistory(fits + 1), 2},
                     {schoolHistory(20000), 0},
                     {run, 0}};
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(QString::fromStdString(c.text).size()) + " characters");
            const int pages = fill(c.text);
            if (c.pages > 0)
                EXPECT_EQ(pages, c.pages);
            else
                EXPECT_GT(pages, 1);
            EXPECT_EQ(report::layoutFaults(name, 6), std::vector<std::string>{});
            const fs::path pdf = root / (name + ".pdf");
            EXPECT_EQ(report::runReport(name, report::Destination::Pdf, 0, 0, pdf), pages);
            ASSERT_EQ(pdfPages(pdf), pages);
            // Every page: the form's head, the item's label, its share of the
            // text, the page's number.
            std::string printed;
            for (int page = 1; page <= pages; ++page) {
                const std::string text = withoutBlanks(drawnText(pdf, page));
                const std::string foot = "第" + std::to_string(page) + "页";
                EXPECT_EQ(text.rfind(head, 0), 0u) << text.substr(0, 200);
                const std::size_t label = text.find(withoutBlanks(m.item.label), head.size());
                ASSERT_NE(label, std::string::npos) << page;
                ASSERT_TRUE(text.size() >= foot.size() &&
                            text.compare(text.size() - foot.size(), foot.size(), foot) == 0)
                    << text.substr(text.size() - std::min<std::size_t>(text.size(), 200));
                const std::size_t from = label + withoutBlanks(m.item.label).size();
                printed += text.substr(from, text.size() - foot.size() - from);
            }
            EXPECT_EQ(printed, withoutBlanks(c.text));
            if (c.pages == 0) {
                // A range of the further pages prints them as they stand in the whole.
                const fs::path part = root / (name + "-2.pdf");
                EXPECT_EQ(report::runReport(name, report::Destination::Pdf, 2, pages, part), pages - 1);
                EXPECT_EQ(drawnText(part), drawnText(pdf).substr(drawnText(pdf, 1).size()));
            }
        }
        // A text that fits is drawn whole at the size of the form's texts.
        fill(schoolHistory(22));
        const std::vector<std::string> small = report::layoutFaults(name, 9.5);
        EXPECT_NE(std::find(small.begin(), small.end(), name + " 第1页：“" + schoolHistory(22) + "”只有 9.00 磅"), small.end());
    }
}

// The labels of a caption block standing over grid column `col`, each with
// the columns it spans.
template <class Cell>
std::vector<std::string> headsOver(const std::vector<Cell>& caption, int col)
{
    std::vector<std::string> v;
    for (const Cell& c : caption)
        if (col >= c.col && col < c.col + c.colSpan)
            v.push_back(c.text + " /" + std::to_string(c.colSpan));
    return v;
}

// The labels of a layout's caption block that stand over place (row, col).
std::vector<const report::LayoutCaption*> labelsAt(const report::ReportLayout& l, int row, int col)
{
    std::vector<const report::LayoutCaption*> v;
    for (const report::LayoutCaption& c : l.caption)
        if (row >= c.row && row < c.row + c.rowSpan && col >= c.col && col < c.col + c.colSpan)
            v.push_back(&c);
    return v;
}

// The places of a layout's caption block that no label or more than one
// covers, as "row,col".
std::vector<std::string> openPlaces(const report::ReportLayout& l)
{
    std::vector<std::string> v;
    for (int r = 0; r < l.captionRows; ++r)
        for (int c = 0; c < static_cast<int>(l.columns.size()); ++c)
            if (labelsAt(l, r, c).size() != 1)
                v.push_back(std::to_string(r) + "," + std::to_string(c));
    return v;
}

int columnOf(const report::ReportLayout& l, const std::string& field)
{
    for (std::size_t i = 0; i < l.columns.size(); ++i)
        if (l.columns[i].field == field)
            return static_cast<int>(i);
    return -1;
}

// Every layout of a base table's print table (blank form, one school,
// overlay, by discipline) heads the row columns as its form does: a label
// over both, or over the row numbers alone with an empty frame over the row
// names. The summary forms head each row column apart: "项    目" over the
// row names (921 and 922 their base forms' "编号名称"), "编号" over the row
// numbers. Every place of every caption block stands in one frame.
TEST_F(LayoutTest, EveryFormHeadsItsRowColumnsAsItsFormAndInClosedFrames)
{
    std::set<std::string> bases;
    int summaries = 0;
    for (const model::TableLayout* p : model::layoutsOf(model::TableKind::Print)) {
        const model::TableLayout& source = model::layout(p->source);
        for (const std::string& name : p->reports) {
            SCOPED_TRACE(name);
            const report::ReportLayout l = report::loadLayout(name);
            if (l.columns.empty())
                continue;  // a record form
            EXPECT_EQ(openPlaces(l), std::vector<std::string>{});
            std::vector<RowHead> heads;
            if (source.kind == model::TableKind::Base) {
                const auto it = baseRowHeads().find(source.name);
                ASSERT_NE(it, baseRowHeads().end());
                heads = it->second;
                bases.insert(source.name);
            } else if (columnOf(l, "bhname") >= 0) {
                const bool ownership = source.name == "gjz921" || source.name == "gjz922";
                heads = {{"bhname", ownership ? "编号名称" : "项    目", true}};
                const std::vector<std::string> codes = headsOver(l.caption, columnOf(l, "bh"));
                EXPECT_TRUE(codes == std::vector<std::string>{"编\n号 /1"} ||
                            codes == std::vector<std::string>{"编号 /1"});
                ++summaries;
            }
            for (const RowHead& h : heads) {
                const int col = columnOf(l, h.field);
                if (col < 0)
                    continue;  // a row column this layout leaves out
                SCOPED_TRACE(h.field);
                EXPECT_EQ(headsOver(l.caption, col), std::vector<std::string>{h.text + (h.alone ? " /1" : " /2")});
                const auto labels = labelsAt(l, 0, col);
                ASSERT_EQ(labels.size(), 1u);
                EXPECT_EQ(labels[0]->row, 0);
                EXPECT_EQ(labels[0]->rowSpan, l.captionRows);
                if (!h.alone) {
                    EXPECT_EQ(labels[0]->col, std::min(col, columnOf(l, h.field == "bh" ? "bhname" : "bh")));
                }
            }
        }
    }
    // Every base form with a caption block; 11, 91 and 93 are record forms.
    EXPECT_EQ(bases.size(), baseRowHeads().size());
    EXPECT_GE(summaries, 78);
}

TEST_F(LayoutTest, CoverSheetPrintsWithTheInstitutionCounts)
{
    addRow("pgjz11", "", {{"provname", "教育部"}, {"dwfzr", "王主任"}, {"tbr", "李填表"}});
    addRow("pgjz12", "", {{"bhname", "总计"}, {"bh", "01"}, {"x1", "2345"}});
    report::runReport("pgjz12", report::Destination::Pdf, 0, 0, root / "c.pdf");
    const std::string text = drawnText(root / "c.pdf");
    for (const char* w : {"高综12", "填报单位", "教育部", "单位负责人", "王主任", "李填表", "总计", "2345"})
        EXPECT_TRUE(has(text, w)) << w << "\n" << text;
}

// The forms that differ: record forms of 11, 91 and 93, the parts of the
// wide forms, the per-discipline and overlay forms without their school.
TEST_F(LayoutTest, FormsThatDifferKeepTheirOwnShape)
{
    const auto columns = [](const std::string& name) {
        std::vector<std::string> v;
        for (const auto& c : report::loadLayout(name).columns)
            v.push_back(c.field);
        return v;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(columns("epgjj213k"), (V{"zydmname1", "zydmname2", "zydm", "nz", "x1", "x2", "x3", "x4", "x5", "x6"}));
    EXPECT_EQ(columns("epgjj213kx"), (V{"zydmname1", "zydmname2", "zydm", "nz", "x7", "x8", "x9", "x10", "x11", "x12"}));
    EXPECT_EQ(columns("pgjj211fk").size(), 2u + 9);
    EXPECT_EQ(columns("pgjj211fk").front(), "zydmname2");
    EXPECT_EQ(columns("glpgjj212").front(), "zydmname2");
    EXPECT_EQ(columns("pgjz91gl").back(), "x17");
    EXPECT_EQ(columns("pgjz91glx").back(), "x33");
    EXPECT_TRUE(report::loadLayout("glpgjj231").headings.empty());
    EXPECT_TRUE(report::loadLayout("epgjj212x").title.find("（续表）") != std::string::npos);
    for (const char* record : {"pgjj11", "epgjj11", "pgjj91", "pgjj91x", "epgjj91", "pgjj93", "epgjj93", "pgjz91"}) {
        const report::ReportLayout l = report::loadLayout(record);
        EXPECT_TRUE(l.columns.empty()) << record;
        EXPECT_FALSE(l.items.empty()) << record;
    }
    EXPECT_EQ(report::loadLayout("pgjj91").items.size(), 33u);
    EXPECT_EQ(report::loadLayout("pgjj91").items[14].label, "15.省、部级设置的研究（院、所、中心）、实验室");

    // One school's 91 on two forms: the items, then the history.
    addRow("pgjj91", "10001", {{"x15", "15"}, {"x33", "333"}, {"x34", "学校创建于一九五二年。"}});
    report::runReports({"pgjj91", "pgjj91x"}, report::Output{report::Destination::Pdf, 0, 0, root / "91.pdf"});
    EXPECT_EQ(pdfPages(root / "91.pdf"), 2);
    const std::string first = drawnText(root / "91.pdf", 1), second = drawnText(root / "91.pdf", 2);
    EXPECT_TRUE(has(first, "15.省、部级设置的研究（院、所、中心）、实验室 15")) << first;
    EXPECT_TRUE(has(first, "333")) << first;
    EXPECT_TRUE(has(second, "34.学校历史沿革")) << second;
    EXPECT_TRUE(has(second, "学校创建于一九五二年。")) << second;
}

// A layout file put into reports/ by hand wins over the one made.
TEST_F(LayoutTest, HandWrittenLayoutWins)
{
    test::writeFile(engine::reportsDir() / "epgjj25x.qvr", "table local/pgjj25\ntitle 手写续表\ncolumn zydm 20\n");
    report::runReport("epgjj25x", report::Destination::Pdf, 0, 0, root / "h.pdf");
    EXPECT_TRUE(has(drawnText(root / "h.pdf"), "手写续表"));
}

}  // namespace
}  // namespace qv::test
