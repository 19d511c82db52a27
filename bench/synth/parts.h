// What the two variants of the synthetic data set share.
#pragma once

#include "model/layout.h"
#include "synth/synth.h"

#include "engine/table.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qv::synth::detail {

// splitmix64: small, fast and the same everywhere.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    std::uint64_t next()
    {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    std::int64_t below(std::int64_t n) { return n <= 1 ? 0 : static_cast<std::int64_t>(next() % std::uint64_t(n)); }

private:
    std::uint64_t s_;
};

// A shipped list's row keyed by field name.
using Row = std::map<std::string, std::string>;
// The rows of a shipped list: catalogues/<name>.tsv, else catalogues/<name>/*.tsv in order.
std::vector<Row> shippedList(const std::string& name);

// A table's rows in its row catalogue: key (bh or zydm) and name.
struct CatalogueRow {
    std::string key;
    std::string name;
};
std::vector<CatalogueRow> catalogueRows(const model::TableLayout& l);

struct School {
    std::map<std::string, std::string> fields;  // gjj11's fields
};

// The shipped lists a school is described from.
struct SchoolLists {
    SchoolLists();
    std::vector<std::pair<std::string, std::string>> provinces;  // code, short name (not '00')
    std::map<std::string, std::string> types;                    // bxlx -> list text
    std::map<std::string, std::string> sponsors;                 // xxjbz -> code and name
    std::map<std::string, std::vector<std::string>> counties;    // province -> county codes
};

// What sets a school apart; describe() adds its addresses and numbers.
struct Identity {
    std::string code, name, english, provcode, provname, bxlx, xxjbz, xz;
    int nature = 0;  // 1..12; 0: none
};
School describe(const Identity& id, const SchoolLists& lists, Rng& rng);

// Nature categories 01 to 12.
extern const char* const kNatures[12];
std::string pad2(int n);

void ensureFolder(const model::TableLayout& l);
void writeGjj11(const std::vector<School>& schools);
// The school header as the base tables carry it (the sponsor's name part only).
std::map<std::string, std::string> header(const School& s);
// The base tables the options ask for.
std::vector<const model::TableLayout*> tablesOf(const Options& options);

// A school of the consistent set and what it teaches.
struct Member {
    School school;
    char kind = '1';
    std::string type, sponsor;
    bool graduate = false;  // trains graduate students
    bool network = false;   // teaches network students
};

// A row's figures: x1.. at [1..]; [0] unused.
using Cells = std::vector<std::int64_t>;

// Writes a base table's rows: the school header, text fields, the cells.
class Writer {
public:
    explicit Writer(const model::TableLayout& l);
    int cells() const { return static_cast<int>(cells_.size()); }
    void row(const School& s, const std::map<std::string, std::string>& text, const Cells& c);
    void save() { t_->save(); }

private:
    std::optional<engine::Table> t_;
    std::vector<std::pair<int, std::string>> header_;
    std::vector<int> cells_;
};

// The writers of a family of tables written together (those of the family
// the options ask for), with their catalogue rows.
class TableSet {
public:
    explicit TableSet(const std::vector<std::string>& tables);
    bool empty() const { return writers_.empty(); }
    // nullptr when the table is not asked for.
    Writer* writer(const std::string& table);
    const std::vector<CatalogueRow>& rows(const std::string& table) const { return rows_.at(table); }
    // A school's rows of a fixed-row table, each catalogue row from the
    // figures of its number (zero beyond them).
    void write(const std::string& table, const School& s, const std::vector<Cells>& figures);
    void save();

private:
    std::map<std::string, Writer> writers_;
    std::map<std::string, std::vector<CatalogueRow>> rows_;
};

// The consistent figures.
void makeConsistent(const Options& options);

// The staff and teacher tables gjj31 to gjj38 of the consistent set (those of
// `tables`), tabulated from one staff of each school so that the tables agree.
bool staffTable(const std::string& table);
void writeStaff(const std::vector<std::string>& tables, const std::vector<Member>& schools, Rng& rng);

// The per-major tables' category rows of each school: table -> xxdm -> category -> cells.
using MajorTotals = std::map<std::string, std::map<std::string, std::map<std::string, Cells>>>;

// The students' ages gjj221, sources gjj222, changes gjj231, reasons for
// leaving gjj232 and other facts gjj24, from the category rows of the
// per-major tables; the self-study students' tables gjj261 to gjj264.
bool changeTable(const std::string& table);
void writeChanges(const std::vector<std::string>& tables, const std::vector<Member>& schools,
                  const MajorTotals& totals, Rng& rng);

// The land, assets and buildings tables gjj411, gjj412 and gjj42 and the
// private colleges' ownership tables gjj921 and gjj922, which repeat them.
bool resourceTable(const std::string& table);
void writeResources(const std::vector<std::string>& tables, const std::vector<Member>& schools, Rng& rng);

}  // namespace qv::synth::detail
