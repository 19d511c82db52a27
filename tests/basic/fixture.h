// Install roots for the basic-situation tables: the menu, the printing
// module and the basic module registered, and a small set of schools of
// every kind with rows in the base tables the builders read.
#pragma once

#include "basic/basic.h"
#include "engine/text.h"
#include "model/msglog.h"
#include "report/report.h"
#include "shell/fixture.h"
#include "shell/menu.h"
#include "shell/patterns.h"
#include "support/pdftext.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qv::printing {
// Prepares a full install root for the basic-situation tests and offers the helpers they read
// results with. BasicTest registers the modules in SetUp; a test then calls addSchools() for the
// standard data or row() for single schools, and choose() for the grouping. After a build, rows(),
// names() and cell() open the result table and logLines() the message log. The expected figures in
// the tests are sums over these rows, so a change to a school or a cell has to be followed through
// there.
void registerModule();
}

namespace qv::test {

namespace fs = std::filesystem;

// Holds plain pointers and owns no text, so it must be filled from strings that outlive it, such
// as literals. An empty category stands for a school without one.
struct School {
    const char* code;
    const char* name;
    const char* prov;
    const char* type;
    const char* category;
    const char* sponsor;
};

// Regular institutions A to F and L, adult ones G to I, other private ones
// J and M, a research institute K.
inline const School A{"10001", "甲大学", "11", "11", "01", "360"};
// Sponsor 101 groups it as central, but not under the ministry as 360 does.
inline const School B{"10002", "乙学院", "12", "12", "02", "101"};
inline const School C{"10003", "丙专科学校", "11", "13", "06", "911"};
// Has no category on purpose: the regular table files it under 99 when grouping by category.
inline const School D{"10004", "丁职业学院", "12", "14", "", "812"};
// Type 21 is the case that enters the sums but not the school counter.
inline const School E{"10005", "戊分校", "11", "21", "01", "911"};
inline const School F{"10006", "己独立学院", "12", "22", "03", "999"};
// Has a row in gjj35 only, so a builder must be able to create its result row from that table
// alone.
inline const School L{"10007", "丑学院", "11", "12", "02", "101"};
// Sits in both worlds: row 04 of gjj231 puts it in the regular table, rows 06 and 07 in the adult
// one.
inline const School G{"50001", "庚职工大学", "11", "41", "", "911"};
inline const School H{"50002", "辛电视大学", "12", "46", "", "360"};
inline const School I{"50003", "壬其他机构", "11", "49", "", "811"};
inline const School J{"60001", "癸学历文凭", "11", "51", "", "999"};
inline const School M{"60002", "寅机构", "12", "52", "", "360"};
inline const School K{"80001", "子研究所", "12", "10", "", "101"};

using Cells = std::vector<std::pair<std::string, std::string>>;

// Members are static where they need no test state, so lambdas and loops in the tests can use them
// freely.
class BasicTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        shell::registerMenu();
        basic::registerModule();
        printing::registerModule();
        model::globals().setLock(false);
    }

    // Appends a row of `school` to a base table.
    static void row(const std::string& table, const School& s, const std::string& bh, const Cells& cells)
    {
        // The table is opened and saved for each row, so nothing stays open when a builder or a
        // test opens it next.
        engine::Table t = model::openTable(table);
        engine::Record r = t.appendBlank();
        r.setText("xxdm", s.code);
        r.setText("xxmc", s.name);
        r.setText("provcode", s.prov);
        r.setText("provname", std::string("省") + s.prov);
        r.setText("bxlx", s.type);
        r.setText("xzlb", s.category);
        r.setText("xxjbz", s.sponsor);
        // Made from the code, so a test can tell where a name came from: 360 gives 举办者360.
        r.setText("xxjbzname", std::string("举办者") + s.sponsor);
        r.setText("xz", "1");
        // `bh` is the row code within a base table; the builders choose by it which rows of a
        // school to read.
        r.setText("bh", bh);
        for (const auto& [f, v] : cells)
            r.setNum(f, engine::Decimal::parse(v));
        t.save();
    }

    // Students x8 (graduates), x3 (entrants), x16 (students) of a gjj231 row.
    static Cells students(const char* x8, const char* x3, const char* x16) { return {{"x8", x8}, {"x3", x3}, {"x16", x16}}; }

    // The schools above with their rows (the hand counts of the tests rest on them).
    static void addSchools()
    {
        // The graduate builder reads rows 01 to 03, the regular one 04 and 05, the adult one 06
        // and 07. Different figures in each row make a mix-up visible.
        row("gjj231", A, "01", students("1", "2", "3"));
        row("gjj231", A, "02", students("4", "5", "6"));
        row("gjj231", A, "03", students("0", "0", "1"));
        row("gjj231", A, "04", students("100", "200", "800"));
        row("gjj231", A, "05", students("10", "20", "80"));
        row("gjj231", A, "06", students("7", "8", "9"));
        // Graduates but no entrants and no students, the case that keeps the school out of the
        // graduate table.
        row("gjj231", B, "02", students("1", "0", "0"));
        row("gjj231", B, "04", students("50", "60", "250"));
        row("gjj231", C, "05", students("30", "40", "150"));
        row("gjj231", D, "04", students("30", "35", "120"));
        row("gjj231", E, "04", students("5", "6", "20"));
        row("gjj231", F, "04", students("20", "25", "100"));
        row("gjj231", G, "04", students("3", "4", "10"));
        row("gjj231", G, "06", students("40", "50", "200"));
        row("gjj231", G, "07", students("10", "10", "50"));
        row("gjj231", H, "06", students("100", "120", "500"));
        row("gjj231", I, "07", students("5", "5", "20"));
        row("gjj231", K, "01", students("2", "3", "9"));
        row("gjj231", K, "02", students("5", "6", "18"));

        // 丑学院 is missing here on purpose, see its row in gjj35.
        const std::vector<std::pair<School, std::vector<const char*>>> staff = {
            {A, {"1000", "900", "600"}}, {B, {"500", "450", "300"}}, {C, {"200", "180", "120"}},
            {D, {"150", "140", "90"}},   {E, {"40", "35", "20"}},    {F, {"100", "90", "60"}},
            {G, {"80", "70", "50"}},     {H, {"300", "250", "150"}}, {I, {"20", "20", "10"}},
            {J, {"30", "25", "15"}},     {M, {"10", "8", "5"}},      {K, {"60", "0", "0"}},
        };
        for (const auto& [s, v] : staff)
            row("gjj31", s, "01", {{"x1", v[0]}, {"x2", v[1]}, {"x3", v[2]}});
        // A second row code that must not be added: x4 stays 1000 and does not become 1400.
        row("gjj31", A, "02", {{"x1", "400"}});

        row("gjj35", A, "01", {{"x2", "100"}, {"x3", "200"}, {"x4", "200"}, {"x5", "80"}, {"x6", "20"}});
        row("gjj35", G, "01", {{"x2", "5"}, {"x3", "10"}, {"x4", "20"}, {"x5", "10"}, {"x6", "5"}});
        row("gjj35", L, "01", {{"x2", "1"}, {"x3", "2"}, {"x4", "3"}, {"x5", "4"}, {"x6", "5"}});
        row("gjj411", A, "01", {{"x1", "50000.50"}, {"x4", "120.25"}});
        row("gjj411", J, "01", {{"x1", "3000"}, {"x4", "5"}});
        row("gjj412", A, "01", {{"x1", "80000"}, {"x2", "20000"}});
        row("gjj42", A, "01", {{"x1", "300000"}});
        row("gjj42", H, "01", {{"x1", "10000"}});
        // x2, x5 and x8 stay unset because the builder adds up the cells on either side of them.
        row("gjj261", J, "01", {{"x1", "1"}, {"x3", "2"}, {"x4", "3"}, {"x6", "4"}, {"x7", "5"}, {"x9", "6"}});
        row("gjj37", A, "01", {{"x1", "150"}});
        // Must not reach the graduate total, since the school itself is left out there.
        row("gjj37", B, "01", {{"x1", "30"}});
        row("gjj37", K, "01", {{"x1", "20"}});
    }

    // The choice remains in force for later builds until it is set again.
    static void choose(const std::string& choice) { shell::setControl("flag1", {{"level3", choice}}); }

    // Returns a copy of the lines, so it has to be called again after another build.
    static std::vector<std::string> logLines() { return model::MessageLog().lines(); }

    // The rows of a basic-situation table: xxdm, xxmc (trailing blanks removed).
    static std::vector<std::pair<std::string, std::string>> rows(const std::string& table)
    {
        std::vector<std::pair<std::string, std::string>> out;
        engine::Table t = model::openTable(table);
        // Walks the rows in stored order, which is the print order under test, and does not look
        // at deletion marks.
        for (std::size_t i = 0; i < t.size(); ++i)
            out.emplace_back(t.record(i).trimmed("xxdm"), engine::trimRight(t.record(i).text("xxmc")));
        return out;
    }
    // The names of the rows, without blanks around them.
    static std::vector<std::string> names(const std::string& table)
    {
        std::vector<std::string> out;
        for (const auto& [code, name] : rows(table))
            out.push_back(engine::trim(name));
        return out;
    }
    // A field of the row named `name` (the first one), as text.
    static std::string cell(const std::string& table, const std::string& name, const std::string& field)
    {
        engine::Table t = model::openTable(table);
        // Refers into the structure of `t`, so the table has to stay open for as long as `f` is
        // used.
        const engine::Field& f = t.structure()[static_cast<std::size_t>(t.field(field))];
        for (std::size_t i = 0; i < t.size(); ++i) {
            const engine::Record r = t.record(i);
            // The first match wins, so labels that occur twice need rows() instead. Numbers are
            // printed with the decimals of the field: 80000 in a field with two gives "80000.00".
            if (engine::trim(r.text("xxmc")) == name)
                return f.type == engine::FieldType::Char ? r.trimmed(field) : r.num(field).toString(f.decimals);
        }
        // Records a failure but lets the test go on. Without it a missing row would pass for an
        // empty cell wherever "" is expected.
        ADD_FAILURE() << table << " has no row " << name;
        return {};
    }
};

}  // namespace qv::test
