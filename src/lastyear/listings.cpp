// The full listings of format one as data: what each reads and what it writes.
#include "lastyear/fulllisting.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::lastyear {

namespace {

using Kind = ListingSection::Kind;

const std::vector<std::string> kSix = {"gjj231", "gjj261", "gjj31", "gjj411", "gjj412", "gjj42"};
const std::vector<std::string> kFive = {"gjj231", "gjj261", "gjj31", "gjj411", "gjj42"};

// Rows of gjj231 (when given) of codes '1' and '5', then row 01 of gjj261,
// gjj31, gjj411 and gjj42 of the given codes.
std::vector<Gather> gathered(const std::vector<std::string>& rows231, const Kinds& keyKinds)
{
    std::vector<Gather> g;
    if (!rows231.empty())
        g.push_back({"gjj231", rows231, "15"});
    for (const char* t : {"gjj261", "gjj31", "gjj411", "gjj42"})
        g.push_back({t, {"01"}, keyKinds});
    return g;
}

Read read(std::string table, std::string row, Kinds thisKinds, Kinds lastKinds, std::vector<std::string> cells,
          std::vector<std::string> figures)
{
    return {std::move(table), std::move(row), std::move(thisKinds), std::move(lastKinds),
            std::move(cells),  std::move(figures), {}, {}};
}

template <typename T>
void add(std::vector<T>& to, std::vector<T> more)
{
    for (T& x : more)
        to.push_back(std::move(x));
}

const std::vector<std::string> kLandCells = {"x1", "x4", "x5", "x6", "x7", "x8", "x9", "x10", "x11", "x12"};

std::vector<Read> teachers(const Kinds& k)
{
    return {read("gjj36", "01", k, k, {"x1", "x14"}, {"z1", "z2"}),
            read("gjj36", "02", k, k, {"x1", "x14"}, {"z3", "z4"})};
}

std::vector<Read> land(const Kinds& k)
{
    return {read("gjj411", "01", k, k, kLandCells, {"b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "b9", "b9a"}),
            read("gjj411", "03", k, k, kLandCells, {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f9a"})};
}

Read buildings(const Kinds& k)
{
    return read("gjj42", "01", k, k, {"x1", "x3", "x7"}, {"j1", "j2", "f14"});
}

std::vector<Read> assets(const Kinds& k)
{
    return {read("gjj412", "01", k, k, {"x1", "x2", "x3"}, {"b11", "b12", "b13"}),
            read("gjj412", "03", k, k, {"x1", "x2", "x3"}, {"f11", "f12", "f13"})};
}

// Staff, the two student rows of gjj231 (codes of every kind last year),
// teachers, land, buildings and assets: the reads of the regular and adult
// listings.
std::vector<Read> schoolReads(const Kinds& k, const std::string& row1, const Kinds& row1Kinds,
                              const std::string& row2)
{
    std::vector<Read> r = {read("gjj31", "01", k, k, {"x1"}, {"z5"}),
                           read("gjj231", row1, row1Kinds, "", {"x1", "x16"}, {"x1", "x2"}),
                           read("gjj231", row2, "", "", {"x1", "x16"}, {"x4", "x5"})};
    add(r, teachers(k));
    add(r, land(k));
    r.push_back(buildings(k));
    add(r, assets(k));
    return r;
}

ListingSection change(Kind kind, std::string label, const Kinds& k)
{
    ListingSection s;
    s.kind = kind;
    s.label = std::move(label);
    s.kinds = k;
    return s;
}

// The change sections of the given kinds, of schools of the codes `k`.
std::vector<ListingSection> changes(const Kinds& k, std::initializer_list<Kind> kinds)
{
    std::vector<ListingSection> out;
    for (Kind kind : kinds) {
        switch (kind) {
        case Kind::New: out.push_back(change(kind, "今年新增加的学校", k)); break;
        case Kind::Closed: out.push_back(change(kind, "今年已撤并的学校", k)); break;
        case Kind::TypeChanged: out.push_back(change(kind, "办学类型与上年不同的学校", k)); break;
        case Kind::CategoryChanged: out.push_back(change(kind, "性质类别与上年不同的学校", k)); break;
        case Kind::SponsorChanged: out.push_back(change(kind, "学校举办者与上年不同的学校", k)); break;
        default: throw std::logic_error("不是变动栏目");
        }
    }
    return out;
}

ListingSection consistency(std::string label, const Kinds& k, std::string figure, std::string less,
                           std::string against, bool twoDecimals = false)
{
    ListingSection s = change(Kind::Consistency, std::move(label), k);
    s.figure = std::move(figure);
    s.less = std::move(less);
    s.against = std::move(against);
    s.twoDecimals = twoDecimals;
    return s;
}

ListingSection indicator(std::string label, const Kinds& k, std::string figure, bool twoDecimals = false)
{
    ListingSection s = change(Kind::Indicator, std::move(label), k);
    s.figure = std::move(figure);
    s.twoDecimals = twoDecimals;
    return s;
}

// A carried-over enrolment: this year's report of the previous year against
// last year's enrolment.
ListingSection carried(const std::string& level, const std::string& now, const std::string& last)
{
    return consistency("上学年报表(" + level + ")在校生<>上年在校生", "", now, "", last);
}

// The teachers carried over and the stocks less this year's additions; the
// last four share one 编号.
std::vector<ListingSection> checks(const Kinds& k)
{
    std::vector<ListingSection> out = {
        consistency("上学年报表专任教师<>上年专任教师", k, "z1", "", "z2"),
        consistency("上学年报表女专任教师<>上年女专任教师", k, "z3", "", "z4"),
        consistency("学校产权图书 - 当年新增<>上年图书", k, "b2", "b3", "b2", true),
        consistency("学校产权教学仪器-当年新增<>上年教学仪器", k, "b12", "b13", "b12", true),
        consistency("学校产权建筑面积-当年新增<>上年建筑面积", k, "j1", "j2", "j1"),
    };
    for (std::size_t i = 2; i < out.size(); ++i)
        out[i].sharesNumber = true;
    return out;
}

// Staff, teachers, land, books, computers, seats, courses, assets and floor
// areas: the indicators every listing has after its student indicators.
std::vector<ListingSection> indicators(const Kinds& k)
{
    return {
        indicator("教职工", k, "z5"),
        indicator("专任教师", k, "z2"),
        indicator("学校产权占地面积", k, "b1"),
        indicator("非学校产权独立使用占地面积", k, "f1"),
        indicator("学校产权图书", k, "b2", true),
        indicator("非学校产权独立使用图书", k, "f2", true),
        indicator("学校产权数字资源量", k, "b4", true),
        indicator("学校产权电子图书", k, "b5", true),
        indicator("学校产权计算机", k, "b6"),
        indicator("非学校产权独立使用计算机", k, "f6"),
        indicator("学校产权教学用计算机", k, "b7"),
        indicator("非学校产权独立使用教学用计算机", k, "f7"),
        indicator("学校产权语音实验室座位数", k, "b8"),
        indicator("非学校产权独立使用语音实验室座位数", k, "f8"),
        indicator("学校产权多媒体教室座位数", k, "b9"),
        indicator("非学校产权独立使用多媒体教室座位数", k, "f9"),
        indicator("学校产权上网课程数", k, "b9a"),
        indicator("学校产权固定资产总值", k, "b11", true),
        indicator("非学校产权独立使用固定资产总值", k, "f11", true),
        indicator("学校产权教学、实习仪器设备资产值", k, "b12", true),
        indicator("非学校产权独立使用教学、实习仪器设备资产值", k, "f12", true),
        indicator("学校产权建筑面积", k, "j1"),
        indicator("非学校产权独立使用建筑面积", k, "f14"),
    };
}

CountRow types(std::string label, std::vector<std::string> list)
{
    return {std::move(label), typeIn(std::move(list)), ""};
}

// The three sponsor counts, of every record whatever its code.
std::vector<CountRow> bands(const std::string& indent, const std::string& notType)
{
    return {{indent + "中央部委所属", bandBut(Band::Central, notType), ""},
            {indent + "地方所属", bandBut(Band::Local, notType), ""},
            {indent + "民办", bandBut(Band::Private, notType), ""}};
}

// The two student levels of gjj231 carried over and as indicators (schools
// of every kind), then the checks and indicators of the listing's kind.
void addSchoolSections(std::vector<ListingSection>& to, const Kinds& k, const std::string& undergraduates,
                       const std::string& juniorCollege)
{
    to.push_back(carried(undergraduates, "x1", "x2"));
    to.push_back(carried(juniorCollege, "x4", "x5"));
    add(to, checks(k));
    to.push_back(indicator("在校生数（" + undergraduates + "）", "", "x2"));
    to.push_back(indicator("在校生数（" + juniorCollege + "）", "", "x5"));
    add(to, indicators(k));
}

FullListing regular()
{
    FullListing l;
    l.program = "chkgxhis1a";
    l.sources.thisYear = {kSix, gathered({"04", "05"}, "1")};
    l.sources.lastYear = l.sources.thisYear;
    l.sources.reads = schoolReads("1", "04", "15", "05");
    l.counts = {
        types("数据中收录的单位总数", {"11", "12", "22", "13", "14", "21"}),
        types("学校总数", {"11", "12", "22", "13", "14"}),
        types("本科院校", {"11", "12", "22"}),
        types("  其中：独立学院", {"22"}),
        types("专科院校", {"13", "14"}),
        types("    其中：高等职业学校", {"14"}),
    };
    add(l.counts, bands("", "21"));
    l.counts.push_back(types("另有其他机构数", {"21"}));
    l.firstSection = 12;
    l.sections = changes("1", {Kind::New, Kind::Closed, Kind::TypeChanged, Kind::CategoryChanged, Kind::SponsorChanged});
    addSchoolSections(l.sections, "1", "普通本科", "普通专科");
    return l;
}

// The online students of the regular listing, appended after its rows; they
// carry 编号 2 and 3, whatever the regular listing's numbers.
FullListing online()
{
    FullListing l;
    l.program = "chkgxhis1a1";
    l.appends = true;
    l.sources.thisYear = {kSix, gathered({"04", "05"}, "1")};
    l.sources.lastYear = {kFive, l.sources.thisYear.gather};
    l.sources.reads = {read("gjj231", "08", "15", "", {"x1", "x16"}, {"x7", "x8"}),
                       read("gjj231", "09", "15", "", {"x1", "x16"}, {"x9", "x10"})};
    l.sources.testedAfterReads = {"gjj36", "gjj411", "gjj42", "gjj412"};
    l.firstSection = 2;
    l.sections = {carried("网络本科", "x7", "x8"), carried("网络专科", "x9", "x10")};
    return l;
}

FullListing adult()
{
    FullListing l;
    l.program = "chkcrhis1a";
    // The same rows in both years: adult students of gjj231, key rows of every kind.
    l.sources.thisYear = {kSix, gathered({"06", "07"}, "")};
    l.sources.lastYear = {kFive, l.sources.thisYear.gather};
    l.sources.reads = schoolReads("5", "06", "", "07");
    l.counts = {
        types("数据中收录的单位总数", {"41", "42", "43", "44", "45", "46", "49"}),
        types("学校总数", {"41", "42", "43", "44", "45", "46"}),
        types("  职工高校", {"41"}),
        types("  农民高校", {"42"}),
        types("  管理干部学院", {"43"}),
        types("  教育学院", {"44"}),
        types("  独立函授学院属", {"45"}),
        types("  广播电视大学", {"46"}),
    };
    add(l.counts, bands("  ", "49"));
    l.counts.push_back(types("另有其他机构数", {"49"}));
    l.firstSection = 14;
    l.sections = changes("5", {Kind::New, Kind::Closed, Kind::TypeChanged, Kind::SponsorChanged});
    addSchoolSections(l.sections, "5", "成人本科", "成人专科");
    return l;
}

FullListing privateOther()
{
    FullListing l;
    l.program = "chkmbhis1";
    const std::vector<std::string> tested = {"gjj261", "gjj31", "gjj36", "gjj411", "gjj412", "gjj42"};
    l.sources.thisYear = {tested, gathered({}, "")};
    l.sources.lastYear = l.sources.thisYear;
    l.sources.reads = {read("gjj261", "01", "6", "6", {"x9"}, {"x2"}), read("gjj31", "01", "", "6", {"x1"}, {"z5"})};
    add(l.sources.reads, teachers("6"));
    add(l.sources.reads, land("6"));
    add(l.sources.reads, assets("6"));
    l.sources.reads.push_back(buildings("6"));
    l.sources.reads.push_back(read("gjj42", "02", "6", "6", {"x1", "x7"}, {"j3", "f15"}));
    l.counts = {types("数据中收录的机构总数", {"51", "52"})};
    l.firstSection = 3;
    l.sections = changes("6", {Kind::New, Kind::Closed});
    add(l.sections, checks("6"));
    l.sections.push_back(indicator("自考助学班在校生数", "6", "x2"));
    add(l.sections, indicators("6"));
    l.sections.push_back(indicator("学校产权教学及辅助用房", "6", "j3"));
    l.sections.push_back(indicator("非学校产权独立使用教学及辅助用房", "6", "f15"));
    return l;
}

// ---- the older listings, chkgxhis1 and chkcrhis1 ----

// Assets of both years from the older table gjj41: school-owned (row 01)
// and not owned but in own use (row 03), cells x1, x4 to x14.
const std::vector<std::string> kOlderAssetCells = {"x1", "x4", "x5", "x6", "x7", "x8", "x9", "x10", "x11", "x12", "x13", "x14"};

std::vector<std::string> numbered(const char* prefix, int n)
{
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i)
        out.push_back(prefix + std::to_string(i));
    return out;
}

// The gathered rows and presence tests of both years: rows 01 to 03 of
// gjj231 and row 01 of gjj261, gjj31, gjj41 and gjj42.
SourceList olderSources(const Kinds& k)
{
    SourceList s;
    const std::vector<std::string> tested = {"gjj231", "gjj261", "gjj31", "gjj41", "gjj42"};
    std::vector<Gather> g = {{"gjj231", {"01", "02", "03"}, k}};
    for (const char* t : {"gjj261", "gjj31", "gjj41", "gjj42"})
        g.push_back({t, {"01"}, k});
    s.thisYear = {tested, g};
    s.lastYear = s.thisYear;
    return s;
}

// Staff, the two student rows of gjj231, teachers; the asset reads come
// between these and the buildings.
std::vector<Read> olderPeople(const Kinds& k, const std::string& row1, const std::string& row2)
{
    std::vector<Read> r = {read("gjj31", "01", k, k, {"x1"}, {"z5"}),
                           read("gjj231", row1, k, k, {"x1", "x16"}, {"x1", "x2"}),
                           read("gjj231", row2, k, k, {"x1", "x16"}, {"x4", "x5"})};
    add(r, teachers(k));
    return r;
}

std::vector<Read> olderBuildings(const Kinds& k)
{
    return {read("gjj42", "01", k, k, {"x1", "x3", "x7"}, {"j1", "j2", "f13"}),
            read("gjj42", "02", k, k, {"x1", "x7"}, {"j3", "f14"}),
            read("gjj42", "08", k, k, {"x1", "x7"}, {"j4", "f15"})};
}

// The carried-over, stock and indicator sections of both older listings;
// the four stock tests share the number of the test before them.
void addOlderSections(std::vector<ListingSection>& to, const Kinds& k)
{
    to.push_back(consistency("上学年报表在校生(本科)<>上年在校生(本科)", k, "x1", "", "x2"));
    to.push_back(consistency("上学年报表在校生(专科)<>上年在校生(专科)", k, "x4", "", "x5"));
    to.push_back(consistency("上学年报表专任教师<>上年专任教师", k, "z1", "", "z2"));
    to.push_back(consistency("上学年报表女专任教师<>上年女专任教师", k, "z3", "", "z4"));
    for (ListingSection stock : {consistency("学校产权图书 - 当年新增<>上年图书", k, "b2", "b3", "b2", true),
                                 consistency("学校产权电子图书-当年新增<>上年电子图书", k, "b4", "b5", "b4", true),
                                 consistency("学校产权教学仪器-当年新增<>上年教学仪器", k, "b11", "b12", "b11", true),
                                 consistency("学校产权建筑面积-当年新增<>上年建筑面积", k, "j1", "j2", "j1")}) {
        stock.sharesNumber = true;
        to.push_back(std::move(stock));
    }
    to.push_back(indicator("在校生数（本科）", k, "x2"));
    to.push_back(indicator("在校生数（专科）", k, "x5"));
    to.push_back(indicator("教职工", k, "z5"));
    to.push_back(indicator("专任教师", k, "z2"));
    to.push_back(indicator("学校产权占地面积", k, "b1"));
    to.push_back(indicator("非学校产权独立使用占地面积", k, "f1"));
    to.push_back(indicator("学校产权图书", k, "b2", true));
    to.push_back(indicator("非学校产权独立使用图书", k, "f2", true));
    to.push_back(indicator("学校产权电子图书", k, "b4", true));
    to.push_back(indicator("非学校产权独立使用电子图书", k, "f4", true));
    to.push_back(indicator("学校产权教学用计算机", k, "b6"));
    to.push_back(indicator("非学校产权独立使用教学用计算机", k, "f6"));
    to.push_back(indicator("学校产权语音实验室座位数", k, "b7"));
    to.push_back(indicator("非学校产权独立使用语音实验室座位数", k, "f7"));
    to.push_back(indicator("学校产权多媒体教室座位数", k, "b8"));
    to.push_back(indicator("非学校产权独立使用多媒体教室座位数", k, "f8"));
    to.push_back(indicator("学校产权网上教学课程数", k, "b9"));
    to.push_back(indicator("学校产权固定资产总值", k, "b10", true));
    to.push_back(indicator("非学校产权独立使用固定资产总值", k, "f10", true));
    to.push_back(indicator("学校产权教学、实习仪器设备资产值", k, "b11", true));
    to.push_back(indicator("非学校产权独立使用教学、实习仪器设备资产值", k, "f11", true));
    to.push_back(indicator("学校产权建筑面积", k, "j1"));
    to.push_back(indicator("非学校产权独立使用建筑面积", k, "f13"));
    to.push_back(indicator("学校产权教学及辅助用房", k, "j3"));
    to.push_back(indicator("非学校产权独立使用教学及辅助用房", k, "f14"));
    to.push_back(indicator("学校产权行政办公用房", k, "j4"));
    to.push_back(indicator("非学校产权独立使用行政办公用房", k, "f15"));
}

// A sponsor band of the schools whose type is none of `notTypes`.
Counts bandBesides(Band band, std::vector<std::string> notTypes)
{
    return [band, notTypes](const Identity& id) {
        const std::string t = typeOf(id);
        return sponsorBand(id) == band && std::find(notTypes.begin(), notTypes.end(), t) == notTypes.end();
    };
}

FullListing olderRegular()
{
    FullListing l;
    l.program = "chkgxhis1";
    l.sources = olderSources("1");
    l.sources.reads = olderPeople("1", "04", "05");
    // This year's school-owned figures from gjj411 by their meaning (land,
    // books, e-books, teaching computers, seats, courses) and the fixed
    // assets and equipment from gjj412; gjj411 has no e-books added this
    // year, which count 0. Last year's all from gjj41.
    Read owned = read("gjj411", "01", "1", "1", {"x1", "x4", "x5", "x7", "x9", "x10", "x11", "x12"},
                      {"b1", "b2", "b3", "b4", "b6", "b7", "b8", "b9"});
    owned.lastTable = "gjj41";
    owned.lastCells = kOlderAssetCells;
    owned.lastFigures = numbered("b", 12);
    l.sources.reads.push_back(std::move(owned));
    Read money = read("gjj412", "01", "1", "1", {"x1", "x2", "x3"}, {"b10", "b11", "b12"});
    money.lastYear = false;
    l.sources.reads.push_back(std::move(money));
    l.sources.reads.push_back(read("gjj41", "03", "1", "1", kOlderAssetCells, numbered("f", 12)));
    add(l.sources.reads, olderBuildings("1"));

    const std::vector<std::string> others = {"21", "22"};
    l.counts = {
        types("数据中收录的单位总数", {"11", "12", "13", "14", "21", "22"}),
        types("学校总数", {"11", "12", "13", "14"}),
        types("本科院校", {"11", "12"}),
        types("专科院校", {"13", "14"}),
        types("    其中：高等职业学校", {"14"}),
        {"中央部委所属", bandBesides(Band::Central, others), "1"},
        {"地方所属", bandBesides(Band::Local, others), "1"},
        {"民办", bandBesides(Band::Private, others), "1"},
        types("另有其他机构数", {"21", "22"}),
        types("    其中：独立学院", {"22"}),
    };
    l.firstSection = 12;
    l.sections = changes("1", {Kind::New, Kind::Closed, Kind::TypeChanged, Kind::CategoryChanged, Kind::SponsorChanged});
    addOlderSections(l.sections, "1");
    return l;
}

FullListing olderAdult()
{
    FullListing l;
    l.program = "chkcrhis1";
    l.sources = olderSources("5");
    l.sources.reads = olderPeople("5", "06", "07");
    l.sources.reads.push_back(read("gjj41", "01", "5", "5", kOlderAssetCells, numbered("b", 12)));
    l.sources.reads.push_back(read("gjj41", "03", "5", "5", kOlderAssetCells, numbered("f", 12)));
    add(l.sources.reads, olderBuildings("5"));
    l.counts = {
        types("数据中收录的单位总数", {"41", "42", "43", "44", "45", "46", "49"}),
        types("学校总数", {"41", "42", "43", "44", "45", "46"}),
        types("  职工高校", {"41"}),
        types("  农民高校", {"42"}),
        types("  管理干部学院", {"43"}),
        types("  教育学院", {"44"}),
        types("  独立函授学院属", {"45"}),
        types("  广播电视大学", {"46"}),
    };
    add(l.counts, bands("  ", "49"));
    l.counts.push_back(types("另有其他机构数", {"49"}));
    l.firstSection = 14;
    l.sections = changes("5", {Kind::New, Kind::Closed, Kind::TypeChanged, Kind::SponsorChanged});
    addOlderSections(l.sections, "5");
    return l;
}

}  // namespace

const std::vector<FullListing>& fullListings()
{
    static const std::vector<FullListing> listings = {regular(), online(), adult(), privateOther(), olderRegular(), olderAdult()};
    return listings;
}

}  // namespace qv::lastyear
