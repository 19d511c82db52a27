// The receives: the merge of institution codes into gjj11, the merge of the
// base tables school by school, and the unconditional append, each with its
// receipt report in the message log. One implementation of each, driven by
// the particulars of its variants. No Qt inside.
#pragma once

#include "exchange/exchange.h"

namespace qv::exchange {

// The variant of that name among the particulars of a family; `family` names
// it in the error ("代码接收程序").
template <typename Spec>
const Spec& variantNamed(const std::vector<Spec>& specs, std::string_view name, std::string_view family)
{
    for (const Spec& s : specs)
        if (s.name == name)
            return s;
    throw engine::TableError("没有" + std::string(family) + " " + std::string(name));
}

// ---- the merge of institution codes (gjj11.dbf) ----

struct CodeMergeSpec {
    std::string name;              // rececd_n, rececd_nt, rececd_ncg, rececddf, rececd_nt8, rececd
    std::string kinds;             // first digits of the codes taken; empty: all
    bool localSponsorsOnly = false;  // sponsor above '810', and nothing at school level
    bool trimNames = true;         // incoming names without leading blanks (in memory only)
    bool compareTrimmed = true;    // names compared without surrounding blanks
    bool compareTypeAndSponsor = true;  // bxlx and xxjbz are details of the school
    bool compareNature = false;    // xzlb is a detail too
    bool sameFieldCount = false;   // the structure test of the older variants
    bool replaceWhole = false;     // a same school's row deleted and appended, not overwritten
    bool shortDuplicateLine = false;  // one line for a possible duplicate code
    bool codeAlone = false;        // a present code is the same school, whatever its details
    // The earlier report: each sub-count on a line of its own, no block of
    // the new codes alone, the one-line legend, and an overwritten name
    // shown beside the one that replaced it.
    bool earlierReport = false;
    char fifthKind = '6';          // the kind counted on the fifth line of a block
};

const std::vector<CodeMergeSpec>& codeMerges();
const CodeMergeSpec& codeMerge(std::string_view name);

// Runs a code merge with the folder of the exchange file: the log emptied
// and the report written, gjj11 merged (one atomic rewrite).
void mergeCodes(const CodeMergeSpec& spec, const fs::path& folder, std::string_view folderText);

// ---- the merge of the base tables ----

struct BaseMergeSpec {
    std::string name;                // recej_n, recej_nt, recej_nt8, recejdf, recej, recejbfg, recetabn
    std::vector<std::string> order;  // empty: the one table of xxflag1.sendtab
    std::string kinds;
    bool localSponsorsOnly = false;
    bool stopOnMissingFile = false;  // a missing exchange file ends the run
    bool sameFieldCount = false;
    bool codeAlone = false;          // a school is present by its code alone
    bool compareTrimmed = true;
    bool refusePresent = false;      // a present school is refused ("已存在"), not replaced
    // The count lines and legend of the report: the merge's four lines, the
    // earlier overwrite's three, the earlier refusal's two.
    enum class Report { Merge, Overwrite, Refusal } report = Report::Merge;
};

const std::vector<BaseMergeSpec>& baseMerges();
const BaseMergeSpec& baseMerge(std::string_view name);

// Runs a base-table merge. The all-tables runs add to the log the code merge
// has just written; the one-table run empties it first.
void mergeBaseTables(const BaseMergeSpec& spec, const fs::path& folder, std::string_view folderText);

// ---- the unconditional append ----

struct AppendSpec {
    std::string name;  // recwtj, recwtjdf, recwtjmbpg, recwtjgbpg
    enum class Rows { All, LocalSponsors, PrivateRegular, PublicLocalRegular } rows = Rows::All;
};

const std::vector<AppendSpec>& appendReceives();
const AppendSpec& appendReceive(std::string_view name);

// Appends the admitted rows of every exchange file of the folder to gjj11
// and the 31 base tables (one atomic rewrite each). The log holds only the
// files that were not received, and a line when nothing was admitted.
// Returns the rows appended.
std::size_t appendTables(const AppendSpec& spec, const fs::path& folder, std::string_view folderText);

// The order of the unconditional receive: gjj11 and the base tables.
const std::vector<std::string>& appendOrder();

}  // namespace qv::exchange
