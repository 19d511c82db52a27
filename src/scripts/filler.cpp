// Workbook filler for another statistics collection (p102): six tables into
// the sheets of that collection's workbook, one record per row.
#include "scripts/common.h"

#include "xls/template.h"

namespace qv::scripts {

namespace {

// Where one table goes in the workbook: record 0 at firstRow, field firstField at firstColumn, the
// rest to the right and downwards. The left-out columns are an inclusive range and keep what the
// sheet has there.
struct Placement {
    const char* table;
    const char* sheet;
    int firstField;
    int firstRow;
    int firstColumn;
    int skipFrom, skipTo;  // the columns left out (0: none)
};

const Placement kPlacements[] = {
    {"rmtq4", "合计本年", 2, 9, 2, 6, 6},       {"rmtq5", "合计九五", 4, 10, 12, 13, 14},
    {"rmtq7", "地方本年分", 4, 9, 2, 6, 6},     {"rmtq11", "地方九五分", 4, 10, 12, 13, 14},
    {"rmtq8", "部委本年分", 4, 9, 2, 0, 0},     {"rmtq12", "部委九五分", 4, 10, 12, 13, 14},
};

void p102(Context& ctx)
{
    const fs::path bookFolder = ctx.folder(0, "住房生成.xls 所在的文件夹");
    const fs::path tableFolder = ctx.folderOrCurrent(1, "rmtq 各表所在的文件夹");
    const fs::path book = bookFolder / "住房生成.xls";
    if (!fs::is_regular_file(book))
        throw engine::TableError("工作簿 " + book.string() + " 不存在");
    // The tables are all opened before the workbook, so a missing one ends the run with the book
    // untouched. Their order is that of kPlacements, which the loop below relies on.
    std::vector<engine::Table> tables;
    for (const Placement& p : kPlacements)
        tables.push_back(engine::Table::open(existingTable(tableFolder, p.table)));
    xls::TemplateWorkbook wb = xls::TemplateWorkbook::open(book);
    for (const Placement& p : kPlacements)
        wb.selectSheet(p.sheet);  // every sheet there before anything is written

    // Taken before the save at the end, which goes over the same file.
    ctx.backup({book});
    for (std::size_t k = 0; k < tables.size(); ++k) {
        const Placement& p = kPlacements[k];
        engine::Table& t = tables[k];
        wb.selectSheet(p.sheet);
        for (std::size_t i = 0; i < t.size(); ++i) {
            const int row = p.firstRow + static_cast<int>(i);
            const engine::Record r = t.record(i);
            if (p.skipFrom == 0) {
                xls::writeFields(wb, r, row, p.firstColumn, p.firstField);
                continue;
            }
            // For rmtq4 this is 6 - 2 = 4: fields 2 to 5 go to columns 2 to 5 and field 6 onwards
            // starts at column 7. For rmtq5 it is 13 - 12 = 1: field 4 goes to column 12 and field
            // 5 onwards starts at column 15.
            const int before = p.skipFrom - p.firstColumn;  // fields ahead of the columns left out
            xls::writeFields(wb, r, row, p.firstColumn, p.firstField, p.firstField + before - 1);
            xls::writeFields(wb, r, row, p.skipTo + 1, p.firstField + before);
        }
        ctx.say(std::string(p.sheet) + "：" + std::to_string(t.size()) + " 行");
    }
    wb.saveAs(book);
    ctx.wrote(book);
}

}  // namespace

void addFillerScripts()
{
    add({.name = "p102",
         .title = "把 rmtq4、rmtq5、rmtq7、rmtq11、rmtq8、rmtq12 填入另一统计的工作簿 住房生成.xls 的各工作表",
         .folders = "住房生成.xls 所在的文件夹 [rmtq 各表所在的文件夹]（缺省为当前文件夹）",
         .minFolders = 1,
         .maxFolders = 2,
         .changesData = true,
         .run = p102});
}

}  // namespace qv::scripts
