#include "forms/particulars.h"

#include "engine/table.h"
#include "engine/text.h"

#include <algorithm>

namespace qv::forms {

namespace {

// Row numbers from `from` to `to` in steps of `step`: rows(3, 19, 2) = "03", "05" .. "19".
std::vector<std::string> rows(int from, int to, int step = 1)
{
    std::vector<std::string> out;
    for (int i = from; i <= to; i += step)
        out.push_back(rowNumber(i));
    return out;
}

std::vector<std::string> cells(int from, int to)
{
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i)
        out.push_back("x" + std::to_string(i));
    return out;
}

std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const char* const kTotal = "  总  计";

// A group of a per-major table: its two-digit prefix and its detail kinds.
struct Group {
    std::string prefix;  // "11": table digit and group digit
    std::string kinds;   // "234": the kind digits of its detail rows
};

std::vector<std::string> detailsOf(const Group& g)
{
    std::vector<std::string> out;
    for (char k : g.kinds)
        out.push_back(g.prefix + k);
    return out;
}

// The row plan: 001 (every detail), 002 (every women row), then block by
// block a total over the block's groups when it has several, and for each
// group its total, its women row and one row per kind.
CategoryPlan categoryPlan(const std::vector<std::vector<Group>>& blocks, std::vector<InRowSum> inRow)
{
    CategoryPlan plan;
    plan.inRow = std::move(inRow);
    std::vector<std::vector<std::string>> body;
    for (const std::vector<Group>& block : blocks) {
        if (block.size() > 1) {
            std::vector<std::string> all;
            for (const Group& g : block)
                all = join(all, detailsOf(g));
            body.push_back(all);
        }
        for (const Group& g : block) {
            const std::vector<std::string> d = detailsOf(g);
            body.push_back(d);
            body.push_back({g.prefix + "1"});
            for (const std::string& c : d)
                body.push_back({c});
            plan.details = join(plan.details, d);
            plan.women.push_back(g.prefix + "1");
        }
    }
    plan.positions = {plan.details, plan.women};
    plan.positions.insert(plan.positions.end(), body.begin(), body.end());
    return plan;
}

FormParticulars perMajor(std::string table, std::string previous, std::string next, std::string wait)
{
    FormParticulars p;
    p.table = std::move(table);
    p.kind = GridKind::PerMajor;
    p.previous = std::move(previous);
    p.next = std::move(next);
    p.first.clear();
    p.perMajor.openingWait = std::move(wait);
    // The college tables: summary codes in bhzydm, majors of seven places in gxzydm.
    p.perMajor.summaryCatalogue = "bhzydm";
    p.perMajor.majorCatalogue = "gxzydm";
    p.perMajor.majorWidth = 7;
    return p;
}

void graduate(FormParticulars& p)
{
    p.perMajor.summaryCatalogue = "bhzydm2";
    p.perMajor.majorCatalogue = "yjzydm";
    p.perMajor.majorWidth = 6;
}

// The staff and teacher tables 31 to 38, between 28 and 411 in the chain.
void addStaff(std::vector<FormParticulars>& out)
{
    const std::vector<std::string> chain = {"gjj28",  "gjj31", "gjj32", "gjj33", "gjj34", "gjj35",
                                            "gjj36",  "gjj37", "gjj38", "gjj411"};
    auto staff = [&](std::size_t at) {
        FormParticulars p;
        p.table = chain[at];
        p.previous = chain[at - 1] + "b";
        p.next = chain[at + 1] + "b";
        p.commands = {{"subtotal", "生成小计\\<U|F11", "保存，自动求小计、总计，功能键F11或ALT+U"}};
        return p;
    };
    {
        // Rows 01 and 08 total x1..x9 of their titles; row 01 keeps the
        // keyed x10..x13, row 08 holds none.
        FormParticulars p = staff(1);
        p.subtotals.sums = {{"01", "合  计:总  计", rows(3, 7), cells(1, 9), cells(10, 13)},
                            {"08", "其中聘任制:小  计", rows(10, 14), cells(1, 9), {}}};
        p.subtotals.carried = {"02", "09"};
        p.subtotals.inRow = {{"x2", cells(3, 6)}, {"x1", cells(3, 9)}};
        p.locked = {{rows(3, 14), {"x13"}}, {rows(5, 14), {"x11", "x12"}}, {rows(8, 14), {"x10"}}};
        p.splitGrid = true;
        out.push_back(p);
    }
    {
        FormParticulars p = staff(2);
        p.subtotals.sums = {{"01", kTotal, rows(3, 7)}};
        p.subtotals.carried = {"02"};
        p.subtotals.inRow = {{"x1", {"x2", "x3"}}, {"x5", {"x6", "x7"}}, {"x9", {"x10", "x12", "x13", "x14"}}};
        p.locked = {{{"06", "07"}, {"x4", "x8"}}};
        out.push_back(p);
    }
    {
        FormParticulars p = staff(3);
        p.subtotals.sums = {{"01", "1.专任教师", rows(3, 7)}, {"08", "2.聘请校外教师", rows(10, 14)}};
        p.subtotals.carried = {"02", "09", "15", "16"};
        p.subtotals.inRow = {{"x1", {"x2", "x5", "x8", "x11"}}};
        out.push_back(p);
    }
    {
        // The education rows 08 to 19 are added where the school lacks them.
        FormParticulars p = staff(4);
        p.subtotals.sums = {{"01", " 总  计", rows(3, 7)}};
        p.subtotals.carried = join({"02"}, rows(8, 19));
        const char* const doctor = "    其中获：博士学位";
        const char* const master = "            硕士学位";
        p.subtotals.added = {"02",
                             {{"08", "按学历(学位)分：博士研究生"}, {"09", doctor}, {"10", master},
                              {"11", "硕士研究生"}, {"12", doctor}, {"13", master},
                              {"14", "本科"}, {"15", doctor}, {"16", master},
                              {"17", "专科及以下"}, {"18", doctor}, {"19", master}}};
        p.subtotals.inRow = {{"x1", cells(2, 10)}};
        out.push_back(p);
    }
    {
        // Row 01 totals the discipline rows; the part rows enter no sum.
        FormParticulars p = staff(5);
        p.subtotals.sums = {{"01", " 总  计", {"03", "04", "05", "06", "08", "11", "12", "13", "15", "17", "18"}}};
        p.subtotals.carried = {"02", "07", "09", "10", "14", "16"};
        p.subtotals.inRow = {{"x1", cells(2, 6)}};
        out.push_back(p);
    }
    {
        FormParticulars p = staff(6);
        p.subtotals.carriesEveryRow = true;
        p.subtotals.inRow = {{"x2", {"x3", "x6", "x8"}}, {"x10", cells(11, 13)}};
        out.push_back(p);
    }
    {
        FormParticulars p = staff(7);
        p.subtotals.sums = {{"01", " 总  计", {"03", "04", "05"}}, {"02", "其中：女", {"07", "09", "11"}}};
        p.subtotals.carried = {"06", "08", "10"};
        p.subtotals.inRow = {{"x1", cells(2, 10)}};
        out.push_back(p);
    }
    {
        // Every cell is keyed: no subtotals, and Alt+U is the first table's alone.
        FormParticulars p = staff(8);
        p.commands = {{"subtotal", "", ""}};
        out.push_back(p);
    }
}

// The non-degree student tables 261 to 264, between 25 and 27 in the chain.
// Only the self-study class figures are keyed; the locks go by row number.
void addNonDegree(std::vector<FormParticulars>& out)
{
    const std::vector<std::string> chain = {"gjj25", "gjj261", "gjj262", "gjj263", "gjj264", "gjj27"};
    auto nonDegree = [&](std::size_t at) {
        FormParticulars p;
        p.table = chain[at];
        p.previous = chain[at - 1] + "b";
        p.next = chain[at + 1] + "b";
        p.oneBlankCaption = at > 1;
        // Alt+U is the first table's: the subtotals have Alt+G.
        p.commands = {{"subtotal", "生成小计\\<G|F11", "保存，自动求小计、总计，功能键F11或ALT+G"}};
        return p;
    };
    {
        // Row 01 totals the discipline rows; the women row 02 enters no sum.
        FormParticulars p = nonDegree(1);
        p.locked = {{{}, {"x1", "x2", "x4", "x5", "x7", "x8"}}};
        p.subtotals.sums = {{"01", " 总  计", rows(3, 13)}};
        p.subtotals.carried = {"02"};
        p.splitGrid = true;
        out.push_back(p);
    }
    {
        FormParticulars p = nonDegree(2);
        p.locked = {{rows(1, 4), {}}};
        p.subtotals.carriesEveryRow = true;
        p.subtotals.inRow = {{"x1", cells(2, 16)}};
        out.push_back(p);
    }
    {
        FormParticulars p = nonDegree(3);
        p.locked = {{{}, {"x1", "x2"}}};
        p.subtotals.sums = {{"01", kTotal, rows(2, 33)}};
        out.push_back(p);
    }
    {
        // No subtotals: Alt+U is the first table's alone.
        FormParticulars p = nonDegree(4);
        p.locked = {{{"01", "02"}, {}}};
        p.commands = {{"subtotal", "", ""}};
        out.push_back(p);
    }
}

// The resource tables 411, 412, 42 and the supplement tables 91, 921, 922,
// 93, between 38 and 211 in the chain.
void addResourcesAndSupplements(std::vector<FormParticulars>& out)
{
    const std::vector<std::string> chain = {"gjj38", "gjj411", "gjj412", "gjj42", "gjj91",
                                            "gjj921", "gjj922", "gjj93", "gjj211"};
    auto at = [&](std::size_t i, GridKind kind) {
        FormParticulars p;
        p.table = chain[i];
        p.kind = kind;
        p.previous = chain[i - 1] + "b";
        p.next = chain[i + 1] + "b";
        return p;
    };
    const CommandText subtotalF11{"subtotal", "生成小计\\<U|F11", "保存，自动求小计、总计，功能键F11或ALT+U"};
    {
        // Row 02 totals rows 03 and 04. Rows 02 to 04 that a school lacks come
        // back as zero rows, so that the grid offers them again.
        for (std::size_t i : {1u, 2u}) {
            FormParticulars p = at(i, GridKind::FixedRows);
            SumRow row02{"02", "非学校产权", {"03", "04"}};
            row02.keepsKeyed = false;
            p.subtotals.sums = {row02};
            p.subtotals.carried = {"01", "03", "04"};
            p.subtotals.added = {"01", {{"02", "非学校产权"}, {"03", ""}, {"04", ""}}};
            p.commands = {subtotalF11};
            p.currentRowField = p.layout().values.back().field;
            p.chooserCalculator = true;
            out.push_back(p);
        }
    }
    {
        FormParticulars p = at(3, GridKind::FixedRows);
        p.subtotals.sums = {{"02", "一、教学及辅助用房", rows(3, 7)},
                            {"09", "三、生活用房", rows(10, 14)},
                            {"01", "总   计", join(join(rows(3, 8), rows(10, 14)), {"15"})}};
        p.subtotals.carried = {"08", "15"};
        p.subtotals.inRow = {{"x6", {"x7", "x8"}}};
        p.locked = {{{"15"}, {"x6", "x7", "x8"}}};
        p.commands = {subtotalF11};
        out.push_back(p);
    }
    {
        FormParticulars p = at(4, GridKind::MemoRow);
        p.memo = {"x34", "34.学校历史沿革"};
        p.commands = {{"subtotal", "", ""}};
        out.push_back(p);
    }
    {
        FormParticulars p = at(5, GridKind::CodedRows);
        p.first.clear();
        p.coded.heads.labels = {{"100", "国有土地使用证号"}, {"200", "国有土地规划许可证号"}, {"300", "产权归属类别"}};
        out.push_back(p);
    }
    {
        FormParticulars p = at(6, GridKind::CodedRows);
        p.first.clear();
        p.coded.heads.labels = {
            {"100", "产权证书号"}, {"200", "建设规划许可证号和施工许可证号"}, {"300", "产权归属类别"}};
        p.coded.heads.inRow = {{"x2", cells(3, 6)}};
        out.push_back(p);
    }
    {
        // No check and no subtotals; the exit names no function key though F9 presses it.
        FormParticulars p = at(7, GridKind::MemoRow);
        p.memo = {"x1", "1.主要数据核查结果说明", true};
        p.chooserTakesOnPick = true;
        p.commands = {{"check", "", ""}, {"subtotal", "", ""}, {"exit", "退出\\<X", "不保存退出本表，功能键ALT+X"}};
        out.push_back(p);
    }
}

std::vector<FormParticulars> build()
{
    std::vector<FormParticulars> out;

    {
        FormParticulars p = perMajor("gjj211", "gjj93b", "gjj212b", "是否招收研究生？... ");
        graduate(p);
        std::vector<std::vector<Group>> blocks;
        for (char g = '1'; g <= '5'; ++g)
            blocks.push_back({{std::string("1") + g, "234"}});
        p.perMajor.plan = categoryPlan(blocks, {{"x5", cells(6, 8)}});
        out.push_back(p);
    }
    {
        FormParticulars p = perMajor("gjj212", "gjj211b", "gjj213b", "是否招收普通本科、专科（高职）学生？... ");
        p.perMajor.mapsCodes = true;
        p.perMajor.plan = categoryPlan({{{"21", "234"}}, {{"22", "234"}}}, {{"x6", cells(7, 11)}});
        out.push_back(p);
    }
    {
        FormParticulars p = perMajor("gjj213", "gjj212b", "gjj214b", "是否招收成人本科、专科（高职）学生？... ");
        // Correspondence, spare-time and full-time, each over its undergraduate and junior-college groups.
        p.perMajor.plan = categoryPlan({{{"32", "23"}, {"33", "23"}}, {{"35", "23"}, {"36", "23"}},
                                        {{"38", "23"}, {"39", "23"}}},
                                       {{"x5", cells(6, 11)}});
        out.push_back(p);
    }
    {
        FormParticulars p = perMajor("gjj214", "gjj213b", "gjj221b", "是否招收网络本科、专科（高职）学生？... ");
        p.locked = {{{}, {"x4"}}};
        p.perMajor.plan = categoryPlan({{{"45", "23"}}, {{"46", "2"}}}, {});
        out.push_back(p);
    }

    {
        FormParticulars p;
        p.table = "gjj221";
        p.previous = "gjj214b";
        p.next = "gjj222b";
        p.subtotals.sums = {{"01", kTotal, rows(3, 19, 2)}, {"02", "    其中:女", rows(4, 20, 2)}};
        p.subtotals.inRow = {{"x1", cells(2, 16)}};
        out.push_back(p);
    }
    {
        FormParticulars p;
        p.table = "gjj222";
        p.previous = "gjj221b";
        p.next = "gjj231b";
        p.subtotals.sums = {{"01", kTotal, rows(2, 33)}};
        p.subtotals.inRow = {{"x1", cells(2, 7)}};
        out.push_back(p);
    }
    {
        FormParticulars p;
        p.table = "gjj231";
        p.previous = "gjj222b";
        p.next = "gjj232b";
        p.subtotals.carried = rows(1, 9);
        p.subtotals.inRow = {{"x2", cells(3, 6)}, {"x7", cells(8, 15)}};
        out.push_back(p);
    }
    {
        FormParticulars p;
        p.table = "gjj232";
        p.previous = "gjj231b";
        p.next = "gjj24b";
        p.subtotals.carried = rows(1, 9);
        p.subtotals.inRow = {{"x1", cells(2, 7)}};
        out.push_back(p);
    }
    {
        FormParticulars p;
        p.table = "gjj24";
        p.previous = "gjj232b";
        p.next = "gjj25b";
        p.subtotals.sums = {{"01", kTotal, rows(2, 10)}};
        out.push_back(p);
    }
    {
        FormParticulars p =
            perMajor("gjj25", "gjj24b", "gjj261b", "是否招收在职人员攻读博士、硕士学位分专业（领域）学生？... ");
        graduate(p);
        p.perMajor.fillsOwnName = false;
        p.noMergeTooltip = true;
        std::vector<std::vector<Group>> blocks;
        for (const char* g : {"51", "52", "54", "55"})
            blocks.push_back({{g, "2"}});
        p.perMajor.plan = categoryPlan(blocks, {{"x3", cells(4, 6)}});
        out.push_back(p);
    }
    addNonDegree(out);
    {
        FormParticulars p;
        p.table = "gjj27";
        p.previous = "gjj264b";
        p.next = "gjj28b";
        p.locked = {{{"02"}, {"x1", "x2"}}};
        p.subtotals.sums = {{"03", "进修及培训:总  计", rows(4, 7)}};
        p.subtotals.carried = join(rows(1, 2), rows(8, 12));
        out.push_back(p);
    }
    {
        FormParticulars p;
        p.table = "gjj28";
        p.previous = "gjj27b";
        p.next = "gjj31b";
        p.locked = {{{"06", "07"}, {"x2"}}};
        p.subtotals.sums = {{"01", kTotal, rows(3, 7)}};
        p.subtotals.carried = join(rows(2, 2), rows(8, 18));
        p.subtotals.inRow = {{"x5", cells(6, 10)}};
        out.push_back(p);
    }
    addStaff(out);
    addResourcesAndSupplements(out);
    return out;
}

}  // namespace

std::string rowNumber(int position)
{
    return position < 10 ? "0" + std::to_string(position) : std::to_string(position);
}

std::string FormParticulars::caption() const
{
    const model::TableLayout& l = layout();
    return oneBlankCaption ? l.form + " " + l.title : l.caption2();
}

std::string rowKey(const model::TableLayout& layout)
{
    return layout.keyField.empty() ? std::string("bh") : layout.keyField;
}

std::string FormParticulars::keyField() const
{
    return rowKey(layout());
}

std::string FormParticulars::lastValueField() const
{
    const auto& v = layout().values;
    return v.empty() ? std::string() : v.back().field;
}

std::string FormParticulars::mergeTooltip() const
{
    return noMergeTooltip ? std::string() : "保存，分校合并" + layout().form + "表，功能键F10或ALT+M";
}

bool FormParticulars::isLocked(std::string_view key, std::string_view field) const
{
    const std::string k = engine::trim(key);
    auto in = [](const std::vector<std::string>& list, std::string_view v) {
        return list.empty() || std::find(list.begin(), list.end(), v) != list.end();
    };
    return std::any_of(locked.begin(), locked.end(),
                       [&](const LockedCells& c) { return in(c.rows, k) && in(c.fields, field); });
}

std::optional<CommandText> FormParticulars::command(CommandText pair) const
{
    for (const CommandText& c : commands)
        if (c.command == pair.command)
            return c.caption.empty() ? std::nullopt : std::optional<CommandText>(c);
    return pair;
}

const std::vector<FormParticulars>& allParticulars()
{
    static const std::vector<FormParticulars> all = build();
    return all;
}

const FormParticulars* findParticulars(std::string_view table)
{
    for (const FormParticulars& p : allParticulars())
        if (p.table == table)
            return &p;
    return nullptr;
}

const FormParticulars& particulars(std::string_view table)
{
    if (const FormParticulars* p = findParticulars(table))
        return *p;
    throw engine::TableError("表 " + std::string(table) + " 没有录入表单");
}

}  // namespace qv::forms
