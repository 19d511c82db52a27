// The basic-situation tables: the four builders gengxjbqk, gencrjbqk,
// genmbjbqk and genyjjbqk (one row per institution of a kind and the subtotal
// rows of the grouping in flag1.level3), their spreadsheet outputs, and the
// school-count reports datacl and dataclj. Programs: no Qt.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::basic {

namespace fs = std::filesystem;

// ---- builders ----

// The builder of one table ("gxjbqk" ...) and its program name ("gengxjbqk").
struct Builder {
    std::string table;
    std::string program;
};
const std::vector<Builder>& builders();

// Runs the builder of a table: empties the message log and writes its header,
// rebuilds the table, and logs a stop line when a base table is missing
// (the table then stays empty) and a line for each code outside the labelled
// groups of the grouping.
void build(std::string_view table);

// The grouping the builders use: flag1.level3, '1' sponsor, '2' school type,
// '3' nature category; a blank or other value is '1', the option the
// grouping window shows for it.
char groupingChoice();

// ---- school-count reports ----

// datacl: the schools of the base tables in data by kind, type and sponsor
// band, as lines of the message log. dataclj: the same over the tables that
// wait in the receive folder, with its older counting rules.
void schoolCount();
void receivedSchoolCount();

// ---- spreadsheet outputs ----

// A table of the control table local/bhjbqk (tabcode with 'jbqk' in places
// 3 to 6, bh '01', in stored order) and its template start row.
struct SheetTable {
    std::string table;  // "gxjbqk"
    int startRow = 8;
};
std::vector<SheetTable> sheetTables();

// <folder>/<table>.xls and <folder>/djbqk<xx>.xls (xx: the first two letters).
fs::path plainFile(const fs::path& folder, const SheetTable& t);
fs::path headedFile(const fs::path& folder, const SheetTable& t);
// help/btjbqk<xx>.xls, made from its description when missing.
fs::path headerTemplate(const SheetTable& t);

// Writes the plain copy (field names, then every row) or the filled header
// template (every row from the start row, fields from the code on) of a table.
void writePlain(const SheetTable& t, const fs::path& to);
void writeHeaded(const SheetTable& t, const fs::path& to);

// Writes several outputs so that no old file is lost before its new one
// stands: each is written beside its place first; only when all are written
// is each old file handed to `discard` (the desktop trash) and the new one
// put in its place. A failed write leaves every old file as it was.
struct Output {
    fs::path file;
    std::function<void(const fs::path& to)> write;
};
void replaceAll(const std::vector<Output>& outputs, const std::function<void(const fs::path&)>& discard);

// ---- registration ----

void registerPrograms();  // the builders and the two reports
void registerWindows();   // jbqksort, exceljbqk, excjbqkb
void registerModule();    // both

}  // namespace qv::basic
