/*
 * Gives the spreadsheet tests a private environment, input data and an independent view of the
 * results. SetUp redirects the data home, the wait texts and the printer into the test object, and
 * TearDown puts the printer and the data home back. Tests then fill tables with predictable rows
 * or write plain workbooks into `folder`, run the code under test, and compare what xlrd reads
 * with what the tables hold. The generated values follow from row, field and school, so a value
 * that lands in the wrong place shows up as a mismatch.
 */
#include "spreadsheet/fixture.h"

#include "engine/text.h"
#include "shell/control.h"
#include "shell/msgwin.h"
#include "xls/template.h"
#include "xls/workbook.h"
#include "xls/xlstest.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace qv::spreadsheet::test {

// The base set-up goes first because `root` is needed for the paths below.
void SheetTest::SetUp()
{
    ShellTest::SetUp();
    // The desktop trash lies below XDG_DATA_HOME. Pointing it into the test's root keeps moved
    // files out of the user's own trash and lets a test look for them.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((root.path() / "home").string()));
    ui::setWaitHandler([this](const std::string& text, ui::WaitEnd end) {
        waits.push_back(text);
        // Keeps the way the wait ends beside the text, which noted() compares. `waits` has the
        // texts alone, in order.
        notes.emplace_back(text, end);
    });
    // The previous printer is kept so that TearDown can restore it. The new one records the file
    // name, the page range and the last row instead of printing.
    oldPrinter_ = setWorkbookPrinter([this](xls::TemplateWorkbook& wb, int from, int to) {
        printed.push_back({fs::path(wb.name()).filename().string(), from, to, wb.view().lastRow});
    });
    shell::registerMessageWindows();
    registerModule();
    folder = root / "out";
    fs::create_directories(folder);
}

void SheetTest::TearDown()
{
    // The installed printer captures this object, so it has to be replaced before the object goes
    // away.
    setWorkbookPrinter(std::move(oldPrinter_));
    qunsetenv("XDG_DATA_HOME");
    ShellTest::TearDown();
}

// Counts from 1, as sheet columns do: the first field gives 1. A name that is not in the layout
// gives the number of fields plus one.
int SheetTest::column(const std::string& table, const std::string& field)
{
    const engine::Structure& fields = model::layout(table).fields;
    return static_cast<int>(std::find_if(fields.begin(), fields.end(),
                                         [&](const engine::Field& f) { return f.name == field; }) -
                            fields.begin()) +
           1;
}

// Writes field names into row 1 and one row per school below, the first school in row 2. Cells get
// a plain default by field type unless `put` takes them over.
fs::path SheetTest::writePlainFile(const std::string& table,
                                   const std::vector<std::pair<std::string, std::string>>& schools, const Put& put) const
{
    const engine::Structure& fields = model::layout(table).fields;
    xls::Workbook wb;
    xls::Sheet& sh = wb.addSheet(table);
    std::string records;
    for (std::size_t c = 0; c < fields.size(); ++c) {
        const engine::Field& f = fields[c];
        const int col = static_cast<int>(c) + 1;
        sh.setText(1, col, f.name);
        for (std::size_t k = 0; k < schools.size(); ++k) {
            const int row = static_cast<int>(k) + 2;
            // A returned string means that `put` has dealt with the cell, and its bytes are
            // collected as raw records; an empty string adds none. Without a value, or without a
            // `put`, the default below applies.
            if (std::optional<std::string> other = put ? put(sh, row, col) : std::nullopt)
                records += *other;
            else if (f.name == "xxdm")
                sh.setText(row, col, schools[k].first);
            else if (f.name == "provcode")
                sh.setText(row, col, schools[k].second);
            else if (f.type == engine::FieldType::Numeric)
                sh.setNumber(row, col, 1);
            else if (f.type == engine::FieldType::Logical)
                sh.setText(row, col, "T");
            else
                sh.setText(row, col, "11");
        }
    }
    const fs::path file = folder / (table + ".xls");
    // The collected records go into the finished bytes in one step, after all ordinary cells have
    // been written.
    qv::test::writeFile(file, xlstest::withRecords(wb.bytes(), records));
    return file;
}

// Replaces nothing but the listed fields of the control record flag1, from which the level and the
// school are taken.
void SheetTest::setLevel(const std::string& level, const std::string& dist, const std::string& distName,
                         const std::string& school)
{
    shell::setControl("flag1", {{"level1", level}, {"dist1", dist}, {"distna1", distName}, {"xxdm", school}});
}

namespace {

// A text of `width` bytes at most that tells the field and the row apart.
std::string textFor(const engine::Field& f, int field, int row)
{
    // For row 1 and field 5 this gives "36".
    const std::string digits = std::to_string(row * 31 + field);
    // The character in front takes two bytes in the table, so a width of 10 with the digits "36"
    // leaves six bytes for the field name.
    if (f.width >= 8)
        return "名" + digits + f.name.substr(0, static_cast<std::size_t>(std::max(0, f.width - 2 - static_cast<int>(digits.size()))));
    std::string s = "0" + digits;  // a leading zero to keep
    // Narrow fields keep the end of the string. "036" stays whole at width 3 and becomes "36" at
    // width 2.
    return s.substr(s.size() > static_cast<std::size_t>(f.width) ? s.size() - static_cast<std::size_t>(f.width) : 0);
}

// Builds row keys in the form the layout asks for. Without a layout the key is the bare row number
// from 1.
std::string keyFor(const model::TableLayout* l, int row)
{
    if (!l)
        return std::to_string(row + 1);
    switch (l->key) {
    case model::RowKey::Zydm:
        // The first row has a short code with leading zeros, the next ones seven digits: row 1
        // gives "1100007".
        return row == 0 ? "001" : "1" + std::to_string(100000 + row * 7);
    case model::RowKey::Bh3:
        // Gives "100", "200" and so on, while the default below pads to two digits: "01", then
        // "10" for the tenth row.
        return std::to_string(row + 1) + "00";
    default: {
        const std::string s = std::to_string(row + 1);
        return s.size() < 2 ? "0" + s : s;
    }
    }
}

}  // namespace

// Appends to whatever the table already holds, so repeated calls build up several schools in a
// known order. Values follow the structure of the opened file, not the layout, which may be
// absent.
void SheetTest::addRowsAt(const fs::path& path, const std::string& school, const std::string& prov, int n)
{
    engine::Table t = engine::Table::open(path, engine::OpenMode::Exclusive);
    const model::TableLayout* l = model::findLayout(t.name());
    const std::string key = l && !l->keyField.empty() ? l->keyField : "bh";
    const engine::Structure& st = t.structure();
    for (int i = 0; i < n; ++i) {
        engine::Record r = t.appendBlank();
        for (std::size_t fi = 0; fi < st.size(); ++fi) {
            const engine::Field& f = st[fi];
            const int field = static_cast<int>(fi);
            // Makes numbers differ by school, row and field. School "10002" with row 1 and field
            // 12 gives 2 * 100 + 10 + 2 = 212; an empty school counts as 0.
            const int seed = (school.size() > 2 ? std::stoi(school.substr(school.size() - 2)) : 0) * 100 + i * 10 + field % 10;
            // Names are tested before types, because these fields are text too and would otherwise
            // get generated filler.
            if (f.name == "xxdm")
                r.setText(field, school);
            else if (f.name == "provcode" || f.name == "dwdm")
                r.setText(field, prov);
            else if (f.name == "xxmc")
                r.setText(field, "学校" + school);
            else if (f.name == key)
                r.setText(field, keyFor(l, i));
            else if (f.type == engine::FieldType::Char)
                r.setText(field, textFor(f, field, i));
            else if (f.type == engine::FieldType::Numeric || f.type == engine::FieldType::Float) {
                // The decimal point takes one place of the width: width 8 with two decimals leaves
                // five whole digits.
                const int whole = f.width - (f.decimals ? f.decimals + 1 : 0);
                // Cuts the value to what the field can hold. With two whole digits 212 becomes 12.
                const long cap = static_cast<long>(std::pow(10, std::min(whole, 6)));
                std::string v = std::to_string(seed % cap);
                if (f.decimals)
                    v += f.decimals >= 2 ? ".25" : ".5";
                r.setNum(field, engine::Decimal::parse(v));
            } else if (f.type == engine::FieldType::Logical)
                r.setLogical(field, (i + field) % 2 == 0);
            else if (f.type == engine::FieldType::Memo)
                r.setMemo(field, "说明" + school + "\n第" + std::to_string(i + 1) + "行");
            else if (f.type == engine::FieldType::Date)
                r.setDate(field, "20240501");
        }
    }
    t.save();
}

void SheetTest::addRows(const std::string& table, const std::string& school, const std::string& prov, int n)
{
    addRowsAt(model::tablePath(table), school, prov, n);
}

// Removes all records but keeps the table, so a test can tell an empty table from a missing one.
void SheetTest::empty(const std::string& table)
{
    engine::Table t = model::openTable(table, engine::OpenMode::Exclusive);
    t.zap();
    t.save();
}

// Gives every record as text in structure order, so index 0 is field 1. Memo fields are read for
// their content.
std::vector<std::vector<std::string>> SheetTest::rowsAt(const fs::path& path)
{
    engine::Table t = engine::Table::open(path);
    std::vector<std::vector<std::string>> out;
    for (std::size_t i = 0; i < t.size(); ++i) {
        engine::Record r = t.record(i);
        std::vector<std::string> row;
        for (std::size_t f = 0; f < t.structure().size(); ++f) {
            const int fi = static_cast<int>(f);
            row.push_back(t.structure()[f].type == engine::FieldType::Memo ? r.memo(fi) : r.display(fi));
        }
        out.push_back(std::move(row));
    }
    return out;
}

std::vector<std::vector<std::string>> SheetTest::rowsOf(const std::string& table)
{
    return rowsAt(model::tablePath(table));
}

// Reads with a library other than the code under test, so that a shared mistake in writing and
// reading cannot hide. A path given twice gets its sheets appended again, which leaves the first
// sheet in place.
std::map<fs::path, std::vector<std::vector<std::string>>> SheetTest::xlrdBooks(const std::vector<fs::path>& files)
{
    // Prints one line per cell with positions from 1. Line breaks inside a text are escaped, since
    // the parser below splits on lines. Numbers go through repr, so 3 appears as "3.0".
    static const char* const program = R"(import sys, xlrd
kinds = {xlrd.XL_CELL_TEXT: 'text', xlrd.XL_CELL_NUMBER: 'number', xlrd.XL_CELL_BOOLEAN: 'bool',
         xlrd.XL_CELL_BLANK: 'blank'}
out = []
for path in sys.argv[1:]:
    book = xlrd.open_workbook(path)
    out.append('book\t' + path)
    for sh in book.sheets():
        out.append('sheet\t' + sh.name)
        for r in range(sh.nrows):
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                v = repr(cell.value) if cell.ctype == xlrd.XL_CELL_NUMBER else str(cell.value)
                out.append('%d\t%d\t%s\t%s' % (r + 1, c + 1, kinds.get(cell.ctype, '?'), v.replace('\n', '\\n')))
sys.stdout.buffer.write(('\n'.join(out) + '\n').encode('utf-8'))
)";
    std::vector<std::string> args;
    for (const fs::path& f : files)
        args.push_back(f.string());
    std::map<fs::path, std::vector<std::vector<std::string>>> books;
    std::stringstream in(xlstest::python(program, args));
    std::string line;
    // Points into the map. Adding further books does not move existing entries, so the pointer
    // stays good until the next book line changes it.
    std::vector<std::vector<std::string>>* book = nullptr;
    while (std::getline(in, line)) {
        // Cell lines begin with a row number, so they cannot be taken for a book or sheet line.
        if (line.rfind("book\t", 0) == 0)
            book = &books[fs::path(line.substr(5))];
        else if (line.rfind("sheet\t", 0) == 0 && book)
            book->emplace_back();
        else if (!line.empty() && book && !book->empty())
            book->back().push_back(line);
    }
    return books;
}

std::vector<std::vector<std::string>> SheetTest::xlrdSheets(const fs::path& file)
{
    // Yields an empty list if the reader printed nothing for the file.
    return xlrdBooks({file})[file];
}

std::string SheetTest::cell(const fs::path& file, int row, int col)
{
    return xlstest::xlrdCell(xlstest::xlrdCells(file), row, col);
}

// Maps names to full contents, so two snapshots of a folder can be compared for added, removed and
// changed files at once.
SheetTest::Files SheetTest::filesIn(const fs::path& dir)
{
    Files out;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        out[e.path().filename().string()] = qv::test::readFile(e.path());
    return out;
}

// Works on its own copy, so the caller's snapshot stays as it was.
SheetTest::Files SheetTest::without(Files files, const std::string& name)
{
    files.erase(name);
    return files;
}

std::vector<std::string> SheetTest::texts() const
{
    std::vector<std::string> out;
    for (const ui::Message& m : asked)
        out.push_back(m.text);
    return out;
}

// Both the text and the way the wait ends must match exactly, in any one of the notes so far.
bool SheetTest::noted(const std::string& text, ui::WaitEnd end) const
{
    for (const auto& [t, e] : notes)
        if (t == text && e == end)
            return true;
    return false;
}

}  // namespace qv::spreadsheet::test
