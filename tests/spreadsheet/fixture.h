// An install root for the spreadsheet tests: rows of base, summary and
// transcription tables made to order, the level of use, an export folder,
// every message box answered from a queue (the default answer when it is
// empty), the notes and the printed workbooks recorded, the desktop trash
// in the root.
#pragma once

#include "shell/fixture.h"
#include "spreadsheet/module.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv::xls {
class Sheet;
}

namespace qv::spreadsheet::test {

namespace fs = std::filesystem;

class SheetTest : public qv::test::ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static void setLevel(const std::string& level, const std::string& dist = "", const std::string& distName = "",
                         const std::string& school = "");

    // `n` rows of a school in a table of the install root (by name, or a
    // table file by path), every field holding a value that tells the
    // school, the row and the field apart: the school header, the row key
    // (bh '01', '02' ... or a major code), texts, numbers (decimals where
    // the field has them), memos.
    static void addRows(const std::string& table, const std::string& school, const std::string& prov, int n);
    static void addRowsAt(const fs::path& table, const std::string& school, const std::string& prov, int n);
    // Empties a table.
    static void empty(const std::string& table);

    // The column of a field in the plain file of a table, from 1.
    static int column(const std::string& table, const std::string& field);
    // The plain file of `table` in the folder as another program writes it:
    // the field names, then one row per school given (its code and
    // jurisdiction), 1 in every figure, "T" in logical fields, "11" in the
    // other texts. `put` may write a cell otherwise: it returns the records
    // of other programs to add for it, or nullopt for the usual cell.
    using Put = std::function<std::optional<std::string>(xls::Sheet&, int row, int col)>;
    fs::path writePlainFile(const std::string& table, const std::vector<std::pair<std::string, std::string>>& schools,
                            const Put& put = {}) const;
    // Every record as its fields' stored values (memos by their text).
    static std::vector<std::vector<std::string>> rowsOf(const std::string& table);
    static std::vector<std::vector<std::string>> rowsAt(const fs::path& table);

    // The cells of every sheet of a workbook as xlrd reads them: one
    // vector per sheet, "row<TAB>col<TAB>kind<TAB>value" per cell (rows and
    // columns from 1; kind "text", "number", "blank"; numbers in repr()).
    static std::vector<std::vector<std::string>> xlrdSheets(const fs::path& file);
    // The same for many workbooks at once, by path.
    static std::map<fs::path, std::vector<std::vector<std::string>>> xlrdBooks(const std::vector<fs::path>& files);
    // The xlrd line of a cell of the first sheet ("kind<TAB>value<TAB>format"), "" when none.
    static std::string cell(const fs::path& file, int row, int col);

    // The files of a folder by name, with their bytes; and those without one.
    using Files = std::map<std::string, std::string>;
    static Files filesIn(const fs::path& dir);
    static Files without(Files files, const std::string& name);

    // The files the desktop trash holds.
    fs::path trashFiles() const { return root / "home" / "Trash" / "files"; }
    bool inTrash(const std::string& name) const { return fs::exists(trashFiles() / name); }

    // The texts of the message boxes asked, and the notes.
    std::vector<std::string> texts() const;
    bool noted(const std::string& text, ui::WaitEnd end) const;

    fs::path folder;
    std::vector<std::pair<std::string, ui::WaitEnd>> notes;
    struct Printed {
        std::string workbook;
        int from, to;
        int lastRow;
    };
    std::vector<Printed> printed;

private:
    WorkbookPrinter oldPrinter_;
};

}  // namespace qv::spreadsheet::test
