#include "spreadsheet/common.h"

#include "engine/text.h"
#include "model/forms.h"
#include "model/layout.h"
#include "model/msglog.h"
#include "model/tablelist.h"

namespace qv::spreadsheet {

bool isTranscription(Family f) { return f == Family::BaseTranscription || f == Family::SummaryTranscription; }

std::string_view prefixOf(Family f)
{
    return f == Family::Base || f == Family::BaseTranscription ? "gjj" : "gjz";
}

bool perMajor(std::string_view table)
{
    const std::string_view six = table.substr(0, 6);
    return six == "gjj211" || six == "gjj212" || six == "gjj213" || six == "gjj214" || table.substr(0, 5) == "gjj25";
}

const std::vector<std::string>& baseCatalogue()
{
    static const std::vector<std::string> items = [] {
        std::vector<std::string> v;
        for (const model::SurveyForm& f : model::surveyForms())
            v.push_back(model::formEntry(f.table, f.title));
        return v;
    }();
    return items;
}

std::vector<std::string> summaryCatalogue()
{
    std::vector<std::string> v;
    for (const model::TableLayout* l : model::summaryTables())
        v.push_back(model::listEntry(*l));
    return v;
}

std::string itemTable(std::string_view item, std::size_t width)
{
    return engine::trim(item.substr(0, std::min(width, item.size())));
}

std::string schoolOf(const engine::Record& r)
{
    const int f = r.table().fieldIndex("xxdm");
    return f < 0 ? std::string() : r.trimmed(f);
}

TableTransfer transferTable(const fs::path& source, const fs::path& output, bool printed,
                            const std::function<void(engine::Table&)>& write)
{
    using Outcome = TableTransfer::Outcome;
    if (!engine::Table::exists(source))
        return {Outcome::Missing, model::missingFile(source) + "，无法传送。"};
    try {
        engine::Table table = engine::Table::open(source);
        write(table);
        return {};
    } catch (const engine::UnfitTable& e) {
        // An earlier workbook there stays as it was.
        std::error_code ec;
        const std::string left = "表 " + source.filename().string() + " 未传送，EXCEL文件 " +
                                 output.filename().string() + (fs::exists(output, ec) ? " 未重新生成" : " 未生成") +
                                 (printed ? "也未打印" : "");
        return {Outcome::Unfit, model::unfitLine(e, left)};
    }
}

}  // namespace qv::spreadsheet
