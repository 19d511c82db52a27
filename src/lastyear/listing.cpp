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
    // Each column as wide as its name and its widest text, not its field:
    // the line then fits the page in a type that reads.
    std::vector<std::vector<std::string>> rows;
    std::vector<int> width;
    for (const engine::Field& f : st)
        width.push_back(engine::gbkWidth(f.name));
    for (std::size_t i = 0; i < listing.size(); ++i) {
        engine::Record r = listing.record(i);
        std::vector<std::string> row;
        for (std::size_t k = 0; k < st.size(); ++k) {
            const int f = static_cast<int>(k);
            std::string text = r.blank(f) ? std::string() : r.display(f);
            text = st[k].type == engine::FieldType::Char ? engine::trimRight(text) : engine::trim(text);
            width[k] = std::max(width[k], engine::gbkWidth(text));
            row.push_back(std::move(text));
        }
        rows.push_back(std::move(row));
    }
    auto cell = [&](std::size_t k, const std::string& text) {
        if (st[k].type == engine::FieldType::Char)
            return engine::fitWidth(text, width[k]);
        const int pad = width[k] - engine::gbkWidth(text);
        return std::string(pad > 0 ? static_cast<std::size_t>(pad) : 0, ' ') + text;
    };
    std::vector<std::string> out;
    std::string heading;
    for (std::size_t k = 0; k < st.size(); ++k)
        heading += (k ? " " : "") + engine::fitWidth(st[k].name, width[k]);
    out.push_back(engine::trimRight(heading));
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t k = 0; k < st.size(); ++k)
            line += (k ? " " : "") + cell(k, row[k]);
        out.push_back(engine::trimRight(line));
    }
    return out;
}

}  // namespace qv::lastyear
