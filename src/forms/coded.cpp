/*
 * Judges typed row codes against a catalogue and number ranges, and recomputes a school's head
 * rows from its detail rows. The judging works on its arguments alone and touches no table. The
 * stored rebuild first checks the catalogue and the table, then reads the school's rows, refreshes
 * their in-row sums, has headRows() compute the new set in memory, and replaces the old rows
 * before saving. Texts travel inside each Row, so the plan's text field must be loaded before
 * headRows() runs, while the school header fields are added to its result.
 */
#include "forms/coded.h"

#include "engine/text.h"
#include "model/layout.h"

#include <algorithm>
#include <map>

namespace qv::forms {

namespace {

// A row without cells counts as all zero.
bool allZero(const Row& r)
{
    return std::all_of(r.cells.begin(), r.cells.end(), [](const engine::Decimal& d) { return d.isZero(); });
}

// The number a code begins with, 0 when it begins with no digit.
long leadingNumber(const std::string& code)
{
    // Stops at the first non-digit or after nine digits, which keeps the value within a 32-bit
    // long: "12a3" gives 12 and "1234567890" gives 123456789.
    long v = 0;
    for (std::size_t i = 0; i < code.size() && i < 9 && code[i] >= '0' && code[i] <= '9'; ++i)
        v = v * 10 + (code[i] - '0');
    return v;
}

std::string textOf(const Row& r, const std::string& field)
{
    for (const auto& [f, v] : r.texts)
        if (f == field)
            return v;
    return {};
}

void setText(Row& r, const std::string& field, const std::string& value)
{
    // Overwriting an existing entry matters because textOf() returns the first match; a second
    // entry for the field would never be read.
    for (auto& [f, v] : r.texts)
        if (f == field) {
            v = value;
            return;
        }
    r.texts.emplace_back(field, value);
}

}  // namespace

CodeVerdict judgeCode(const FormParticulars& p, std::string_view typed,
                      const std::vector<std::pair<std::string, std::string>>& catalogue)
{
    const std::string code = engine::trim(typed);
    for (const auto& [c, name] : catalogue)
        if (c == code)
            return {true, name};
    // Both range ends are inclusive: with a range of 100 to 199, "150x" passes as 150. A code
    // without a leading digit counts as 0, so it passes only if a range includes 0.
    const long v = leadingNumber(code);
    for (const auto& [from, to] : p.coded.ranges)
        if (v >= from && v <= to)
            return {true, ""};
    return {};
}

bool isDetailRow(const HeadRowPlan& plan, const std::string& code)
{
    // The empty test must come first, since compare() from position 1 throws on an empty string.
    // "1001" is rejected for its "00", "1010" goes on to the class test, and so does a
    // one-character code.
    if (code.empty() || code.compare(1, 2, "00") == 0)
        return false;
    return std::any_of(plan.classes.begin(), plan.classes.end(),
                       [&](const std::string& c) { return c.find(code[0]) != std::string::npos; });
}

std::vector<Row> headRows(const std::vector<Row>& rows, const HeadRowPlan& plan,
                          const std::vector<std::pair<std::string, std::string>>& heads)
{
    std::vector<Row> details;
    for (const Row& r : rows)
        if (isDetailRow(plan, r.key))
            details.push_back(r);
    if (details.empty())
        return {};

    // The first detail row sets the width; every other detail row must have at least as many
    // cells, as the loop below indexes them unchecked.
    const std::size_t n = details.front().cells.size();
    std::map<char, std::vector<engine::Decimal>> sums;
    // Totals are kept per first character and combined per head later. With one cell each, 101
    // holding 5, 102 holding 7 and 201 holding 3 give 12 for '1' and 3 for '2'; a head with
    // classes "12" gets 15.
    for (const Row& d : details) {
        std::vector<engine::Decimal>& s = sums[d.key[0]];
        s.resize(n);
        for (std::size_t c = 0; c < n; ++c)
            s[c] += d.cells[c];
    }

    std::vector<Row> out;
    // Heads and class strings are paired by position, so the catalogue order must match the
    // plan's. The shorter list ends the loop.
    for (std::size_t h = 0; h < heads.size() && h < plan.classes.size(); ++h) {
        Row head = details.front();  // the school header of the detail rows
        head.key = heads[h].first;
        head.name = heads[h].second;
        head.cells.assign(n, engine::Decimal());
        for (char c : plan.classes[h])
            if (auto it = sums.find(c); it != sums.end())
                for (std::size_t i = 0; i < n; ++i)
                    head.cells[i] += it->second[i];
        const auto label = std::find_if(plan.labels.begin(), plan.labels.end(),
                                        [&](const auto& l) { return l.first == head.key; });
        // A labelled head keeps its name and takes the label as text. Any other head has its name
        // moved into the text field, leaving the name empty.
        if (label != plan.labels.end()) {
            setText(head, plan.textField, label->second);
        } else {
            setText(head, plan.textField, head.name);
            head.name.clear();
        }
        out.push_back(std::move(head));
    }
    // Marks where heads end and details begin. Heads carry a text of their own, so without this
    // boundary the text exception below would keep zero heads as well.
    const std::size_t headCount = out.size();
    for (Row& d : details)
        out.push_back(std::move(d));

    std::vector<Row> kept;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const Row& r = out[i];
        // A detail row holding a certificate number stays though its area is zero.
        const bool text = i >= headCount && !engine::trim(textOf(r, plan.textField)).empty();
        if (!allZero(r) || r.key == plan.keyRow || text)
            kept.push_back(r);
    }
    // Keys compare as strings, so "10" sorts before "9". Stability keeps a head ahead of a detail
    // row with the same code.
    std::stable_sort(kept.begin(), kept.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
    return kept;
}

HeadRowRun rebuildHeadRows(const FormParticulars& p, std::string_view school, bool merging)
{
    const model::TableLayout& layout = p.layout();
    const HeadRowPlan& plan = p.coded.heads;
    const std::string what = layout.form + (merging ? "无法分校合并" : "无法生成小计");
    if (!engine::Table::exists(model::tablePath(layout.catalogue)))
        return {"行名目录 " + layout.catalogue + " 不存在，" + what + "，数据没有改动！", false};
    std::vector<std::pair<std::string, std::string>> heads;
    for (const auto& row : catalogueRows(layout))
        if (!row.first.empty())
            heads.push_back(row);
    // headRows() would quietly build fewer heads from a short catalogue, so the run is refused
    // here, before any row is touched.
    if (heads.size() < plan.classes.size())
        return {"行名目录 " + layout.catalogue + " 中" + layout.form + "只有" + std::to_string(heads.size()) +
                    "行，应有" + std::to_string(plan.classes.size()) + "行，" + what + "，数据没有改动！",
                false};
    // Catalogue rows beyond the planned classes are ignored.
    heads.resize(plan.classes.size());

    std::optional<engine::Table> t = openExisting(layout);
    if (!t)
        return {"数据表 " + layout.name + " 不存在，" + what + "！", false};
    // Nothing to do without a school: no notice, and the grid may reopen. Missing tables have
    // already been reported by then.
    if (school.empty())
        return {};

    // These names run parallel to the cells of a Row: the position of a field here is its index in
    // cells. Each in-row sum target must be among them.
    const std::vector<std::string> fields = cellFields(layout);
    std::vector<Row> rows = schoolRows(*t, layout, school);
    const int text = t->field(plan.textField);
    for (Row& r : rows) {
        setText(r, plan.textField, engine::trimRight(t->record(r.source).text(text)));
        // The in-row sums are stored at once, whatever follows.
        setInRowSums(r, plan.inRow, fields);
        engine::Record rec = t->record(r.source);
        for (const InRowSum& s : plan.inRow) {
            const std::size_t c = static_cast<std::size_t>(
                std::find(fields.begin(), fields.end(), s.target) - fields.begin());
            rec.setNum(s.target, r.cells[c]);
        }
    }

    std::vector<Row> rebuilt = headRows(rows, plan, heads);
    if (rebuilt.empty()) {
        // Even without detail rows the in-row sums were set on the records above, and this save
        // keeps them.
        t->save();
        return {merging ? "此学校无分专业数据，不需要合并。" : "此学校无分专业数据，无法生成小计。", true};
    }
    // Every row carries the school header of the first detail row.
    const auto first = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return isDetailRow(plan, r.key); });
    // A non-empty rebuild proves that a detail row exists, so first is valid. Its header is read
    // before the school's rows are replaced.
    engine::Record h = t->record(first->source);
    for (Row& r : rebuilt)
        for (const std::string& f : model::schoolHeaderNames())
            setText(r, f, h.trimmed(f));
    replaceSchoolRows(*t, layout, school, rebuilt);
    t->save();
    return {};
}

}  // namespace qv::forms
