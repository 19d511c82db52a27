/*
 * Builds the two-province fixture and runs the comparison that the summary transcription tests
 * share. A data set is generated, its two busiest provinces become units of prov_cod, and each
 * builder and member then runs over the whole of it. The unit lines are held in memory while the
 * base tables on disk are narrowed to one province at a time and the builders run again for
 * comparison. The provinces passed to the comparison must therefore be the two units that prov_cod
 * holds at that moment.
 */
#include "sumtrans/units.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "model/layout.h"
#include "synth/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace qv::transcription::test {

namespace fs = std::filesystem;
using summary::test::header;
using summary::test::operator+;

namespace {

// Every base table keeps only the rows of province `code`.
void keepProvince(const std::string& code)
{
    for (const model::TableLayout* l : model::layoutsOf(model::TableKind::Base)) {
        if (!engine::Table::exists(model::tablePath(l->name)))
            continue;
        engine::Table t = model::openTable(l->name, engine::OpenMode::Exclusive);
        // The predicate picks the rows to drop, so rows with a blank provcode go too. The change
        // is made on disk, and the caller has to restore the tables.
        t.remove([&](const engine::Record& r) { return r.trimmed("provcode") != code; });
        t.pack();
        t.save();
    }
}

// The two provinces with the most schools in gjj11, and whether a school
// lies outside them.
std::pair<std::vector<std::string>, bool> busiestProvinces()
{
    std::map<std::string, int> schools;
    engine::Table t = model::openTable("gjj11");
    for (std::size_t i = 0; i < t.size(); ++i)
        ++schools[t.record(i).trimmed("provcode")];
    std::vector<std::pair<int, std::string>> byCount;
    // Counts are negated so that an ascending sort puts the largest first, with ties going to the
    // lower code. Counts 11:5, 12:9, 13:5 sort as (-9,12), (-5,11), (-5,13), giving 12 and 11, and
    // true for the third province. With fewer than two provinces at() throws.
    for (const auto& [code, n] : schools)
        byCount.push_back({-n, code});
    std::sort(byCount.begin(), byCount.end());
    return {{byCount.at(0).second, byCount.at(1).second}, byCount.size() > 2};
}

}  // namespace

void setUnits(const std::vector<std::pair<std::string, std::string>>& units)
{
    engine::Table t = model::openTable("prov_cod", engine::OpenMode::Exclusive);
    t.zap();
    // Records follow the order of the list, and repeated codes or empty names are stored as given,
    // which lets tests set up such units.
    for (const auto& [code, name] : units) {
        engine::Record r = t.appendBlank();
        r.setText("code1", code);
        r.setText("name1", name + "教育厅");
        r.setText("name2", name);
    }
    t.save();
}

Matrix linesOf(Root& root, const std::string& table, const std::string& code)
{
    const Matrix all = root.figures(table);
    const Lines codes = root.column(table, "provcode");
    Matrix out;
    // Cells and codes are paired by position, so both reads must return the table's lines in the
    // same order.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (codes[i] == code)
            out.push_back(all[i]);
    return out;
}

Lines fieldOf(Root& root, const std::string& table, const std::string& field, const std::string& code)
{
    const Lines values = root.column(table, field);
    const Lines codes = root.column(table, "provcode");
    Lines out;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (codes[i] == code)
            out.push_back(values[i]);
    return out;
}

std::vector<const SummaryMember*> membersOf(std::string_view digits)
{
    std::vector<const SummaryMember*> out;
    for (const SummaryMember& m : summaryMembers()) {
        const std::string table = tableOf(m);
        // Index 3 is the first character after "gjz": "12" takes gjz12 and gjz211 but not gjz314.
        // The size test keeps that index valid.
        if (table.size() > 3 && digits.find(table[3]) != std::string_view::npos)
            out.push_back(&m);
    }
    return out;
}

std::vector<std::string> nationalDataSet(Root& root)
{
    synth::makeNational(synth::Options{200, 60, 3, {}});
    // The choice is made before 11413 is added, so that school has no influence on it.
    const auto [provinces, outside] = busiestProvinces();
    EXPECT_TRUE(outside);  // schools in no unit
    setUnits({{"00", "全国"}, {provinces[1], "乙省"}, {provinces[0], "甲省"}});
    // One of the schools the national members leave out of their institution lists.
    root.school("11413", {{"provcode", provinces[0]}, {"bxlx", "11"}, {"xxjbz", "360"}});
    root.row("gjj231", "11413", "01", {{16, 5}});
    return provinces;
}

UnitLines expectNationalLinesAreBuildersRows(Root& root, const std::vector<const SummaryMember*>& members,
                                             const std::vector<std::string>& provinces)
{
    UnitLines units;
    for (const SummaryMember* m : members) {
        SCOPED_TRACE(m->program);
        const summary::Builder& b = m->classification();
        const std::string out = "gl" + b.table;
        EXPECT_EQ(root.run(b.program), Lines{header(b.header.empty() ? b.table : b.header)});
        EXPECT_EQ(root.run(m->program), Lines{header(out)});
        const Matrix built = root.figures(b.table);
        EXPECT_EQ(linesOf(root, out, "00"), built);
        EXPECT_EQ(fieldOf(root, out, "bh", "00"), root.column(b.table, "bh"));
        EXPECT_EQ(fieldOf(root, out, "bhname", "00"), root.column(b.table, "bhname"));
        // Three lines per row: the nation and the two units, so 15 rows give 45 lines.
        EXPECT_EQ(root.figures(out).size(), static_cast<std::size_t>(3 * b.rows));
        // An all-zero table would let the comparisons pass without proving anything.
        EXPECT_NE(built, Matrix(built.size(), std::vector<long>(built[0].size()))) << "the data set leaves the table empty";
        // Copied now because a plain member and its "qg" member write the same table, and the next
        // run would replace these lines.
        for (const std::string& p : provinces)
            units[m->program][p] = linesOf(root, out, p);
        // Schools outside the units count in the national lines alone.
        EXPECT_NE(built, linesOf(root, out, provinces[0]) + linesOf(root, out, provinces[1]));
    }

    const fs::path data = fs::path(root.path("data", ""));
    const fs::path kept = fs::path(root.path("temp", "data-kept"));
    fs::remove_all(kept);
    fs::copy(data, kept, fs::copy_options::recursive);
    for (const std::string& p : provinces) {
        SCOPED_TRACE(p);
        keepProvince(p);
        for (const SummaryMember* m : members) {
            SCOPED_TRACE(m->program);
            const summary::Builder& b = m->classification();
            root.run(b.program);
            EXPECT_EQ(units[m->program][p], root.figures(b.table));
        }
        // Narrowing destroys the other province's rows, so the full data must be back before the
        // next pass. The folder is emptied first because fs::copy without an overwrite option
        // fails on existing files.
        fs::remove_all(data);
        fs::copy(kept, data, fs::copy_options::recursive);
    }
    return units;
}

}  // namespace qv::transcription::test
