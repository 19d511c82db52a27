// The code tables without windows: the institution-code table's value lists,
// deletion mark, row validation and derived codes; the school header and its
// push into the base tables; deletion of a school from every table; the purge
// of marked rows; the branch-campus merge; the pick lists of the department
// and sponsor editors, the derived sponsor list and the department copy; the
// school-code listings; the new majors and their pick list; the code viewer's
// copy.
#pragma once

#include "engine/table.h"

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::codes {

namespace fs = std::filesystem;

// ---- value lists of gjj11 ----

// The fifteen school-type texts, two-digit code first.
const std::vector<std::string>& schoolTypes();
// The type texts a code's institution kind (its first digit) is offered.
std::vector<std::string> schoolTypesOfKind(std::string_view code);
// The twelve nature-category texts.
const std::vector<std::string>& natureTexts();
// Types 11 to 14, 21 and 22 need a nature category.
bool needsNature(std::string_view bxlx);
// Kinds 1, 5, 8 and 6 are the institution kinds.
bool validKind(std::string_view code);

// A name that, trimmed and lowered, begins with "dele".
bool bearsDeletionMark(std::string_view name);

// ---- validation of a keyed gjj11 row ----

// What the editor holds when a saving button is pressed: the grid's cells,
// and for each list the list's value and the stored text.
struct SchoolEntry {
    std::string xxdm, xxmc, ywmc, xxqhm, xxdz, yzbm, lxdh, czdh, xxxz, tbr;
    std::string typeList, typeStored;
    std::string natureList, natureStored;
    std::string sponsorList, sponsorStored;
};

enum class Verdict { Save, Delete, Refused };

struct Validation {
    Verdict verdict = Verdict::Refused;
    std::string message;  // the refusal
    // Derived values (Save only): trimmed texts and their codes.
    std::string typeText, bxlx, natureText, xzlb, sponsorText, xxjbz;
};

// Whether the English name, address, postcode, telephones, principal and
// form filler of a school must be filled in.
enum class Contacts { Required, NotRequired };

// Tests the entry in the order the editor does; the first failure is the
// message. A name with the deletion mark stops the tests with Delete.
Validation validateSchool(const SchoolEntry& e, Contacts contacts = Contacts::Required);

// A cell of the row being saved, as keyed (not trimmed).
using FieldGetter = std::function<std::string(std::string_view field)>;

// The department editor's save tests (code1 shown in the code box); a marked
// name skips the contact tests and gives Delete.
Validation validateDepartment(std::string_view code, const FieldGetter& row);
// The sponsor editor's save tests; a marked name gives Delete.
Validation validateSponsor(std::string_view code, const FieldGetter& row);

// A telephone of twenty places: places 1-5 and places 7-20 both hold
// something.
bool telephoneComplete(std::string_view phone);

// The sponsor name part of a sponsor text (code followed by name): bytes 4
// to 29 of the trimmed text.
std::string sponsorNamePart(std::string_view sponsorText);

// The look-up of a code in a code table (the engine's).
using engine::firstRow;

// ---- the school header ----

// xxdm, xxmc, xxqhm, provcode, provname, bxlx, xzlb, xxjbz, xxjbzname, xz.
using Header = std::array<std::string, 10>;

// The header of a gjj11 row (the sponsor's name part; codes and names
// trimmed, xz as stored).
Header headerOf(const engine::Record& school);

// The base tables the table list names (tabcode beginning "gjj", bh "01");
// gjj11 itself only when `withCodeTable`.
std::vector<std::string> baseTables(bool withCodeTable);

// Writes the header into every row of the school (xxdm equal to the code) of
// every base table but gjj11. Every table is read and changed first, then
// each changed one is saved (one atomic rewrite each); a missing table stops
// the push before anything is written. Returns the number of rows written.
std::size_t pushHeader(const Header& h);

// Removes every row of the code from gjj11 and from every base table, each
// table packed. Returns the number of rows removed.
std::size_t deleteSchool(std::string_view code);

// Opens a code table exclusively, removes the rows whose `nameField` bears
// the deletion mark and packs it. Returns the number removed.
std::size_t purgeMarked(const fs::path& table, std::string_view nameField);

// Branch-campus merge: keeps the first stored row of the code, removes every
// row of the code, packs, appends the kept row at the end. False when the
// table is missing or holds no row of the code.
bool mergeBranches(const fs::path& codeTable, std::string_view code);

// ---- pick lists, derived lists ----

// combtem1 / combtem2: local/combtemp as the code and name fields of every
// row of the table, sorted by code.
void buildCodePickList(const fs::path& table, std::string_view layoutName);

// A new major: a catalogue code with "99" in places 5 and 6.
bool isNewMajor(std::string_view code);

// The new-major editors' save tests (the code box, the row's name).
Validation validateMajor(std::string_view code, const FieldGetter& row);

// combtem3: local/combtemp as zydmcode and zydmname of the catalogue's new
// majors, in code order.
void buildMajorPickList(const fs::path& catalogue);

// local/xxjbzcode: local/xxjbz with every name replaced by the trimmed code
// followed by the trimmed name.
void rebuildSponsorList();

// local/prov1: a copy of local/prov_cod.
void copyDepartments();

// ---- listings ----

// The print table local/pxdm.
const engine::Structure& pxdmStructure();

// genpxxdm (format one) and genpxxdm1 (format two): local/pxdm filled with
// the schools of the code table the level of use covers, in code order.
// Returns the rows written, or -1 when the level is none of '1' to '3'.
int fillSchoolListing(const fs::path& codeTable, int format);

// ---- the code viewer ----

struct ViewerColumn {
    std::string field;
    std::string header;
};

struct ViewerOption {
    std::string caption;      // "学校(机构)代码"
    std::string table;        // the source table's name
    std::string provField;    // the province key; empty: all rows
    bool provPrefix = false;  // the key begins with the province code
    std::vector<ViewerColumn> columns;  // empty: every field, by name
};

const std::vector<ViewerOption>& viewerOptions();

// Copies the option's table to temp/t1, restricted to the province ('00':
// all rows). Returns the copy's path.
fs::path viewerCopy(std::size_t option, std::string_view provCode);

}  // namespace qv::codes
