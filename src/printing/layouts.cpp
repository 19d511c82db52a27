#include "printing/layouts.h"

#include "model/layout.h"

#include <string>

namespace qv::printing {

namespace {

using report::GenerateOptions;
using report::HeadingField;
using report::LayoutItem;
using report::ValuePart;

constexpr int kMemoLines = 40;       // a memo printed on a page of its own
constexpr int kBlankMemoLines = 8;   // the history box of the blank form of 91
constexpr int kWideLabelBytes = 12;  // caption labels of the 33 columns of 高综91, per line

// The form of the institution-code table: one line per field.
std::vector<LayoutItem> schoolItems()
{
    return {
        {"学校(机构)代码", "{xxdm}"},          {"学校(机构)名称", "{xxmc}"},
        {"学校(机构)英文名称", "{ywmc}"},      {"学校(机构)地址代码", "{xxqhm}"},
        {"学校(机构)地址", "{xxdz}"},          {"行政辖区", "{provcode}  {provname}"},
        {"邮政编码", "{yzbm}"},                {"电话号码", "{lxdh}"},
        {"传真号码", "{czdh}"},                {"校园(局域)网域名", "{zydz}"},
        {"单位电子信箱", "{dzxx}"},            {"填表人电子信箱", "{tbrdzxx}"},
        {"校长", "{xxxz}"},                    {"填表人", "{tbr}"},
        {"办学类型", "{bxlx}  {bxlxname}"},    {"学校性质类别", "{xzlb}  {xzlbname}"},
        {"学校举办者", "{xxjbz}  {xxjbzname}"}, {"XZ", "{xz}"},
        {"机构代码", "{jgdm}"},
    };
}

// The 33 items of the supplement form 91, named by its value columns.
std::vector<LayoutItem> supplementItems()
{
    std::vector<LayoutItem> items;
    for (const model::Column& c : model::layout("gjj91").values)
        items.push_back({c.header, "{" + c.field + "}"});
    return items;
}

const LayoutItem kHistory{"34.学校历史沿革", "{x34}", kMemoLines};

// The cover sheet 高综11 printed with 高综12, read from local\pgjz11.
std::vector<LayoutItem> coverItems()
{
    return {
        {"填报单位", "{cover.provname}"}, {"单位负责人", "{cover.dwfzr}"}, {"填表人", "{cover.tbr}"},
        {"通讯地址", "{cover.dwdz}"},     {"邮政编码", "{cover.yzbm}"},   {"联系电话", "{cover.lxdh}"},
        {"电子信箱", "{cover.dzxx}"},
    };
}

GenerateOptions recordForm(std::vector<LayoutItem> items, double itemWidth = 60)
{
    GenerateOptions o;
    o.grid = false;
    o.items = std::move(items);
    o.itemWidth = itemWidth;
    return o;
}

// The options of layout `name` of table `t`: `prefix` is "p", "ep" or "glp",
// `suffix` what follows the table's name.
GenerateOptions optionsOf(const model::TableLayout& t, const std::string& prefix, const std::string& suffix)
{
    const std::string& n = t.name;
    const bool perMajor = t.key == model::RowKey::Zydm;
    GenerateOptions o;
    if (prefix == "glp") {
        // Total and school lines of a transcription or overlay: no school.
        o.heading = std::vector<HeadingField>{};
        if (perMajor)
            o.rowFields = std::vector<std::string>{"zydmname2", "zydm"};
        return o;
    }
    if (n == "gjj11") {
        o = recordForm(schoolItems());
        o.heading = std::vector<HeadingField>{};
        return o;
    }
    if (n == "gjj93")
        return recordForm({{"主要数据核查结果说明", "{x1}", kMemoLines}});
    if (n == "gjj91") {
        if (prefix == "p" && suffix == "x") {
            o = recordForm({kHistory});
            o.title = t.title + "（续）";
            return o;
        }
        std::vector<LayoutItem> items = supplementItems();
        if (prefix == "ep")
            items.push_back({kHistory.label, kHistory.text, kBlankMemoLines});
        return recordForm(std::move(items), 100);
    }
    if (n == "gjz91" && suffix.empty())
        return recordForm(supplementItems(), 100);
    if (n == "gjz91") {
        // The 33 columns of the transcription lines in two parts.
        o.heading = std::vector<HeadingField>{};
        o.values = suffix == "gl" ? ValuePart{0, 17} : ValuePart{17, 16};
        o.captionWrap = kWideLabelBytes;
        o.landscape = true;
        return o;
    }
    if (n == "gjz12" && suffix.empty()) {
        o.also = {{"cover", "local/pgjz11"}};
        o.heading = std::vector<HeadingField>{};
        o.items = coverItems();
        o.itemWidth = 40;
        return o;
    }
    if (suffix == "gl") {
        o.heading = std::vector<HeadingField>{};  // lines of the nation and the units
        return o;
    }
    if (suffix == "fk") {
        o.rowFields = std::vector<std::string>{"zydmname2", "zydm"};
        o.title = t.title + "（分学科）";
        return o;
    }
    if (prefix == "ep" && suffix == "x") {
        o.title = t.title + "（续表）";
        return o;
    }
    if (prefix == "ep" && (suffix == "k" || suffix == "kx")) {
        // The wide blank form in landscape; 213 in two parts of six columns.
        o.landscape = true;
        const int cells = static_cast<int>(t.values.size());
        if (n == "gjj213")
            o.values = suffix == "k" ? ValuePart{0, cells / 2} : ValuePart{cells / 2, cells - cells / 2};
        if (suffix == "kx")
            o.title = t.title + "（续）";
        return o;
    }
    return o;
}

}  // namespace

std::vector<report::GeneratedLayout> printLayouts()
{
    std::vector<report::GeneratedLayout> out;
    for (const model::TableLayout* p : model::layoutsOf(model::TableKind::Print)) {
        if (p->source.empty())
            continue;
        const model::TableLayout& t = model::layout(p->source);
        for (const std::string& name : p->reports) {
            // A print table lists the layouts that read it; those of another
            // table (pgjz12 reading pgjz11) are made with their own table.
            for (const char* prefix : {"glp", "ep", "p"}) {
                const std::string head = prefix + t.name;
                if (name.rfind(head, 0) != 0)
                    continue;
                GenerateOptions o = optionsOf(t, prefix, name.substr(head.size()));
                o.reportName = name;
                o.printTable = "local/" + p->name;
                out.push_back({t.name, o});
                break;
            }
        }
    }
    // Result tables printed as they stand (the basic-situation tables): the
    // layouts of their own names over the tables themselves, one line per
    // institution or subtotal, no school in the heading.
    for (const model::TableLayout* t : model::layoutsOf(model::TableKind::Result)) {
        for (const std::string& name : t->reports) {
            GenerateOptions o;
            o.reportName = name;
            o.printTable = t->folder + "/" + t->name;
            o.heading = std::vector<HeadingField>{};
            out.push_back({t->name, o});
        }
    }
    return out;
}

void registerLayouts()
{
    report::addGeneratedLayouts(printLayouts());
}

}  // namespace qv::printing
