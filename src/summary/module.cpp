// The builders of the summary tables and the all-tables runs, registered
// as programs.
#include "summary/builders.h"
#include "summary/summary.h"

#include "model/layout.h"
#include "model/msglog.h"
#include "model/progs.h"
#include "model/readcache.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

namespace qv::summary {

// Maps program names to summary builders and runs the summary tables one after another.
// registerModule must come first: it enters each family member under its program name, and runAll
// later finds the builders by the names that runOrder composes. Before the first step runAll asks
// the builders for their input tables, so that each base table stays loaded until its last reader
// has run.
const std::vector<std::string> kNationalVariants = {"gjz12", "gjz211", "gjz212", "gjz314", "gjz324"};

Family::Family(std::vector<Member> members, std::function<Builder(const Member&)> make)
    : members_(std::move(members)), make_(std::move(make))
{
}

// The first call makes the builders of all members at once. made_ is not changed after that, so
// the references handed out stay valid.
const Builder& Family::operator()(std::string_view program) const
{
    if (made_.empty())
        for (const Member& m : members_)
            made_.push_back(make_(m));
    for (const Builder& b : made_)
        if (b.program == program)
            return b;
    throw std::logic_error("没有汇总程序 " + std::string(program));
}

Builder memberBase(const Member& m, int rows, int cols)
{
    Builder b;
    b.table = m.table;
    b.program = m.program();
    b.kind = m.kind;
    b.national = m.national;
    b.rows = rows;
    b.cols = cols;
    return b;
}

std::vector<std::string> runOrder(bool national)
{
    std::vector<std::string> out;
    for (const model::TableLayout* l : model::summaryTables()) {
        // A national run takes the variant only for the listed tables: gjz12 becomes gengjz12qg,
        // while gjz221 stays gengjz221. The names must equal those of Member::program(), or the
        // builder is not found.
        const bool variant =
            national && std::find(kNationalVariants.begin(), kNationalVariants.end(), l->name) != kNationalVariants.end();
        out.push_back("gen" + l->name + (variant ? "qg" : ""));
    }
    return out;
}

void runAll(bool national, bool fresh)
{
    model::ReadSession tables;  // each base table read once for every builder
    model::LogSession log;      // the builders share the log in memory; stored once
    if (fresh)
        model::startReport(kHeaderBlanks, "[数据汇总报告]");
    const std::vector<std::string> order = runOrder(national);
    // The tables each step is the last to read, let go after it.
    std::vector<std::vector<std::string>> lastReaders(order.size());
    // A later step overwrites an earlier one: a table read at steps 3 and 7 ends with 7 and is
    // released after step 7. Steps without a builder add no tables here but still run below.
    std::map<std::string, std::size_t> lastStep;
    for (std::size_t k = 0; k < order.size(); ++k)
        if (hasBuilder(order[k]))
            for (const std::string& t : inputTables(builderOf(order[k])))
                lastStep[t] = k;
    for (const auto& [table, k] : lastStep)
        lastReaders[k].push_back(table);
    for (std::size_t k = 0; k < order.size(); ++k) {
        model::runStep(model::stepLeft(order[k], {false}), [&] { progs::run(order[k], false); });
        for (const std::string& t : lastReaders[k])
            model::release(model::tablePath(t));
    }
    log.finish();
}

namespace {

void registerFamilies(std::initializer_list<const Family*> families)
{
    // The lambda keeps the family's address, which works because families are function-local
    // statics. It copies the program name, and the builder is made only when first asked for.
    for (const Family* f : families)
        for (const Member& m : f->members())
            registerBuilder(m.program(), [f, program = m.program()]() -> const Builder& { return (*f)(program); });
}

}  // namespace

void registerModule()
{
    registerFamilies({&institutionCounts(), &studentTotals(), &graduatesBySponsor(), &graduatesByDiscipline(),
                      &graduatesByCategory(), &regularByDiscipline(), &collegeInstitutions(), &juniorByDiscipline(),
                      &adultByDiscipline(), &networkByDiscipline()});
    registerFamilies({&rowForRow(), &inServiceDegrees(), &staffSummaries(), &otherStaff(), &kindBlocks(), &ownership()});
    registerBuilder("gengjz921a", landByNumber);
    registerBuilder("gengjz922o", secondStudentTotals);
    // gglgjz11 builds the cover sheet again, outside every run.
    for (const char* cover : {"gengjz11", "gglgjz11"})
        progs::add(cover, [](const progs::Args& a) { coverSheet(progs::flagArg(a, 0, true)); });
    // The two runs differ only in the national flag; the first argument decides whether a new
    // report is started.
    progs::add("genzall", [](const progs::Args& a) { runAll(false, progs::flagArg(a, 0, true)); });
    progs::add("genzallqg", [](const progs::Args& a) { runAll(true, progs::flagArg(a, 0, true)); });
}

}  // namespace qv::summary
