// Install roots for the exchange tests: schools and base-table rows made to
// order, exchange folders, the level of use, the receipt report.
#pragma once

#include "exchange/exchange.h"
#include "exchange/module.h"
#include "model/msglog.h"
#include "model/install.h"
#include "shell/fixture.h"
#include "support/others.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qv::test {

namespace fs = std::filesystem;

class ExchangeTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        exchange::registerModule();
    }

    void TearDown() override
    {
        releaseLock();
        engine::setRoot(root.path());
        ShellTest::TearDown();
    }

    // A file held by another program until releaseLock (or the end of the test).
    void lockByAnotherProgram(const fs::path& file) { held_.hold(file); }
    void releaseLock() { held_.release(); }

    // Runs `body` as a user whom the modes of files stop (qv::test::asAnotherUser).
    bool asAnotherUser(const std::function<void()>& body) { return test::asAnotherUser(root.path(), body); }

    // Switches to another install root with its tree and shipped tables.
    static void useRoot(const fs::path& r)
    {
        engine::setRoot(r);
        engine::ensureTree();
        model::installShipped();
    }

    static void setLevel(const std::string& level, const std::string& dist = "", const std::string& distName = "",
                         const std::string& school = "")
    {
        shell::setControl("flag1", {{"level1", level}, {"dist1", dist}, {"distna1", distName}, {"xxdm", school}});
    }

    struct School {
        std::string code, name, prov = "11", bxlx = "11", xxjbz = "360", xzlb = "01";
    };

    // A row of gjj11 with every field the code merge reads.
    static void addSchool(const School& s, const std::string& jgdm = "")
    {
        engine::Table t = model::openTable("gjj11");
        engine::Record r = t.appendBlank();
        r.setText("xxdm", s.code);
        r.setText("xxmc", s.name);
        r.setText("provcode", s.prov);
        r.setText("provname", "省" + s.prov);
        r.setText("bxlx", s.bxlx);
        r.setText("bxlxname", s.bxlx + "类型");
        r.setText("xzlb", s.xzlb);
        r.setText("xxjbz", s.xxjbz);
        r.setText("xxjbzname", s.xxjbz + "举办者");
        r.setText("xz", "4");
        r.setText("tbr", "填表人" + s.code);
        r.setText("jgdm", jgdm);
        t.save();
    }

    // A school's rows of a base table: the key row and `more` rows after
    // it, with figures that tell the school and the row apart; memo fields
    // hold a text of the school.
    static void fillRows(engine::Table& t, const std::string& table, const School& s, int more = 2, bool keyRow = true)
    {
        const exchange::KeyRow key = exchange::keyRowOf(table);
        const int rows = table == "gjj91" || table == "gjj93" ? 1 : 1 + more;
        for (int i = keyRow ? 0 : 1; i < rows; ++i) {
            engine::Record r = t.appendBlank();
            r.setText("xxdm", s.code);
            r.setText("xxmc", s.name);
            r.setText("provcode", s.prov);
            r.setText("bxlx", s.bxlx);
            r.setText("xxjbz", s.xxjbz);
            if (i == 0)
                r.setText(key.field, key.value);
            else
                r.setText(key.field, key.field == "zydm" ? "1" + std::to_string(10 + i) + "080100" : std::to_string(10 + i));
            for (const engine::Field& f : t.structure()) {
                if (f.type == engine::FieldType::Numeric && f.name[0] == 'x')
                    r.setNum(f.name, engine::Decimal((s.code.size() > 3 ? std::stol(s.code.substr(3)) : 0) * 10 + i));
                if (f.type == engine::FieldType::Memo)
                    r.setMemo(f.name, "说明" + s.code + "：多行\n备注");
            }
        }
    }

    static void addRows(const std::string& table, const School& s, int more = 2, bool keyRow = true)
    {
        engine::Table t = model::openTable(table);
        fillRows(t, table, s, more, keyRow);
        t.save();
    }

    // An exchange file of a folder with the layout of ours (or `fields`), the
    // schools' rows in it.
    static void incoming(const fs::path& folder, const std::string& table, const std::vector<School>& schools,
                         engine::Structure fields = {}, const std::string& file = {})
    {
        fs::create_directories(folder);
        engine::Table t = engine::Table::create(folder / (file.empty() ? table : file),
                                                fields.empty() ? model::layout(table).fields : fields);
        for (const School& s : schools)
            fillRows(t, table, s);
        t.save();
    }

    // Removes a school's rows from a table of ours.
    static void deleteCode(const std::string& table, const std::string& code)
    {
        engine::Table t = engine::Table::open(engine::dataDir() / table, engine::OpenMode::Exclusive);
        t.remove([&](const engine::Record& r) { return r.trimmed("xxdm") == code; });
        t.pack();
        t.save();
    }

    // Every field of every live row of a school, in stored order.
    static std::vector<std::string> rowsOf(const std::string& table, const std::string& code,
                                           const fs::path& folder = {})
    {
        engine::Table t = engine::Table::open(folder.empty() ? engine::dataDir() / table : folder / table);
        std::vector<std::string> out;
        for (std::size_t i = 0; i < t.size(); ++i) {
            engine::Record r = t.record(i);
            if (r.deleted() || r.trimmed("xxdm") != code)
                continue;
            std::string line;
            for (int f = 0; f < static_cast<int>(t.structure().size()); ++f)
                line += (t.structure()[static_cast<std::size_t>(f)].type == engine::FieldType::Memo ? r.memo(f)
                                                                                                   : r.text(f)) +
                        "|";
            out.push_back(line);
        }
        return out;
    }

    static std::size_t live(const std::string& table, const fs::path& folder = {})
    {
        engine::Table t = engine::Table::open(folder.empty() ? engine::dataDir() / table : folder / table);
        return t.count([](const engine::Record& r) { return !r.deleted(); });
    }

    static std::set<std::string> codes(const std::string& table, const fs::path& folder = {})
    {
        engine::Table t = engine::Table::open(folder.empty() ? engine::dataDir() / table : folder / table);
        std::set<std::string> out;
        for (std::size_t i = 0; i < t.size(); ++i)
            if (!t.record(i).deleted())
                out.insert(t.record(i).trimmed("xxdm"));
        return out;
    }

    static std::vector<std::string> log() { return model::MessageLog().lines(); }

    static void clearLog()
    {
        model::MessageLog l;
        l.clear();
        l.save();
    }

    static bool logHas(const std::string& line)
    {
        const auto l = log();
        return std::find(l.begin(), l.end(), line) != l.end();
    }

    // The lines of the log below the title of a table's report, up to the
    // next table's title or missing-file lines (or the end).
    static std::vector<std::string> tableReport(const std::string& table)
    {
        const auto l = log();
        std::vector<std::string> out;
        bool in = false;
        for (const std::string& line : l) {
            if (line == table + ".dbf===>数据接收报告") {
                in = true;
                continue;
            }
            if (in && (line.find(".dbf===>数据接收报告") != std::string::npos || line.rfind("??[", 0) == 0))
                break;
            if (in)
                out.push_back(line);
        }
        while (!out.empty() && out.back().empty())
            out.pop_back();
        return out;
    }

    // Every entry of a folder, hidden ones included: a file by its size and
    // a digest of its bytes, a folder as "<folder>".
    static std::map<std::string, std::string> entries(const fs::path& dir)
    {
        std::map<std::string, std::string> out;
        for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
            const std::string b = e.is_directory() ? std::string() : readFile(e.path());
            out[e.path().filename().string()] =
                e.is_directory() ? "<folder>" : std::to_string(b.size()) + " " + std::to_string(std::hash<std::string>{}(b));
        }
        return out;
    }

    // What a send of every base table left in `folder`, for a test of the
    // next send stopped at gjj231: its files (entries), a limit on file sizes
    // under which writes stop at gjj231.dbf alone (its largest file), and
    // the sound bytes of data/gjj231.dbf. A school is added to gjj211, so
    // that the next send differs from it.
    struct EarlierSend {
        std::map<std::string, std::string> files;
        std::uintmax_t below = 0;
        fs::path source;
        std::string sound;
    };
    static EarlierSend earlierSend(const fs::path& folder)
    {
        EarlierSend e{entries(folder), 0, engine::dataDir() / "gjj231.dbf", {}};
        EXPECT_EQ(e.files.size(), 34u);
        std::uintmax_t others = 0;
        for (const fs::directory_entry& f : fs::directory_iterator(folder))
            if (f.path().filename() != "gjj231.dbf")
                others = std::max(others, f.file_size());
        const std::uintmax_t largest = fs::file_size(folder / "gjj231.dbf");
        EXPECT_LT(others, largest) << "gjj231.dbf is not the largest file";
        e.below = (others + largest) / 2;
        addRows("gjj211", {"10009", "新学校"});
        e.sound = readFile(e.source);
        return e;
    }

    // A copy of a table's file (and memo) into a folder.
    static void copyTable(const std::string& table, const fs::path& to)
    {
        fs::create_directories(to);
        for (const char* ext : {".dbf", ".fpt"})
            if (fs::exists(engine::dataDir() / (table + ext)))
                fs::copy_file(engine::dataDir() / (table + ext), to / (table + ext), fs::copy_options::overwrite_existing);
    }

    // Bytes of a file.
    static std::string bytes(const fs::path& p) { return readFile(p); }

private:
    HeldFile held_;
};

}  // namespace qv::test
