// The school-count reports datacl (the base tables in data) and dataclj (the
// tables waiting in the receive folder, with the older counting rules): the
// schools present in the key rows of four base tables, counted by kind,
// school type and sponsor band, one line of the message log per count.
#include "basic/basic.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "engine/text.h"
#include "model/msglog.h"
#include "model/tablelist.h"

#include <map>
#include <set>

namespace qv::basic {

namespace {

// What a school's first listed row says of it.
struct Entry {
    char kind = ' ';
    std::string type, category, sponsor;  // sponsor: three characters, blank padded
};

// Sponsor bands of the report: central below '810' (a blank code too),
// local from '811' up to '999' (not included), private '999'; '810' and
// codes above '999' are in none.
enum class Band { Any, Central, Local, Private };

bool inBand(const std::string& s, Band b)
{
    switch (b) {
    case Band::Any: return true;
    case Band::Central: return s < "810";
    case Band::Local: return s >= "811" && s < "999";
    case Band::Private: return s == "999";
    }
    return false;
}

struct Rule {
    char kind = ' ';
    std::set<std::string> types = {};  // one of these (any when empty)
    std::string notType = {};          // not this one
    Band band = Band::Any;
    std::string sponsor = {};          // exactly this code
    std::string category = {};         // exactly this category

    bool counts(const Entry& e) const
    {
        return e.kind == kind && (types.empty() || types.count(e.type)) && (notType.empty() || e.type != notType) &&
               inBand(e.sponsor, band) && (sponsor.empty() || e.sponsor == sponsor) &&
               (category.empty() || e.category == category);
    }
};

struct Line {
    int blanks;
    const char* label;
    Rule rule;
    bool spaceBefore = false;
};

struct Form {
    fs::path (*folder)();
    std::string lastRow;  // gjj231 rows '01' to this one make a school present
    std::string second;   // the second source, its row '01'
    std::vector<Line> lines;
};

std::vector<Line> regularLines(bool received)
{
    std::vector<Line> l = {{1, "普通高校计校数学校总数", {'1', {}, "21"}}};
    if (received) {
        l.push_back({3, "普通高校中本科院校数", {'1', {"11", "12"}, ""}});
        l.push_back({3, "普通高校中专科院校数", {'1', {"13"}, ""}});
        l.push_back({3, "普通高校中高职院校数", {'1', {}, "21", Band::Any, "", "13"}});
    } else {
        l.push_back({3, "普通高校中本科院校数", {'1', {"11", "12", "22"}, ""}});
        l.push_back({7, "其中：独立学院校数", {'1', {"22"}, "", Band::Any, "999"}});
        l.push_back({3, "普通高校中专科院校数", {'1', {"13", "14"}, ""}});
        l.push_back({3, "普通高校中高职院校数", {'1', {"14"}, ""}});
    }
    l.push_back({3, "普通高校中部委院校数", {'1', {}, "21", Band::Central}});
    l.push_back({3, "普通高校中地方院校数", {'1', {}, "21", Band::Local}});
    l.push_back({3, "普通高校中民办高校数", {'1', {}, "21", Band::Private}});
    return l;
}

std::vector<Line> otherLines(bool received)
{
    std::vector<Line> l = {
        {1, "成人高校计校数学校总数", {'5', {}, "49"}, true},
        {3, "成人高校中部委院校数", {'5', {}, "49", Band::Central}},
        {3, "成人高校中地方院校数", {'5', {}, "49", Band::Local}},
        {3, "成人高校中民办学校数", {'5', {}, "49", Band::Private}},
        {3, "成人高校中职工高校学校数", {'5', {"41"}, ""}},
        {3, "成人高校中农民高校学校数", {'5', {"42"}, ""}},
        {3, "成人高校中管干学院学校数", {'5', {"43"}, ""}},
        {3, "成人高校中教育学院学校数", {'5', {"44"}, ""}},
        {3, "成人高校中独函学院学校数", {'5', {"45"}, ""}},
        {3, "成人高校中广播电大学校数", {'5', {"46"}, ""}},
        {1, "科研机构总数", {'8', {}, ""}, true},
        {3, "科研机构中部委所属机构数", {'8', {}, "", Band::Central}},
        {3, "科研机构中地方所属机构数", {'8', {}, "", Band::Local}},
        {3, "科研机构中民办机构数", {'8', {}, "", Band::Private}},
        {1, "民办的其他高等教育机构总数", {'6', {}, "", Band::Any, "999"}, true},
    };
    if (received) {
        l.push_back({3, "民办的其他高等教育机构中学历文凭考试机构", {'6', {"51"}, "", Band::Any, "999"}});
        l.push_back({3, "民办的其他高等教育机构中非学历文凭考试机构", {'6', {"52"}, "", Band::Any, "999"}});
    }
    return l;
}

Form formOf(bool received)
{
    Form f{received ? engine::receiveDir : engine::dataDir, received ? "05" : "07", received ? "gjj26" : "gjj261",
           regularLines(received)};
    for (Line& l : otherLines(received))
        f.lines.push_back(std::move(l));
    return f;
}

// "<blanks><label> <count in four places> 所"; a count that does not fit
// shows four asterisks.
std::string countLine(const Line& l, std::size_t n)
{
    std::string count = std::to_string(n);
    count = count.size() > 4 ? "****" : std::string(4 - count.size(), ' ') + count;
    return std::string(static_cast<std::size_t>(l.blanks), ' ') + l.label + " " + count + " 所";
}

void report(const Form& form)
{
    model::MessageLog log;
    log.start(30, "数 据 查 漏 报 告");
    log.spacer();
    const fs::path folder = form.folder();
    if (!engine::Table::exists(folder / "gjj231")) {
        log.save();
        return;
    }

    // The sources in their order, each with the rows that make a school present.
    struct Source {
        std::string name;
        bool range;  // gjj231: rows '01' to the form's last; the others row '01'
    };
    const std::vector<Source> sources = {{"gjj231", true}, {form.second, false}, {"gjj31", false}, {"gjj42", false}};
    std::map<std::string, Entry> schools;
    for (const Source& s : sources) {
        const fs::path path = folder / s.name;
        if (!engine::Table::exists(path)) {
            log.append(model::missingFile(path) + "  无法检测");
            log.save();
            return;
        }
        engine::Table t = engine::Table::open(path);
        const int xxdm = t.field("xxdm"), bh = t.field("bh"), bxlx = t.field("bxlx"), xzlb = t.field("xzlb"),
                  xxjbz = t.field("xxjbz");
        for (std::size_t i = 0; i < t.size(); ++i) {
            const engine::Record r = t.record(i);
            const std::string b = engine::fitWidth(r.text(bh), 2);
            if (s.range ? (b < "01" || b > form.lastRow) : b != "01")
                continue;
            const std::string code = engine::trimRight(r.text(xxdm));
            if (schools.count(code))
                continue;
            const std::string c = r.text(xxdm);
            schools[code] = {c.empty() ? ' ' : c[0], engine::trim(r.text(bxlx)), engine::trim(r.text(xzlb)),
                             engine::fitWidth(r.text(xxjbz), 3)};
        }
    }

    for (const Line& l : form.lines) {
        if (l.spaceBefore)
            log.spacer();
        std::size_t n = 0;
        for (const auto& [code, e] : schools)
            n += l.rule.counts(e) ? 1 : 0;
        log.append(countLine(l, n));
    }
    log.save();
}

}  // namespace

void schoolCount()
{
    report(formOf(false));
}

void receivedSchoolCount()
{
    report(formOf(true));
}

}  // namespace qv::basic
