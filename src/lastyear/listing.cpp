#include "lastyear/listing.h"

#include "engine/text.h"
#include "xls/error.h"
#include "xls/sheetcopy.h"

namespace qv::lastyear {

std::vector<fs::path> listingFiles(const fs::path& folder, std::string_view stem)
{
    const std::string s(stem);
    return {folder / (s + ".xls"), folder / (s + "1.xls"), folder / (s + "2.xls")};
}

std::vector<ListingPart> listingParts(const fs::path& folder, std::string_view stem, std::size_t rows)
{
    const std::vector<fs::path> files = listingFiles(folder, stem);
    std::vector<ListingPart> parts;
    std::size_t first = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const bool last = i + 1 == files.size();
        const std::size_t count = last ? rows - first : std::min(kRowsPerFile, rows - first);
        if (count + 1 > static_cast<std::size_t>(xls::kPlainSheetRows))
            throw xls::XlsError("对照结果的 " + std::to_string(count) + " 行超过EXCEL工作表的 " +
                                std::to_string(xls::kPlainSheetRows - 1) + " 行，无法写入EXCEL文件 " +
                                files[i].string());
        parts.push_back({files[i], first, count});
        first += count;
        if (first >= rows)
            break;
    }
    return parts;
}

std::string splitNotice(std::string_view stem, std::size_t rows)
{
    if (rows <= kRowsPerFile)
        return {};
    const std::string s(stem);
    return "已超过16000行,超过的部分将转入[" + s + (rows <= 2 * kRowsPerFile ? "1.xls]" : "1和2.xls]");
}

void writeListing(engine::Table& listing, const std::vector<ListingPart>& parts)
{
    for (const ListingPart& p : parts) {
        const std::size_t from = p.first, to = p.first + p.count;
        xls::copyToSheet(
            listing, p.file, [from, to](const engine::Record& r) { return r.index() >= from && r.index() < to; },
            {}, xls::BlankNumbers::Empty);
    }
}

std::vector<std::string> listingLines(engine::Table& listing)
{
    const engine::Structure& st = listing.structure();
    auto cell = [](const engine::Field& f, const std::string& text) {
        const int width = std::max(f.width, engine::gbkWidth(f.name));
        if (f.type == engine::FieldType::Char)
            return engine::fitWidth(text, width);
        const std::string t = engine::trim(text);
        const int pad = width - engine::gbkWidth(t);
        return std::string(pad > 0 ? static_cast<std::size_t>(pad) : 0, ' ') + t;
    };
    std::vector<std::string> out;
    std::string heading;
    for (const engine::Field& f : st)
        heading += (heading.empty() ? "" : " ") + engine::fitWidth(f.name, std::max(f.width, engine::gbkWidth(f.name)));
    out.push_back(engine::trimRight(heading));
    for (std::size_t i = 0; i < listing.size(); ++i) {
        engine::Record r = listing.record(i);
        std::string line;
        for (std::size_t k = 0; k < st.size(); ++k) {
            const int f = static_cast<int>(k);
            line += (k ? " " : "") + cell(st[k], r.blank(f) ? std::string() : r.display(f));
        }
        out.push_back(engine::trimRight(line));
    }
    return out;
}

}  // namespace qv::lastyear
