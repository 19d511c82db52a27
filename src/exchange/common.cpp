#include "exchange/exchange.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/tablelist.h"

#include <algorithm>
#include <system_error>

namespace qv::exchange {

using engine::trim;

std::optional<fs::path> folderOf(std::string_view text, const std::optional<fs::path>& medium)
{
    const std::string t = trim(text);
    if (t.size() >= 3 && (t[0] == 'A' || t[0] == 'a') && t[1] == ':' && (t[2] == '\\' || t[2] == '/')) {
        if (!medium)
            return std::nullopt;
        fs::path p = *medium;
        std::string rest = t.substr(3);
        std::replace(rest.begin(), rest.end(), '\\', '/');
        std::size_t i = 0;
        while (i < rest.size()) {
            const std::size_t j = std::min(rest.find('/', i), rest.size());
            const std::string part = rest.substr(i, j - i);
            i = j + 1;
            if (part.empty() || part == ".")
                continue;
            if (part == "..")
                return std::nullopt;  // nothing above the medium
            p /= part;
        }
        return p;
    }
    return fs::path(t);
}

bool onMedium(const fs::path& folder, const std::optional<fs::path>& medium)
{
    if (!medium)
        return false;
    std::error_code ec;
    const fs::path f = fs::weakly_canonical(folder, ec);
    const fs::path m = fs::weakly_canonical(*medium, ec);
    auto fi = f.begin();
    for (auto mi = m.begin(); mi != m.end(); ++mi, ++fi) {
        if (mi->empty())
            continue;
        if (fi == f.end() || *fi != *mi)
            return false;
    }
    return true;
}

bool sameFolder(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

fs::path exchangeFile(const fs::path& folder, std::string_view name)
{
    if (std::optional<fs::path> found = engine::Table::find(folder, name))
        return *found;
    return folder / (std::string(name) + ".dbf");
}

std::uintmax_t tableBytes(const fs::path& table)
{
    std::uintmax_t n = 0;
    std::error_code ec;
    const std::optional<fs::path> file = engine::Table::find(table.parent_path(), table.filename().string());
    if (!file)
        return 0;
    n += fs::file_size(*file, ec);
    for (const char* ext : {".fpt", ".dbt"}) {
        const std::string want = engine::asciiLower(file->stem().string() + ext);
        for (const fs::directory_entry& e : fs::directory_iterator(file->parent_path(), ec))
            if (engine::asciiLower(e.path().filename().string()) == want && e.is_regular_file(ec)) {
                const std::uintmax_t s = fs::file_size(e.path(), ec);
                if (!ec)
                    n += s;
            }
    }
    return n;
}

bool plainName(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

std::vector<std::string> tableWalk(std::string_view prefix)
{
    return model::tableList(prefix);
}

const std::vector<std::string>& choiceTables()
{
    static const std::vector<std::string> list = {
        "gjj11",  "gjj211", "gjj212", "gjj213", "gjj214", "gjj221", "gjj222", "gjj231",
        "gjj232", "gjj24",  "gjj25",  "gjj261", "gjj262", "gjj263", "gjj264", "gjj27",
        "gjj28",  "gjj31",  "gjj32",  "gjj33",  "gjj34",  "gjj35",  "gjj36",  "gjj37",
        "gjj38",  "gjj411", "gjj412", "gjj42",  "gjj91",  "gjj921", "gjj922", "gjj93",
    };
    return list;
}

bool isBaseTable(std::string_view name)
{
    const std::vector<std::string>& l = choiceTables();
    return std::find(l.begin(), l.end(), engine::asciiLower(trim(name))) != l.end();
}

KeyRow keyRowOf(std::string_view table)
{
    const std::string t = engine::asciiLower(table);
    if (t.starts_with("gjj21") || t.starts_with("gjj25"))
        return {"zydm", "001"};
    if (t.starts_with("gjj92"))
        return {"bh", "100"};
    return {"bh", "01"};
}

std::string sendLabel(const Level& l, std::string_view ending, std::string_view national)
{
    if (l.level == "3")
        return "学校级上报：上报" + l.school + std::string(ending);
    if (l.level == "2")
        return "省级上报：上报" + l.dist + l.distName + std::string(ending);
    return std::string(national);
}

LevelFilter::LevelFilter(const Level& level, const engine::Table& t)
    : level_(level.level.empty() ? ' ' : level.level[0]), xxdm_(t.field("xxdm")), provcode_(-1)
{
    if (level_ == '3') {
        value_ = level.school;
    } else if (level_ == '2') {
        value_ = level.dist;
        provcode_ = t.field("provcode");
    }
}

bool LevelFilter::operator()(const engine::Record& r) const
{
    const std::string code = codeOf(r, xxdm_);
    if (code.empty())
        return false;
    switch (level_) {
    case '3': return !value_.empty() && code == value_;
    case '2': return codeOf(r, provcode_) == value_;
    default: return true;
    }
}

std::string n10(std::size_t n)
{
    const std::string s = std::to_string(n);
    return std::string(s.size() < 10 ? 10 - s.size() : 0, ' ') + s;
}

std::string readable(std::string text)
{
    std::replace(text.begin(), text.end(), '\0', ' ');
    return text;
}

std::string stored(const engine::Record& r, int field)
{
    return readable(r.text(field));
}

std::optional<std::string_view> asciiCodeOf(const engine::Record& r, int xxdm)
{
    // Codes are plain ASCII: read from the record's bytes, no conversion.
    if (r.table().structure()[static_cast<std::size_t>(xxdm)].type != engine::FieldType::Char)
        return std::nullopt;
    const std::string_view p = r.bytes(xxdm);
    const auto blank = [](char c) { return c == ' ' || c == '\0'; };
    std::size_t b = 0, e = p.size();
    while (b < e && blank(p[b]))
        ++b;
    while (e > b && blank(p[e - 1]))
        --e;
    for (std::size_t k = b; k < e; ++k)
        if (static_cast<unsigned char>(p[k]) >= 0x80 || p[k] == '\0')
            return std::nullopt;
    return p.substr(b, e - b);
}

std::string codeOf(const engine::Record& r, int xxdm)
{
    if (const std::optional<std::string_view> code = asciiCodeOf(r, xxdm))
        return std::string(*code);
    return trim(stored(r, xxdm));
}

bool codeIs(const engine::Record& r, int xxdm, std::string_view value)
{
    if (const std::optional<std::string_view> code = asciiCodeOf(r, xxdm))
        return *code == value;
    return trim(stored(r, xxdm)) == value;
}

bool codeIn(const engine::Record& r, int xxdm, const CodeSet& codes)
{
    if (const std::optional<std::string_view> code = asciiCodeOf(r, xxdm))
        return codes.contains(*code);
    return codes.contains(trim(stored(r, xxdm)));
}

std::string sponsorOf(const engine::Record& r, int xxjbz)
{
    return engine::fitWidth(r.text(xxjbz), 3);
}

}  // namespace qv::exchange
