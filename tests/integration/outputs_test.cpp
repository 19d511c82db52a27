// The programs that write their output into the table file already there:
// each writes into its own output again and again, fills an installed table
// of other widths, kinds of number and further fields through its own
// fields, and refuses another table's file in its place, naming it, and
// leaves it as it is.
#include "fixture.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/msglog.h"
#include "model/progs.h"
#include "synth/synth.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

struct Case {
    const char* what;
    progs::Args run;
    std::string output;  // folder and name in the install root
};

const std::vector<Case>& outputCases()
{
    static const std::vector<Case> cases = {
        {"a summary table", {"gengjz134"s, false}, "data/gjz134"},
        {"the cover sheet", {"gengjz11"s, false}, "data/gjz11"},
        {"a summary transcription", {"gglgjz134"s, false}, "local/glgjz134"},
        {"a base transcription",
         {"gglgjjal"s, false, "\\Quenvar\\data\\gjj231.dbf"s, "\\Quenvar\\local\\glgjj231.dbf"s, true, false},
         "local/glgjj231"},
        {"a print table", {"genpremp"s, "\\Quenvar\\local\\pgjj231"s, "gjj231"s}, "local/pgjj231"},
        {"a print table of a school's rows", {"genprdax"s, "\\Quenvar\\data\\gjj231"s, "\\Quenvar\\local\\pgjj231"s},
         "local/pgjj231"},
        {"a per-discipline table", {"genfkdy211"s}, "local/gjj211fk"},
        {"a basic-situation table", {"gengxjbqk"s}, "local/gxjbqk"},
        {"the full listing of the comparison with last year", {"chkgxhis1a"s}, "local/sndz"},
    };
    return cases;
}

// A case's program run once into its output made afresh in the shipped layout.
struct Shipped {
    Shipped(const fs::path& root, const Case& c)
        : program(std::get<std::string>(c.run.front())), args(c.run.begin() + 1, c.run.end()),
          out(root / (c.output + ".dbf")), layout(model::layout(fs::path(c.output).filename().string()))
    {
        model::createTable(layout, out.parent_path() / layout.name);
        again();
    }
    void again() const { progs::run(program, args); }

    std::string program;
    progs::Args args;
    fs::path out;
    const model::TableLayout& layout;
};

TEST_F(IntegrationTest, EveryProgramThatRefillsAnOutputRefusesAnotherTablesFileAndLeavesItAsItIs)
{
    const fs::path foreign = engine::dataDir() / "gjj231.dbf";
    for (const Case& c : outputCases()) {
        SCOPED_TRACE(c.what);
        const Shipped run(root.path(), c);  // run twice: a run refills its own output
        const fs::path& out = run.out;
        ASSERT_NO_THROW(run.again());

        fs::copy_file(foreign, out, fs::copy_options::overwrite_existing);
        const std::string before = readFile(out);
        try {
            run.again();
            ADD_FAILURE() << "written";
        } catch (const engine::TableError& e) {
            const std::string name = fs::path(c.output).filename().string();
            EXPECT_NE(std::string(e.what()).find("表文件 " + out.string() + " 不是表 " + name + "（"),
                      std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find("未写入该表；将该文件移走后再启动本系统，即重新建立表 " + name),
                      std::string::npos)
                << e.what();
        }
        EXPECT_EQ(readFile(out), before);
    }
}

// A small national set; the prints and the per-discipline table are of its
// first school.
void makeSet()
{
    synth::makeNational(synth::Options{40, 30, 5, {}, false});
    shell::setControl("xxdm1", {{"xxdm", std::string(model::openTable("gjj11").record(0).trimmed("xxdm"))}});
}

// What the run wrote into an output: each record's fields of the layout by
// name, texts as stored (GBK, trailing blanks off), numbers as values.
struct Written {
    std::vector<std::vector<std::string>> texts;
    std::vector<std::vector<engine::Decimal>> numbers;
};

Written writtenInto(const fs::path& file, const model::TableLayout& l)
{
    Written w;
    engine::Table t = engine::Table::open(file);
    for (std::size_t i = 0; i < t.size(); ++i) {
        const engine::Record r = t.record(i);
        std::vector<std::string> texts;
        std::vector<engine::Decimal> numbers;
        for (const engine::Field& f : l.fields) {
            if (f.type == engine::FieldType::Char)
                texts.push_back(engine::trimRight(std::string(r.bytes(t.field(f.name)))));
            else if (f.type == engine::FieldType::Numeric || f.type == engine::FieldType::Float)
                numbers.push_back(r.num(f.name));
        }
        w.texts.push_back(std::move(texts));
        w.numbers.push_back(std::move(numbers));
    }
    return w;
}

// The output installed again with fields of its own: every text of 20 bytes
// or more cut to 9 (names and labels cut, some inside a character), the first
// whole number a four-byte integer, every
// other number two digits wider with one decimal more, and a further field.
engine::Structure ownFields(const model::TableLayout& l)
{
    engine::Structure s;
    bool integer = false;
    for (engine::Field f : l.fields) {
        if (f.type == engine::FieldType::Char && f.width >= 20)
            f.width = 9;
        else if (f.type == engine::FieldType::Numeric && f.decimals == 0 && !integer) {
            f = engine::I(f.name);
            integer = true;
        } else if (f.type == engine::FieldType::Numeric || f.type == engine::FieldType::Float) {
            f.width += 2;
            ++f.decimals;
        }
        s.push_back(f);
    }
    s.push_back(engine::C("qvnote", 6));
    return s;
}

TEST_F(IntegrationTest, EveryProgramThatRefillsAnOutputFillsTheInstalledTableThroughItsOwnFields)
{
    makeSet();
    for (const Case& c : outputCases()) {
        SCOPED_TRACE(c.what);
        const Shipped run(root.path(), c);
        const fs::path& out = run.out;
        const model::TableLayout& l = run.layout;
        const Written shipped = writtenInto(out, l);
        ASSERT_FALSE(shipped.texts.empty());

        const engine::Structure own = ownFields(l);
        engine::Table::create(out.parent_path() / l.name, own);
        ASSERT_NO_THROW(run.again());
        const Written refilled = writtenInto(out, l);
        ASSERT_EQ(refilled.texts.size(), shipped.texts.size());
        EXPECT_EQ(refilled.numbers, shipped.numbers);
        engine::Table t = engine::Table::open(out);
        // The table keeps its own fields.
        const auto described = [](const engine::Structure& s) {
            std::string out;
            for (const engine::Field& f0 : s) {
                const engine::Field f = engine::storedField(f0);
                out += f.name + " " + static_cast<char>(f.type) + std::to_string(f.width) + "," +
                       std::to_string(f.decimals) + "; ";
            }
            return out;
        };
        EXPECT_EQ(described(t.structure()), described(own));
        for (std::size_t i = 0; i < shipped.texts.size(); ++i) {
            std::size_t k = 0;
            for (const engine::Field& f : l.fields)
                if (f.type == engine::FieldType::Char) {
                    const int width = own[static_cast<std::size_t>(t.field(f.name))].width;
                    EXPECT_EQ(refilled.texts[i][k], engine::trimRight(engine::fitGbk(shipped.texts[i][k], width)))
                        << "row " << i + 1 << " " << f.name;
                    ++k;
                }
            EXPECT_EQ(t.record(i).trimmed("qvnote"), "");
        }
    }
}

// A figure that does not fit the installed field is said, naming the table
// (a line of the run's log its file), the row and the field, and the output
// stays as it was.
TEST_F(IntegrationTest, AFigureThatDoesNotFitTheInstalledFieldIsSaidWithItsRowAndTheOutputStays)
{
    makeSet();
    int said = 0;
    for (const Case& c : outputCases()) {
        SCOPED_TRACE(c.what);
        const Shipped run(root.path(), c);
        const fs::path& out = run.out;
        const model::TableLayout& l = run.layout;
        // The first figure of two digits or more, in the order the run writes them.
        std::optional<std::pair<std::size_t, std::string>> wide;
        {
            engine::Table t = engine::Table::open(out);
            for (std::size_t i = 0; i < t.size() && !wide; ++i)
                for (const engine::Field& f : l.fields)
                    if ((f.type == engine::FieldType::Numeric || f.type == engine::FieldType::Float) && !wide &&
                        engine::trim(t.record(i).num(f.name).toString(0)).size() > 1) {
                        wide = {i, f.name};
                    }
        }
        if (!wide)
            continue;
        engine::Structure narrow = l.fields;
        for (engine::Field& f : narrow)
            if (f.name == wide->second)
                f = engine::N(f.name, 1);
        {
            engine::Table t = engine::Table::create(out.parent_path() / l.name, narrow);
            t.appendBlank().setNum(wide->second, engine::Decimal(7));
            t.save();
        }
        const std::string before = readFile(out);
        std::string line, named;
        try {
            model::MessageLog().clear();
            run.again();
            for (const std::string& l2 : model::MessageLog().lines())
                if (l2.find("放不下") != std::string::npos) {
                    line = l2;
                    named = "表文件 " + out.string();  // a line of the run's log names the file
                }
        } catch (const engine::TableError& e) {
            line = e.what();
            named = "表 " + l.name;
        }
        EXPECT_NE(line.find(named + " 第 " + std::to_string(wide->first + 1) + " 行的字段 " + wide->second +
                            " 放不下数值"),
                  std::string::npos)
            << line;
        // The basic-situation and per-discipline tables are emptied before they are built.
        if (l.name == "gxjbqk" || l.name == "gjj211fk")
            EXPECT_EQ(engine::Table::open(out).size(), 0u);
        else
            EXPECT_EQ(readFile(out), before);
        ++said;
    }
    EXPECT_GE(said, 6);  // all but the cover sheet, the blank print form and the listing
}

}  // namespace
}  // namespace qv::test
