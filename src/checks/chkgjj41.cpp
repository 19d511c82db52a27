// Check of the retired assets table 41 (land, books, seats and fixed assets
// in one table): rows 01-04, fourteen cells; the rules of 411 with online
// courses in column 11 and the fixed-asset rules of 412 on columns 12 to 14.
// No run includes it.
#include "checks/assets.h"
#include "checks/tables.h"

namespace qv::checks::tables {

namespace {

using namespace assets;

std::vector<Ceiling> ceilingsOf(const std::string& bh, const std::string& owned)
{
    std::vector<Ceiling> list = moved(landCeilings(), bh, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
    const bool row01 = bh == "01";
    list.push_back({bh, 6, row01 ? 1300 : 500, owned + "电子图书", "万册"});
    list.push_back({bh, 7, 200, owned + "电子图书当年新增", "万册"});
    for (Ceiling& c : moved(landCeilings(), bh, {{9, 8}, {10, 9}, {11, 10}, {12, 11}}))
        list.push_back(std::move(c));
    for (Ceiling& c : moved(fixedAssetCeilings(), bh, {{1, 12}, {2, 13}, {3, 14}}))
        list.push_back(std::move(c));
    return list;
}

// "gjj41->学校[<xxdm>] [<xxmc>] 省市[<provname>] ->" + text.
std::string named(Context& ctx, const std::string& code, const std::string& xxmc, const std::string& provname,
                  const std::string& text)
{
    return ctx.bracket(code, " [" + xxmc + "] 省市[" + provname + "] ->" + text);
}

CheckSpec build()
{
    CheckSpec s = fixedRowSpec("gjj41", "156", 4, RowNumbers::TextRange);
    s.format.clear();
    s.rows = {negativeCells(14)};
    for (RowRuleV& r : ceilings(ceilingsOf("01", "学校产权")))
        s.rows.push_back(std::move(r));
    for (RowRuleV& r : ceilings(ceilingsOf("03", "非学校产权独立使用的")))
        s.rows.push_back(std::move(r));
    for (const auto& [a, b] : {std::pair{1, 2}, {1, 3}, {4, 5}, {6, 7}})
        s.rows.push_back(below(a, b));
    s.rows.push_back(equipmentShare(12, 13));
    s.rows.push_back(RowFn([](const Row& r, Context& ctx) {
        if (r.x(12) < r.x(13))
            ctx.add(named(ctx, r.code(), r.trimmed("xxmc"), r.trimmed("provname"),
                          ctx.locus(r) + "==>" + fill("列12[{}]< 列13[{}]", {r.x(12), r.x(13)})));
    }));
    s.rows.push_back(below(13, 14));

    s.school.push_back(KindRule{landFilled(), "156", "科研机构不应填报此表"});
    s.school.push_back(notOwned(numbers(1, 14)));
    s.school.push_back(emptyBelow(11, {2, 3, 4}));
    for (SchoolRule& r : landShares())
        s.school.push_back(std::move(r));
    s.school.push_back(onlineCourses(11, "gjj41"));
    const struct {
        int column;
        SchoolPred who;
        const char* what;
    } lookups[] = {
        {1, campusSchool(), "学校产权占地面积为零"},
        {4, kindIn("15"), "学校产权图书为零"},
        {12, kindIn("15"), "学校产权固定资产总值为零"},
    };
    for (const auto& l : lookups)
        for (SchoolRule& r : studentsWithout(all(all(zero(cell(1, l.column)), zero(cell(3, l.column))), l.who), l.what))
            s.school.push_back(std::move(r));

    // Private colleges against table 921; a missing ownership row counts as zero.
    const SchoolPred owner = privateCollege();
    s.school.push_back(SchoolFn([owner](School& school, Context& ctx) {
        if (!owner(school))
            return;
        Source* t921 = ctx.source("gjj921");
        if (!t921)
            return;
        const auto land = [&](std::initializer_list<const char*> rows) {
            Decimal v;
            for (const char* bh : rows)
                if (const std::optional<std::size_t> rec = t921->seek(school.code + bh))
                    v += t921->x(*rec, 2);
            return v;
        };
        const std::string xxmc = school.last("xxmc"), provname = school.last("provname");
        if (school.figures.at(1, 1) != land({"100"}))
            ctx.add(named(ctx, school.code, xxmc, provname, "行列(1,1)<>gjj921->行列(100,2) "));
        if (school.figures.at(3, 1) != land({"200", "300"}))
            ctx.add(named(ctx, school.code, xxmc, provname, "行列(3,1)<>gjj921->行列(200,2)+(300,2) "));
    }));
    return s;
}

}  // namespace

const CheckSpec& gjj41()
{
    static const CheckSpec spec = build();
    return spec;
}

}  // namespace qv::checks::tables
