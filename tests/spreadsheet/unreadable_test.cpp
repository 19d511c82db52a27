// A table file that a spreadsheet transfer cannot read (cut short, a header
// that lies, held by another program, one this user may not read, a figure
// that is no number) is one line naming the file, what is wrong, that the
// table was not transferred and its workbook not made (nor printed), and
// what to do; the transfer goes on with its next table, and every other
// workbook is the one it writes over sound tables.
#include "spreadsheet/fill.h"
#include "spreadsheet/fixture.h"
#include "spreadsheet/older.h"
#include "spreadsheet/plain.h"

#include "engine/paths.h"
#include "shell/msgwin.h"
#include "support/others.h"
#include "support/tempdir.h"
#include "xls/template.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>

namespace qv::spreadsheet::test {
namespace {

using qv::test::readFile;
using qv::test::writeFile;

// The first numeric field of a table and what is planted in it: "12a4"
// padded to the field's width, in the first record.
struct Planted {
    // The bytes are the field as it stands in the record, padding included, because the message
    // expected later quotes it at full width.
    std::string field, bytes;
};

// The table must have a record, since the first one is written to. Fields narrower than four are
// passed over because "12a4" would run into the next field; a width of 6 gives "12a4" and two
// blanks. Without a fitting field the file stays as it was and nullopt is returned.
std::optional<Planted> plantFigure(const fs::path& file)
{
    engine::Table t = engine::Table::open(file, engine::OpenMode::Exclusive);
    for (const engine::Field& f : t.structure())
        if (f.type == engine::FieldType::Numeric && f.width >= 4) {
            Planted p{f.name, "12a4" + std::string(static_cast<std::size_t>(f.width - 4), ' ')};
            // The bytes go straight into the record buffer at the field's offset, and exactly the
            // field's width is copied, so the neighbouring fields keep their values.
            std::memcpy(t.recordBytes(0) + t.fieldOffset(t.field(f.name)), p.bytes.data(), p.bytes.size());
            t.save();
            return p;
        }
    return std::nullopt;
}

// What the remedy of a damaged file says, by its table: one users key or
// receive is restored, one of the program's own made anew.
std::string restoreOrRemake(const std::string& table)
{
    // rfind with position 0 tests the beginning of the name. glgjj231 therefore falls under the
    // second remedy although it contains gjj.
    return table.rfind("gjj", 0) == 0 ? "请从备份恢复该文件，或重新接收该表"
                                      : "将该文件移走后再启动本系统，即重新建立表 " + table;
}

// Collects what one transfer told out of the lists that grow through the whole test, whether it
// ran in the usual way or as another user.
class Unreadable : public SheetTest {
protected:
    // What a transfer told of the table it could not read, and printed.
    struct Told {
        std::vector<std::pair<std::string, ui::WaitEnd>> notes;
        std::vector<std::string> boxes;
        std::vector<std::string> printed;
    };

    // The arguments are the lengths of the three lists before the run, so what earlier transfers
    // told is left out. A caller must take them before it starts the transfer.
    Told told(std::size_t notesFrom, std::size_t boxesFrom, std::size_t printedFrom) const
    {
        Told t;
        t.notes.assign(notes.begin() + static_cast<std::ptrdiff_t>(notesFrom), notes.end());
        for (std::size_t i = boxesFrom; i < asked.size(); ++i)
            t.boxes.push_back(asked[i].text);
        for (std::size_t i = printedFrom; i < printed.size(); ++i)
            t.printed.push_back(printed[i].workbook);
        return t;
    }

    // Runs `run` as a user whom the modes of files stop; what it told is
    // read back from a file it writes.
    Told toldAsAnotherUser(const std::function<void()>& run)
    {
        const fs::path said = root / "said";
        // A file left by an earlier run would otherwise be read as the account of this one.
        fs::remove(said);
        const std::size_t n = notes.size(), b = asked.size(), p = printed.size();
        EXPECT_TRUE(qv::test::asAnotherUser(root.path(), [&] {
            run();
            const Told t = told(n, b, p);
            std::ofstream out(said, std::ios::binary);
            // Each item is kind, way of ending, text, closed by \x1e. A newline could not close
            // it, because the box texts contain newlines. Boxes and printed names leave the middle
            // part empty, so that one reading serves all three kinds.
            for (const auto& [text, end] : t.notes)
                out << "note\t" << static_cast<int>(end) << '\t' << text << '\x1e';
            for (const std::string& text : t.boxes)
                out << "box\t\t" << text << '\x1e';
            for (const std::string& w : t.printed)
                out << "printed\t\t" << w << '\x1e';
            if (!out)
                throw std::runtime_error("said");
        }));
        Told t;
        // If the run left no account, the result is empty, and the caller's checks for the
        // expected line fail.
        const std::string all = fs::exists(said) ? readFile(said) : std::string();
        // Each turn takes the text up to the next \x1e, so an unfinished item at the end is
        // dropped. The text begins after the second tab and may hold tabs itself.
        for (std::size_t at = 0, end; (end = all.find('\x1e', at)) != std::string::npos; at = end + 1) {
            const std::string item = all.substr(at, end - at);
            const auto t1 = item.find('\t'), t2 = item.find('\t', t1 + 1);
            const std::string kind = item.substr(0, t1), text = item.substr(t2 + 1);
            if (kind == "note")
                t.notes.emplace_back(text, static_cast<ui::WaitEnd>(std::stoi(item.substr(t1 + 1, t2 - t1 - 1))));
            else if (kind == "box")
                t.boxes.push_back(text);
            else
                t.printed.push_back(text);
        }
        return t;
    }
};

// Every transfer, over each kind of table file it cannot read.
TEST_F(Unreadable, EveryTransferSaysTheTableItCannotReadAndGoesOn)
{
    setLevel("3", "11", "北京", "10002");
    // Each family gets rows in the table to be damaged and in a second one, so there is data that
    // must still come through. The damaged table needs at least one record, for plantFigure writes
    // into the first.
    addRows("gjj231", "10002", "11", 3);
    addRows("gjj24", "10002", "11", 2);
    addRows("gjj11", "10002", "11", 1);
    addRowsAt(engine::localDir() / "glgjj231", "10002", "11", 3);
    addRowsAt(engine::localDir() / "glgjj24", "10001", "11", 2);
    addRows("gjz131", "", "11", 3);
    addRows("gjz12", "", "11", 2);
    addRowsAt(engine::localDir() / "glgjz211", "", "11", 3);
    addRowsAt(engine::localDir() / "glgjz12", "", "11", 2);
    fs::create_directories(engine::receiveDir());
    // excel1 reads its table from the receive directory, so damaging this copy leaves the table in
    // the data directory sound.
    fs::copy_file(model::tablePath("gjj11").string() + ".dbf", engine::receiveDir() / "gjj11.dbf");

    // How a transfer tells of a table it did not transfer.
    enum class Way { Note, EndBox, Box };
    // One window or older program, with the workbook that must be absent when its table cannot be
    // read. The way tells whether the line comes as a note of its own, in one box at the end under
    // a heading, or as a box by itself.
    struct Transfer {
        std::string what;
        std::string table;  // the file it cannot read, by name
        fs::path source;
        std::string output;
        bool printed = false;
        Way way = Way::Note;
        std::function<void(const fs::path& folder)> run;
    };
    std::vector<Transfer> transfers;
    // The table of each family that is damaged.
    const auto damagedIn = [](Family f) -> std::string {
        // These are the tables given three rows above. The last branch serves the summary
        // transcriptions.
        return f == Family::Base                ? "gjj231"
               : f == Family::BaseTranscription ? "glgjj231"
               : f == Family::Summary           ? "gjz131"
                                                : "glgjz211";
    };
    const auto sourceOf = [](const std::string& table) {
        return table.rfind("gl", 0) == 0 ? engine::localDir() / table : engine::dataDir() / table;
    };
    for (const FillSpec& spec : fillSpecs()) {
        const std::string table = damagedIn(spec.family);
        // The choice names the table without its gl, so glgjj231 is chosen as gjj231; the prefix
        // of the workbook's name comes from the family instead.
        const std::string chosen = table.substr(table.rfind("gl", 0) == 0 ? 2 : 0);
        const bool printing = spec.scope == FillScope::AllPrinted;
        // The function keeps a reference to spec and runs long after this loop, so the list behind
        // fillSpecs() has to outlive the test's transfers. The same holds for plainSpecs() below.
        transfers.push_back(
            {std::string(spec.window), table, sourceOf(table), std::string(fillFamily(spec.family).output) + chosen + ".xls",
             printing, Way::Note, [this, &spec, chosen](const fs::path& folder) {
                 FillJob job;
                 job.spec = &spec;
                 job.folder = folder;
                 job.chosen = spec.scope == FillScope::One ? chosen : std::string();
                 job.school = "10002";
                 job.trash = shell::moveToTrash;
                 job.print = [this](xls::TemplateWorkbook& wb) {
                     // Nothing is sent to a printer; the workbook's name is noted, and the names
                     // noted are compared after each run.
                     printed.push_back({fs::path(wb.name()).filename().string(), 1, 0, 0});
                 };
                 runFill(job);
             }});
    }
    for (const PlainSpec& spec : plainSpecs()) {
        const std::string table = damagedIn(spec.family);
        // A plain copy names its workbook after the whole table name, gl included, and tells of
        // unreadable tables in one box at the end.
        transfers.push_back({std::string(spec.window), table, sourceOf(table), table + ".xls", false, Way::EndBox,
                             [&spec](const fs::path& folder) {
                                 PlainJob job;
                                 job.spec = &spec;
                                 job.folder = folder;
                                 job.trash = shell::moveToTrash;
                                 copyPlain(job);
                             }});
    }
    // The older programs write into xls: their files are moved on into the folder.
    const auto fromXls = [](const std::function<void()>& program) {
        // program is captured by value, since the parameter is a reference to a temporary that is
        // gone when the transfer runs. Moving every file out leaves the xls directory empty for
        // the next run, so each folder holds the work of one run.
        return [program](const fs::path& folder) {
            program();
            for (const fs::directory_entry& e : fs::directory_iterator(engine::xlsDir()))
                fs::rename(e.path(), folder / e.path().filename());
        };
    };
    transfers.push_back({"excel1", "gjj11", engine::receiveDir() / "gjj11", "gjj11.xls", false, Way::Box,
                         fromXls([] { copyReceivedCodeTable(shell::moveToTrash); })});
    transfers.push_back({"excel2", "gjz131", engine::dataDir() / "gjz131", "dgjz131.xls", false, Way::Note,
                         fromXls([] { fillSummaryTemplatesInXls(shell::moveToTrash); })});

    // Declared outside the loops because the damage captures it by reference and the file must
    // stay held after make returns, until the transfer has ended.
    qv::test::HeldFile held;
    struct Damage {
        const char* what;
        // Damages the file; the fault the line names, or nullopt where it does not apply.
        std::function<std::optional<std::string>(const fs::path& file)> make;
        std::function<std::string(const std::string& table)> remedy;
        bool anotherUser = false;
    };
    const std::vector<Damage> damages = {
        {"cut short",
         [](const fs::path& f) -> std::optional<std::string> {
             // The header still counts all the records, so ten bytes fewer put the count and the
             // length of the file at odds.
             fs::resize_file(f, fs::file_size(f) - 10);
             return "文件 " + f.string() + " 不是有效的表文件：文件被截断（记录数与文件长度不符）";
         },
         restoreOrRemake},
        {"a header that lies about the record length",
         [](const fs::path& f) -> std::optional<std::string> {
             std::string b = readFile(f);
             // Bytes 10 and 11 of a dbf header are the record length, low byte first; they become
             // 16, which is not the sum of the field widths. The string is given its length
             // because the zero byte would otherwise end it after one.
             b.replace(10, 2, std::string("\x10\x00", 2));
             writeFile(f, b);
             return "文件 " + f.string() + " 不是有效的表文件：记录长度与字段宽度之和不符";
         },
         restoreOrRemake},
        {"held by another program",
         [&held](const fs::path& f) -> std::optional<std::string> {
             held.hold(f);
             return "表文件 " + f.string() + " 正被独占使用，无法打开";
         },
         [](const std::string&) { return std::string("请先退出正在使用该表的程序，再重新运行"); }},
        {"not to be read by this user",
         [](const fs::path& f) -> std::optional<std::string> {
             // File modes do not stop a privileged user, so this case runs the transfer as another
             // user; under such an account it would otherwise simply read the file.
             fs::permissions(f, fs::perms::none);
             return "无法打开表文件 " + f.string() + "（没有访问权限）";
         },
         [](const std::string&) { return std::string("请更改该文件的权限，使本系统能读取它，再重新运行"); }, true},
        {"a figure that is no number",
         [](const fs::path& f) -> std::optional<std::string> {
             // The school is read in a scope of its own, so this table object is gone before
             // plantFigure opens the file for exclusive use. A table without xxdm, or with a blank
             // one, gives a message without the school part.
             const std::string school = [&] {
                 engine::Table t = engine::Table::open(f);
                 return t.fieldIndex("xxdm") < 0 ? std::string() : t.record(0).trimmed("xxdm");
             }();
             const std::optional<Planted> p = plantFigure(f);
             if (!p)
                 return std::nullopt;
             return "表文件 " + f.string() + " 第 1 条记录" + (school.empty() ? "" : "（学校 " + school + "）") +
                    "的字段 " + p->field + " 不是数值：\"" + p->bytes + "\"";
         },
         [](const std::string&) { return std::string("请改正该表中的这一数值，或重新接收该表"); }},
    };

    for (std::size_t i = 0; i < transfers.size(); ++i) {
        const Transfer& x = transfers[i];
        const fs::path file = x.source.string() + ".dbf";
        // The sound bytes are kept in memory; every damage starts from them, and they are put back
        // at the end.
        const std::string sound = readFile(file);
        // Over sound tables first.
        const fs::path soundFolder = folder / (std::to_string(i) + "-sound");
        fs::create_directories(soundFolder);
        const std::size_t p0 = printed.size();
        x.run(soundFolder);
        const Files soundFiles = filesIn(soundFolder);
        // Unless the workbook is made over sound tables, its absence after the damage would prove
        // nothing.
        ASSERT_TRUE(soundFiles.count(x.output)) << x.what;
        std::vector<std::string> soundPrinted;
        for (std::size_t k = p0; k < printed.size(); ++k)
            soundPrinted.push_back(printed[k].workbook);
        EXPECT_EQ(std::count(soundPrinted.begin(), soundPrinted.end(), x.output), x.printed ? 1 : 0) << x.what;
        // What remains is what a damaged run must print: every other workbook, in the same order.
        soundPrinted.erase(std::remove(soundPrinted.begin(), soundPrinted.end(), x.output), soundPrinted.end());

        for (const Damage& d : damages) {
            SCOPED_TRACE(x.what + ", " + d.what);
            // The mode comes first, because a file left without permissions could not be written
            // back.
            fs::permissions(file, static_cast<fs::perms>(0644));
            writeFile(file, sound);
            const std::optional<std::string> fault = d.make(file);
            if (!fault) {
                writeFile(file, sound);
                continue;
            }
            // Not read in the case without permissions, since this process may be barred from the
            // file as well.
            const std::string damaged = d.anotherUser ? std::string() : readFile(file);
            // A new folder for each transfer and damage, such as "0-cut short", keeps overwrite
            // questions out of the boxes that are compared below.
            const fs::path out = folder / (std::to_string(i) + "-" + d.what);
            fs::create_directories(out);
            const std::size_t n = notes.size(), b = asked.size(), p = printed.size();
            Told t;
            if (d.anotherUser) {
                t = toldAsAnotherUser([&] { x.run(out); });
            } else {
                EXPECT_NO_THROW(x.run(out));
                t = told(n, b, p);
            }
            // The file is let go before it is read again or restored for the next damage.
            held.release();

            // The line is the fault, the table, its workbook and the remedy. For excel1 it names
            // table gjj11 and gjj11.xls; windows that print also say that the workbook was not
            // printed.
            const std::string line = *fault + "，表 " + x.table + " 未传送，EXCEL文件 " + x.output + " 未生成" +
                                     (x.printed ? "也未打印" : "") + "；" + d.remedy(x.table);
            switch (x.way) {
            case Way::Note:
                ASSERT_FALSE(t.notes.empty());
                // Other notes may stand beside it, so the line is counted: exactly once, and
                // closed by a key or a click rather than passing by itself.
                EXPECT_EQ(std::count(t.notes.begin(), t.notes.end(), std::pair(line, ui::WaitEnd::KeyOrClick)), 1)
                    << line << "\n" << ::testing::PrintToString(t.notes);
                EXPECT_TRUE(t.boxes.empty()) << ::testing::PrintToString(t.boxes);
                EXPECT_EQ(t.notes.back().first, "完成！");
                break;
            case Way::EndBox:
                // The whole list is compared, so a second box of any kind fails as well.
                EXPECT_EQ(t.boxes, std::vector<std::string>{"下列表无法读取，未传送到EXCEL：\n" + line});
                ASSERT_FALSE(t.notes.empty());
                EXPECT_EQ(t.notes.back().first, "完成！");
                break;
            case Way::Box:
                EXPECT_EQ(t.boxes, std::vector<std::string>{line});
                break;
            }
            // Every other workbook as over sound tables; none half made.
            EXPECT_EQ(filesIn(out), without(soundFiles, x.output));
            EXPECT_EQ(t.printed, soundPrinted);
            fs::permissions(file, static_cast<fs::perms>(0644));
            // The transfer must leave the damaged file byte for byte as it found it.
            if (!d.anotherUser)
                EXPECT_EQ(readFile(file), damaged);
        }
        // Several transfers read the same table, and the next one takes its sound bytes from this
        // file.
        writeFile(file, sound);
    }
}

}  // namespace
}  // namespace qv::spreadsheet::test
