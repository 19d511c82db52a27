// The spreadsheet outputs of the basic-situation tables: plain copies and
// filled header templates, written so that an old file goes only once its
// new one stands.
#include "basic/basic.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/shipped.h"
#include "xls/error.h"
#include "xls/sheetcopy.h"
#include "xls/template.h"
#include "xls/templates.h"
#include "xls/workbook.h"

namespace qv::basic {

namespace {

std::string kindOf(const SheetTable& t) { return t.table.substr(0, 2); }

// The description of a table's header template, templates/btjbqk<xx>.tsv,
// with the start row of the control table.
xls::TemplateDescription descriptionOf(const SheetTable& t)
{
    const std::string source = "templates/btjbqk" + kindOf(t) + ".tsv";
    const std::string_view text = model::shippedFile(source);
    if (text.empty())
        throw xls::XlsError("没有基本情况表 " + t.table + " 的表头模板说明 " + source);
    xls::TemplateDescription d = xls::parseTemplateDescription(t.table, text, source);
    d.startRow = t.startRow;
    return d;
}

}  // namespace

std::vector<SheetTable> sheetTables()
{
    std::vector<SheetTable> out;
    engine::Table list = model::openTable("bhjbqk");
    const int tabcode = list.field("tabcode"), bh = list.field("bh"), bline = list.field("bline");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const engine::Record r = list.record(i);
        const std::string name = engine::asciiLower(r.trimmed(tabcode));
        if (r.deleted() || name.size() < 6 || name.substr(2, 4) != "jbqk" || r.trimmed(bh) != "01")
            continue;
        const model::TableLayout* l = model::findLayout(name);
        if (!l || l->kind != model::TableKind::Result || l->reports.empty())
            throw engine::TableError("基本情况表目录 local/bhjbqk 中的 " + name + " 不是基本情况表");
        const auto start = r.num(bline).toInt();
        if (start < 1 || start > xls::kMaxRows)
            throw engine::TableError("基本情况表目录 local/bhjbqk 中 " + name + " 的起始行 " +
                                     r.num(bline).toString() + " 不正确");
        out.push_back({name, static_cast<int>(start)});
    }
    return out;
}

fs::path plainFile(const fs::path& folder, const SheetTable& t)
{
    return folder / (t.table + ".xls");
}

fs::path headedFile(const fs::path& folder, const SheetTable& t)
{
    return folder / ("djbqk" + kindOf(t) + ".xls");
}

fs::path headerTemplate(const SheetTable& t)
{
    const fs::path path = engine::helpDir() / ("btjbqk" + kindOf(t) + ".xls");
    if (!fs::exists(path)) {
        const std::string bytes = xls::buildTemplate(descriptionOf(t));
        fs::create_directories(path.parent_path());
        xls::writeFileAtomic(path, bytes);
    }
    return path;
}

void writePlain(const SheetTable& t, const fs::path& to)
{
    engine::Table table = model::openTable(t.table);
    xls::copyToSheet(table, to);
}

void writeHeaded(const SheetTable& t, const fs::path& to)
{
    const xls::TemplateDescription d = descriptionOf(t);
    xls::TemplateWorkbook wb = xls::TemplateWorkbook::open(headerTemplate(t));
    engine::Table table = model::openTable(t.table);
    xls::fillTemplate(wb, d, table);
    wb.saveAs(to);
}

void replaceAll(const std::vector<Output>& outputs, const std::function<void(const fs::path&)>& discard)
{
    std::vector<fs::path> fresh;
    auto removeFresh = [&fresh](std::size_t from) {
        for (std::size_t i = from; i < fresh.size(); ++i) {
            std::error_code ec;
            fs::remove(fresh[i], ec);
        }
    };
    std::size_t placed = 0;
    try {
        for (const Output& o : outputs) {
            fresh.push_back(o.file.string() + ".new");
            o.write(fresh.back());
        }
        for (; placed < outputs.size(); ++placed) {
            const fs::path& file = outputs[placed].file;
            if (fs::exists(file))
                discard(file);
            std::error_code ec;
            fs::rename(fresh[placed], file, ec);
            if (ec)
                throw xls::XlsError("无法写入文件 " + file.string());
        }
    } catch (...) {
        removeFresh(placed);
        throw;
    }
}

}  // namespace qv::basic
