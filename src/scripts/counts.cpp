// Institution counts: by province over the code table or over the schools
// that report (zt, datazt ... datazt3mb), and of the regular institutions by
// nature category (p19a, p019a_06). One pipeline: the institution list, a
// mark per count column, totals per group, the sum line first, zt6 and its
// spreadsheet copy.
#include "scripts/common.h"

#include "engine/paths.h"
#include "engine/text.h"

#include <functional>
#include <map>
#include <set>

namespace qv::scripts {

namespace {

using engine::Record;
using engine::Table;

// Three marks of the diploma-examination rule (gjj261 row '01', x7 not 0,
// sponsor '999'), taken from the header of that row.
struct Marks {
    // The first two marks follow the member's own tests, so with types "21" and "22" excluded an
    // examination school of type "21" leaves this one false.
    bool regular = false;  // a counted regular institution
    bool adult = false;    // a counted adult institution
    bool other = false;    // kind '6'
    bool other52 = false;  // kind '6', school type '52'
};

// What the rules see of one row of the institution list. A rule gets this and the member but not
// the record, so a rule that needs another field needs it added here and filled in count().
struct Entry {
    // The character kindOf takes from the school code. The rules test '1' for regular, '5' for
    // adult, '8' for research and '6' or '9' for other private institutions; the initial '\0'
    // matches none of them.
    char kind = '\0';
    std::string type;      // bxlx
    std::string category;  // xzlb
    std::string sponsor;   // xxjbz, three characters
    Marks marks;
};

// A CodeTable member counts each row appended from its code table as one entry. A Reporting member
// gathers rows from gjj231, gjj261, gjj31 and gjj42 and keeps the first one of each school, so a
// school in several tables counts once.
enum class List { CodeTable, Reporting };

// The settings that make one script out of the shared pipeline in count(). A few rules also ask
// for the member by name through is(), so renaming a member changes its counts as well as its
// command.
struct Member {
    std::string name;
    List list = List::Reporting;
    // Reaches only the columns built on regular(). With "21" in the set, a school of type "21"
    // adds 0 to pgxxzs and pgmb but still 1 to pg21, which tests the type alone.
    std::set<std::string> excluded;  // school types of kind '1' left out of the counted regular institutions
    char otherPrivate = '6';         // the kind digit of the other private institutions
    bool diploma = false;            // the diploma-examination rule
    // Compared as text, so the bounds need the same two-digit form as bh. It applies to gjj231
    // alone; the other base tables give their row '01'.
    std::string lastBh = "05";       // gjj231 rows '01' to this one
    // Read by reportingRows alone, so it has no effect on a CodeTable member. The codes are
    // compared after trimming.
    std::set<std::string> leftOut;   // school codes that count nowhere
    std::string group = "provcode";  // the field of the count lines
    // Chooses the sort key of zt3: group and school code when set, group, school type and code
    // when not. It decides which entry leads its group, not how many are counted.
    bool lowestCodeFirst = false;    // a group's first entry: the lowest code, else by school type
    std::vector<std::pair<std::string, std::string>> sumLine;  // set on the sum line
    // Serves twice: names outside kHeader become count columns and need a rule, and the whole list
    // selects and orders the fields of zt6.
    std::vector<std::string> fields; // of zt6, in order
    std::string sheet = "zt6.xls";

    bool is(std::initializer_list<const char*> names) const
    {
        for (const char* n : names)
            if (name == n)
                return true;
        return false;
    }
    bool regular(const Entry& e) const { return e.kind == '1' && !excluded.count(e.type); }
};

// Type "49" stays out of the adult totals and sponsor columns, while the cg49 column still counts
// it, because that rule goes by kind and type without this test.
bool adult(const Entry& e)
{
    return e.kind == '5' && e.type != "49";
}

using Rule = std::function<bool(const Entry&, const Member&)>;

// The rule of every count column, by its name in lower case.
const std::map<std::string, Rule>& rules()
{
    // Built on the first call and kept to the end of the program, so count() may hold pointers to
    // the rules it picks.
    static const std::map<std::string, Rule> r = [] {
        std::map<std::string, Rule> m;
        // The set is copied into the returned rule, which outlives this call; capturing it by
        // reference would leave the rule with a dead set.
        auto typeIs = [](char kind, std::set<std::string> types) -> Rule {
            return [=](const Entry& e, const Member&) { return e.kind == kind && types.count(e.type) > 0; };
        };
        auto band = [](bool (*b)(std::string_view)) { return b; };
        // research institutes
        m["kyjgzs"] = [](const Entry& e, const Member&) { return e.kind == '8'; };
        for (auto [col, b] : {std::pair{"kyjgzy", band(central)}, std::pair{"kyjgdfj", band(localEducation)},
                              std::pair{"kyjgdff", band(localNonEducation)}, std::pair{"kyjgmb", band(privateSponsor)}})
            m[col] = [b](const Entry& e, const Member&) { return e.kind == '8' && b(e.sponsor); };
        // regular institutions
        const Rule regular = [](const Entry& e, const Member& mb) { return mb.regular(e); };
        auto regularIn = [regular](bool (*b)(std::string_view)) -> Rule {
            return [regular, b](const Entry& e, const Member& mb) { return regular(e, mb) && b(e.sponsor); };
        };
        m["pgxxzs"] = m["普高总数"] = regular;
        m["pgzy"] = m["普高中央"] = regularIn(central);
        // The key is in lower case because count() lowers the ASCII letters of a field name before
        // the lookup; the field 普高Harnel finds its rule here.
        m["pg360"] = m["普高harnel"] = [regular](const Entry& e, const Member& mb) {
            return regular(e, mb) && e.sponsor == "360";
        };
        // In datazt2 this column takes in the private sponsors too, and elsewhere the local ones
        // alone. The Chinese-named members show the two readings side by side as 普高地方 and 普高大地方.
        m["pgdf"] = [regular](const Entry& e, const Member& mb) {
            return regular(e, mb) && (mb.is({"datazt2"}) ? localOrPrivate(e.sponsor) : local(e.sponsor));
        };
        m["普高地方"] = regularIn(local);
        m["普高大地方"] = regularIn(localOrPrivate);
        m["pgdfj"] = m["普高地方j"] = regularIn(localEducation);
        m["pgdff"] = m["普高地方f"] = regularIn(localNonEducation);
        m["pgmb"] = m["普高民办"] = regularIn(privateSponsor);
        m["pgbkyx"] = typeIs('1', {"11", "12"});
        // In datazta1 type "22" belongs to the regular total, so it is counted here as well. Under
        // datazta the same school is in neither column and shows only in 独立学院.
        m["本科院校"] = [](const Entry& e, const Member& mb) {
            return e.kind == '1' &&
                   (e.type == "11" || e.type == "12" || (mb.is({"datazta1"}) && e.type == "22"));
        };
        m["pgzkyx"] = m["专科院校"] = typeIs('1', {"13", "14"});
        for (const char* t : {"11", "12", "13", "14", "21", "22"})
            m[std::string("pg") + t] = typeIs('1', {t});
        m["高职学校"] = typeIs('1', {"14"});
        m["独立学院"] = typeIs('1', {"22"});
        // Three readings by member. A school of type "21" and category "13" gives 1 in zt, 0 in
        // datazt1 and datazt2, and 0 in the rest, where type "14" alone decides.
        m["pggz"] = m["普高高职"] = [](const Entry& e, const Member& mb) {
            if (e.kind != '1')
                return false;
            if (mb.is({"zt"}))
                return e.category == "13";
            if (mb.is({"datazt1", "datazt2"}))
                return e.category == "13" && e.type != "21";
            return e.type == "14";
        };
        // Takes the types as given and ignores the member's exclusions, which lets pgmb21 count
        // private schools that pgmb leaves out.
        auto privateOf = [](char kind, std::set<std::string> types) -> Rule {
            return [=](const Entry& e, const Member&) {
                return e.kind == kind && types.count(e.type) > 0 && privateSponsor(e.sponsor);
            };
        };
        m["pgmbbkyx"] = privateOf('1', {"11", "12"});
        m["pgmbzkyx"] = privateOf('1', {"13", "14"});
        m["pgmbgz"] = privateOf('1', {"14"});
        m["pgmb21"] = privateOf('1', {"21"});
        // Reads a mark set from the gjj261 header rows, not the entry's own type. The marks stay
        // false unless the member has diploma set.
        m["pgxlwpks"] = [](const Entry& e, const Member&) { return e.marks.regular; };
        // adult institutions
        auto adultIn = [](bool (*b)(std::string_view)) -> Rule {
            return [b](const Entry& e, const Member&) { return adult(e) && b(e.sponsor); };
        };
        m["cgxxzs"] = m["成高总数"] = [](const Entry& e, const Member&) { return adult(e); };
        m["cgzy"] = m["成高中央"] = adultIn(central);
        // The wider reading covers datazt3 and datazt3mb here, whereas pgdf has it for datazt2
        // alone; the two lists of names differ and must be changed separately.
        m["cgdf"] = [](const Entry& e, const Member& mb) {
            return adult(e) &&
                   (mb.is({"datazt2", "datazt3", "datazt3mb"}) ? localOrPrivate(e.sponsor) : local(e.sponsor));
        };
        m["成高地方"] = adultIn(local);
        m["cgdfj"] = m["成高地方j"] = adultIn(localEducation);
        m["cgdff"] = m["成高地方f"] = adultIn(localNonEducation);
        m["cgmb"] = m["成高民办"] = adultIn(privateSponsor);
        m["cgmb21"] = [](const Entry&, const Member&) { return false; };  // no rule sets it
        m["cgxlwpks"] = [](const Entry& e, const Member&) { return e.marks.adult; };
        for (const char* t : {"41", "42", "43", "44", "45", "46", "49"})
            m[std::string("cg") + t] = typeIs('5', {t});
        // the other private institutions
        auto otherOf = [](const char* type) -> Rule {
            return [type](const Entry& e, const Member& mb) {
                if (mb.is({"datazt3", "datazt3mb"}))
                    return e.kind == '6' && (!type || e.type == type) && privateSponsor(e.sponsor);
                return e.kind == mb.otherPrivate && (!type || e.type == type);
            };
        };
        m["mbjgzs"] = otherOf(nullptr);
        m["mbjg51"] = otherOf("51");
        m["mbjg52"] = otherOf("52");
        m["mbjgxlwpks"] = [](const Entry& e, const Member&) { return e.marks.other; };
        m["m52xlwpks"] = [](const Entry& e, const Member&) { return e.marks.other52; };
        // One for each entry, so its total is the number of entries in the group.
        m["dwzs"] = [](const Entry&, const Member&) { return true; };
        // nature categories of the regular institutions
        for (int k = 1; k <= 12; ++k) {
            // Pads to two digits, 1 to "01" and 12 to "12", to match the trimmed xzlb text as well
            // as the column names.
            const std::string c = (k < 10 ? "0" : "") + std::to_string(k);
            // Counts any type of kind '1', so the _bk and _zk columns need not add up to it: a
            // school of type "21" and category "03" is in xz03 and in neither of the others.
            m["xz" + c] = [c](const Entry& e, const Member&) { return e.kind == '1' && e.category == c; };
            m["xz" + c + "_bk"] = [c](const Entry& e, const Member&) {
                return e.kind == '1' && e.category == c && (e.type == "11" || e.type == "12");
            };
            m["xz" + c + "_zk"] = [c](const Entry& e, const Member&) {
                return e.kind == '1' && e.category == c && (e.type == "13" || e.type == "14");
            };
        }
        return m;
    }();
    return r;
}

// The descriptive fields taken over from the layout table. The list also tells count() which of a
// member's fields are not count columns; a descriptive field missing here would be looked up as a
// rule and fail.
const std::vector<std::string> kHeader = {"xxdm", "xxmc", "provcode", "provname", "bxlx", "xzlb", "xxjbz", "xz"};

bool isHeader(const std::string& f)
{
    return std::find(kHeader.begin(), kHeader.end(), f) != kHeader.end();
}

// The trimmed code is the one key for the left-out schools, the marks and the search for
// duplicates. Comparing untrimmed text in one of these places could make the same school look like
// two.
std::string code(const Record& r, int xxdm)
{
    return engine::trim(r.text(xxdm));
}

// The diploma-examination marks of every institution that has them.
std::map<std::string, Marks> diplomaMarks(Table& gjj261, const Member& m)
{
    // A school may have several matching rows; each mark is the OR over them, so a later row can
    // add a mark but not clear one.
    std::map<std::string, Marks> out;
    const int xxdm = gjj261.field("xxdm"), bh = gjj261.field("bh"), x7 = gjj261.field("x7");
    const int bxlx = gjj261.field("bxlx"), xxjbz = gjj261.field("xxjbz");
    for (std::size_t i = 0; i < gjj261.size(); ++i) {
        Record r = gjj261.record(i);
        if (r.deleted() || !engine::eqExact(r.text(bh), "01") || r.num(x7).isZero() ||
            sponsorOf(r, xxjbz) != "999")
            continue;
        // Kind and type are enough, as regular() and adult() read nothing else of the entry.
        Entry e;
        e.kind = kindOf(r, xxdm);
        e.type = r.trimmed(bxlx);
        Marks& k = out[code(r, xxdm)];
        k.regular = k.regular || m.regular(e);
        k.adult = k.adult || adult(e);
        k.other = k.other || e.kind == '6';
        k.other52 = k.other52 || (e.kind == '6' && e.type == "52");
    }
    return out;
}

// The rows of a base table that put a school into the list: row '01', or
// gjj231's rows '01' to the member's last one.
engine::Condition reportingRows(Table& t, const Member& m, bool range, bool diplomaOnly)
{
    const int bh = t.field("bh"), xxdm = t.field("xxdm");
    // Looked up only for the diploma rule, so a table selected without it need not have these
    // fields; the -1 is not used then.
    const int x7 = diplomaOnly ? t.field("x7") : -1, xxjbz = diplomaOnly ? t.field("xxjbz") : -1;
    // The condition holds the member by reference and must not outlive it. count() uses it up
    // within the appendFrom call.
    return [&m, bh, xxdm, x7, xxjbz, range, diplomaOnly](const Record& r) {
        if (m.leftOut.count(code(r, xxdm)))
            return false;
        const std::string b = r.text(bh);
        // Text comparison: with lastBh "05" the row "03" passes and "06" does not, while p19a with
        // "07" takes both.
        if (range ? (b < "01" || b > m.lastBh) : !engine::eqExact(b, "01"))
            return false;
        return !diplomaOnly || (!r.num(x7).isZero() && sponsorOf(r, xxjbz) == "999");
    };
}

// Runs one member from its sources to zt6. Each step leaves a table in the folder, zt2 to zt6, and
// the next one works on it. The field numbers found in zt2 are used again on zt3 and zt4, so the
// steps between must keep the order of the fields.
void count(Context& ctx, const Member& m)
{
    fs::path folder = engine::tempDir();
    fs::path listFile = pathIn(engine::dataDir(), "gjj11");
    fs::path layoutFile = listFile;
    if (m.is({"zt"})) {
        // This member alone works in a folder given by the user. Its rows come from gjj11cr000 and
        // its header field definitions from gjj11 beside it.
        folder = ctx.folder(0, "代码库文件夹（c:\\aaa\\）");
        listFile = pathIn(folder, "gjj11cr000");
        layoutFile = pathIn(folder, "gjj11");
    } else {
        fs::create_directories(folder);
    }
    // The work table must fit rows of the base tables here, so the field definitions, bh among
    // them, come from gjj231 instead of the code table.
    if (m.list == List::Reporting)
        layoutFile = pathIn(engine::dataDir(), "gjj231");

    // The work table: the header fields, the row key, the count columns.
    engine::Structure work;
    {
        // The inner scope drops this table before the list is opened, which for the datazt members
        // is the same file.
        Table layoutSource = Table::open(layoutFile);
        // Header fields the layout lacks are passed over, though the code, type, category, sponsor
        // and group fields are looked up by name later on.
        for (const std::string& f : kHeader)
            if (layoutSource.hasField(f))
                work.push_back(layoutSource.structure()[static_cast<std::size_t>(layoutSource.field(f))]);
        if (m.list == List::Reporting)
            work.push_back(layoutSource.structure()[static_cast<std::size_t>(layoutSource.field("bh"))]);
    }
    std::vector<std::string> columns;
    for (const std::string& f : m.fields)
        if (!isHeader(f)) {
            // The lowered name finds the rule, while the field in the table keeps the spelling
            // given in the member.
            columns.push_back(engine::asciiLower(f));
            work.push_back(engine::N(f, 4));
        }

    // The selected rows, then the institution list: one entry per school
    // (per row of the code table), in the order of its group and first entry.
    Table zt2 = Table::create(folder / "zt2", work);
    std::map<std::string, Marks> marks;
    if (m.list == List::CodeTable) {
        Table list = Table::open(listFile);
        engine::appendFrom(zt2, list);
    } else {
        const fs::path data = engine::dataDir();
        Table gjj231 = openIn(data, "gjj231"), gjj261 = openIn(data, "gjj261");
        Table gjj31 = openIn(data, "gjj31"), gjj42 = openIn(data, "gjj42");
        // These rows go in first because the first row of a school is the one kept: an examination
        // school then takes its type, category and sponsor from gjj261 even when gjj231 has it
        // too. The gjj261 rows appended again below drop out as duplicates.
        if (m.diploma) {
            marks = diplomaMarks(gjj261, m);
            engine::appendFrom(zt2, gjj261, reportingRows(gjj261, m, false, true));
        }
        // gjj231 comes ahead of the remaining tables, so its earliest matching row describes a
        // school that has no examination row.
        engine::appendFrom(zt2, gjj231, reportingRows(gjj231, m, true, false));
        for (Table* t : {&gjj261, &gjj31, &gjj42})
            engine::appendFrom(zt2, *t, reportingRows(*t, m, false, false));
    }
    zt2.save();

    const int xxdm = zt2.field("xxdm"), group = zt2.field(m.group);
    // True for each row to begin with, which is what a code table keeps; repeated codes are
    // dropped only for the reporting list.
    std::vector<bool> first(zt2.size(), true);
    if (m.list == List::Reporting) {
        std::set<std::string> seen;
        // insert() reports true only for a code not seen before. A school with rows "01" and "02"
        // in gjj231 and "01" in gjj31 gives true, false, false.
        for (std::size_t i = 0; i < zt2.size(); ++i)
            first[i] = seen.insert(code(zt2.record(i), xxdm)).second;
    }
    const int bxlx = zt2.field("bxlx");
    const bool byCode = m.lowestCodeFirst;
    // The sort also filters: `first` is indexed by the record's place in zt2, so zt2 must not
    // change between the two. The group leads the key because the totals below need the rows of a
    // group side by side.
    Table zt3 = engine::sortTo(
        zt2, folder / "zt3",
        [=](const Record& r) { return r.text(group) + (byCode ? "" : r.text(bxlx)) + r.text(xxdm); },
        [&first](const Record& r) { return first[r.index()]; });

    // Each entry's marks.
    const int xzlb = zt3.field("xzlb"), xxjbz = zt3.field("xxjbz");
    std::vector<std::pair<int, const Rule*>> colRules;
    // at() throws for a column without a rule, so a misspelt field in a member stops the run
    // before any mark is written.
    for (const std::string& c : columns)
        colRules.emplace_back(zt3.field(c), &rules().at(c));
    for (std::size_t i = 0; i < zt3.size(); ++i) {
        Record r = zt3.record(i);
        Entry e;
        e.kind = kindOf(r, xxdm);
        e.type = r.trimmed(bxlx);
        e.category = r.trimmed(xzlb);
        e.sponsor = sponsorOf(r, xxjbz);
        if (auto it = marks.find(code(r, xxdm)); it != marks.end())
            e.marks = it->second;
        // Every count column gets 1 or 0 in every row, which replaces anything the appended rows
        // brought along and makes the later sums plain counts.
        for (const auto& [f, rule] : colRules)
            r.setNum(f, (*rule)(e, m) ? 1 : 0);
    }
    zt3.save();

    // One line per group, the sum line first.
    Table zt4 = engine::totalTo(zt3, folder / "zt4", [group](const Record& r) { return r.text(group); });
    // The constant key puts all groups into one record, the sum line.
    Table zt5 = engine::totalTo(zt4, folder / "zt5", [](const Record&) { return std::string(); });
    // Must come before the append: setAll writes to each row of the table, and at this point the
    // sum line is the only one.
    setAll(zt5, m.sumLine);
    engine::appendFrom(zt5, zt4);
    zt5.save();
    // The empty condition keeps every row; the field list drops the working fields and puts the
    // rest in the member's order.
    Table zt6 = engine::copyTo(zt5, folder / "zt6", {}, m.fields);
    ctx.wrote(zt6.path());
    writeSheet(ctx, zt6, folder / m.sheet);
}

std::vector<std::string> words(std::initializer_list<const char*> w)
{
    return {w.begin(), w.end()};
}

std::vector<std::string> natureFields()
{
    std::vector<std::string> f = words({"xxmc", "xzlb", "xz", "pgxxzs", "pgbkyx", "pgzkyx", "pggz", "pgzy", "pg360",
                                        "pgdf", "pgdfj", "pgdff", "pgmb", "pgxlwpks", "pg11", "pg12", "pg13", "pg14",
                                        "pg21", "pg22"});
    // Twelve plain columns first, then twelve _bk and twelve _zk: 36 names behind the 20 above,
    // each needing the rule of the same name.
    for (const char* suffix : {"", "_bk", "_zk"})
        for (int k = 1; k <= 12; ++k)
            f.push_back("xz" + std::string(k < 10 ? "0" : "") + std::to_string(k) + suffix);
    return f;
}

// Each name here also needs a title in addCountScripts, where a missing one throws at
// registration.
std::vector<Member> members()
{
    const std::vector<std::pair<std::string, std::string>> national = {{"provcode", "00"}, {"provname", "合计"}};
    // Sets what every member must choose; the settings left alone keep their defaults, grouping by
    // province and rows up to "05", and the loops at the end change them afterwards.
    auto member = [&](const char* name, List list, std::set<std::string> excluded, char other,
                      std::vector<std::string> fields) {
        Member m;
        m.name = name;
        m.list = list;
        m.excluded = std::move(excluded);
        m.otherPrivate = other;
        m.sumLine = national;
        m.fields = std::move(fields);
        return m;
    };
    const auto adultTypes = words({"cg41", "cg42", "cg43", "cg44", "cg45", "cg46", "cg49"});
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const auto research = words({"kyjgzs", "kyjgzy", "kyjgdfj", "kyjgdff", "kyjgmb"});
    // Puts province and research columns ahead of the given ones, the common start of the first
    // six members.
    auto head = [&](std::initializer_list<const char*> w) { return join(words({"provcode", "provname"}), join(research, words(w))); };

    std::vector<Member> out;
    out.push_back(member("zt", List::CodeTable, {"21"}, '9',
                         join(join(head({"pgxxzs", "pgzy", "pgdfj", "pgdff", "pgmb", "pg11", "pg12", "pg13", "pg21",
                                         "pggz", "cgxxzs", "cgzy", "cgdfj", "cgdff", "cgmb"}),
                                   adultTypes),
                              words({"mbjg51", "mbjg52"}))));
    out.push_back(member("datazt", List::CodeTable, {"21", "22"}, '6',
                         join(join(head({"pgxxzs", "pgzy", "pg360", "pgdf", "pgdfj", "pgdff", "pgmb", "pgbkyx", "pg11",
                                         "pg12", "pg13", "pg14", "pg21", "pg22", "pggz", "cgxxzs", "cgzy", "cgdf",
                                         "cgdfj", "cgdff", "cgmb"}),
                                   adultTypes),
                              words({"mbjg51", "dwzs"}))));
    out.push_back(member("datazta", List::CodeTable, {"21", "22"}, '6',
                         join(join(head({"普高总数", "普高中央", "普高Harnel", "普高大地方", "普高地方", "普高地方j",
                                         "普高地方f", "普高民办", "本科院校", "专科院校", "pg11", "pg12", "pg13",
                                         "高职学校", "pg21", "独立学院", "普高高职", "成高总数", "成高中央",
                                         "成高地方", "成高地方j", "成高地方f", "成高民办"}),
                                   adultTypes),
                              words({"mbjg51", "dwzs"}))));
    // Excluding "21" alone brings type "22" into the regular total, matched by the name test in
    // the 本科院校 rule.
    out.push_back(member("datazta1", List::CodeTable, {"21"}, '6',
                         join(join(head({"普高总数", "普高中央", "普高Harnel", "普高大地方", "普高地方", "本科院校",
                                         "专科院校", "普高民办", "高职学校", "独立学院", "pg11", "pg12", "pg13",
                                         "pg21", "普高高职", "普高地方j", "普高地方f", "成高总数", "成高中央",
                                         "成高地方", "成高地方j", "成高地方f", "成高民办"}),
                                   adultTypes),
                              words({"mbjg51", "dwzs"}))));
    out.push_back(member("datazt1", List::Reporting, {"21"}, '9',
                         join(join(head({"pgxxzs", "pgzy", "pg360", "pgdfj", "pgdff", "pgmb", "pg11", "pg12", "pg13",
                                         "pg21", "pggz", "cgxxzs", "cgzy", "cgdfj", "cgdff", "cgmb"}),
                                   adultTypes),
                              words({"mbjg51", "mbjg52"}))));
    out.push_back(member("datazt2", List::Reporting, {"21"}, '9',
                         join(join(head({"pgxxzs", "pgzy", "pg360", "pgdf", "pgdfj", "pgdff", "pgmb", "pgbkyx", "pg11",
                                         "pg12", "pg13", "pg21", "pggz", "cgxxzs", "cgzy", "cgdf", "cgdfj", "cgdff",
                                         "cgmb"}),
                                   adultTypes),
                              words({"mbjgzs", "mbjg51", "mbjg52"}))));
    // The private columns go in among the others, not at the end, so the two sheets differ in
    // column positions from pgmbbkyx on.
    const auto third = [&](bool mb) {
        std::vector<std::string> f = words({"xxmc", "provcode", "provname", "xz"});
        f = join(f, research);
        f = join(f, words({"pgxxzs", "pgzy", "pg360", "pgdf", "pgdfj", "pgdff", "pgmb"}));
        if (mb)
            f = join(f, words({"pgmbbkyx", "pgmbzkyx", "pgmbgz", "pgmb21"}));
        f = join(f, words({"pgxlwpks", "pgbkyx", "pg11", "pg12", "pg13", "pg14", "pg21", "pg22", "pggz", "cgxxzs",
                           "cgzy", "cgdf", "cgdfj", "cgdff", "cgmb"}));
        if (mb)
            f.push_back("cgmb21");
        f.push_back("cgxlwpks");
        f = join(f, adultTypes);
        return join(f, words({"mbjgzs", "mbjg51", "mbjg52", "mbjgxlwpks", "m52xlwpks"}));
    };
    // Both write the same zt6 in temp, where the later run replaces the earlier; only the
    // spreadsheet copies have names of their own.
    for (bool mb : {false, true}) {
        Member m = member(mb ? "datazt3mb" : "datazt3", List::Reporting, {"21", "22"}, '6', third(mb));
        m.diploma = true;
        m.lowestCodeFirst = true;
        if (mb)
            m.sheet = "zt6mb.xls";
        out.push_back(std::move(m));
    }
    for (bool variant : {false, true}) {
        Member m = member(variant ? "p019a_06" : "p19a", List::Reporting, {"21", "22"}, '6', natureFields());
        m.lastBh = "07";
        // Grouped by category instead of province, so the sum line is marked in xzlb; provcode and
        // provname are not among the fields of zt6.
        m.group = "xzlb";
        m.lowestCodeFirst = true;
        m.sumLine = {{"xzlb", "00"}};
        if (variant)
            m.leftOut = {"11413", "11415", "10425"};
        out.push_back(std::move(m));
    }
    return out;
}

}  // namespace

void addCountScripts()
{
    const std::map<std::string, std::string> titles = {
        {"zt", "按省统计代码库 gjj11cr000 的各类机构数，写该文件夹的 zt6 和 zt6.xls"},
        {"datazt", "按省统计代码库 gjj11 的各类机构数，写 temp 的 zt6 和 zt6.xls"},
        {"datazta", "同 datazt，部分统计列用中文列名"},
        {"datazta1", "同 datazta，本科院校含独立学院，普高只除去 21 类"},
        {"datazt1", "按省统计在基表中有数据的各类机构数，写 temp 的 zt6 和 zt6.xls"},
        {"datazt2", "同 datazt1，另计民办的其他高等教育机构（9 开头）与本科院校"},
        {"datazt3", "同 datazt1，另计学历文凭考试机构数，写 temp 的 zt6 和 zt6.xls"},
        {"datazt3mb", "同 datazt3，另计民办普通高校各类，写 temp 的 zt6 和 zt6mb.xls"},
        {"p19a", "普通高校按举办者、类型和办学性质类别统计，写 temp 的 zt6 和 zt6.xls"},
        {"p019a_06", "同 p19a，不计 11413、11415、10425 三校"},
    };
    for (Member& m : members()) {
        // Only zt takes a folder, and exactly one; the others work in temp and accept none.
        const bool zt = m.name == "zt";
        add({.name = m.name,
             .title = titles.at(m.name),
             .folders = zt ? "代码库文件夹（放 gjj11cr000 和 gjj11，结果也写在这里）" : "",
             .minFolders = zt ? 1u : 0u,
             .maxFolders = zt ? 1u : 0u,
             .run = [m](Context& ctx) { count(ctx, m); }});
    }
}

}  // namespace qv::scripts
