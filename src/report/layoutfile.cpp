/*
 * Turns layout text into a ReportLayout and back, and finds, reads and writes the files that hold
 * it. loadLayout reduces a name to its stem, gets the path, reads the text or has it generated,
 * and passes it to parseLayout, which works line by line and throws at the first bad statement.
 * formatLayout writes the same statements, so a keyword or option added to one side must be added
 * to the other. The helpers in front split, escape and convert words for both directions.
 */
#include "report/layoutfile.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "engine/text.h"
#include "report/generate.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace qv::report {

namespace {

// layoutName() cuts this off by a fixed length of 4, so an extension of another length needs a
// change there too.
constexpr const char* kExtension = ".qvr";

// Carries the source name and current line number, so that each conversion below can report where
// a bad word stands.
struct Parser {
    std::string source;
    int lineNo = 0;

    // Being noreturn, it lets choice() end with a call to it and no value returned after.
    [[noreturn]] void fail(const std::string& what) const
    {
        throw ReportError("报表格式文件 " + source + " 第 " + std::to_string(lineNo) + " 行: " + what);
    }

    // from_chars takes a point as the decimal sign whatever the locale. The whole word must be
    // used up: "10mm" stops at the "m" and fails, as does an empty word.
    double number(std::string_view s) const
    {
        double v = 0;
        const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || p != s.data() + s.size())
            fail("不是数值: " + std::string(s));
        return v;
    }

    // "3.5" stops at the point and is refused; a value too large for int comes back as an error
    // code and is refused too.
    int integer(std::string_view s) const
    {
        int v = 0;
        const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || p != s.data() + s.size())
            fail("不是整数: " + std::string(s));
        return v;
    }

    bool choice(std::string_view s, std::string_view yes, std::string_view no) const
    {
        if (s == yes)
            return true;
        if (s == no)
            return false;
        fail("应为 " + std::string(yes) + " 或 " + std::string(no) + ": " + std::string(s));
    }
};

// The words are views into the text behind `s`, which must outlive them. Runs of blanks and tabs
// count as one gap, so no word is ever empty.
std::vector<std::string_view> words(std::string_view s)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t')
            ++j;
        if (j > i)
            out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// The rest of `s` after `n` words.
std::string_view afterWords(std::string_view s, int n)
{
    std::size_t i = 0;
    // The last pass skips only the blanks before the rest. For "title  A B" and n = 1, pass 0
    // steps over "title", pass 1 over the two blanks, and "A B" is left with its inner blank.
    for (int k = 0; k <= n; ++k) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        if (k == n)
            break;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t')
            ++i;
    }
    std::string_view rest = s.substr(std::min(i, s.size()));
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t'))
        rest.remove_suffix(1);
    return rest;
}

// Only a backslash followed by "n" is replaced; any other backslash, also one at the very end,
// stays as it is.
std::string unescape(std::string_view s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// A raw line break would end the statement in the file, so it is written as the two characters
// that unescape() reads back.
std::string escape(std::string_view s)
{
    std::string out;
    for (char c : s) {
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// The number of bars decides the places: "A" is left, "A | B" left and right, "A | B | C" left,
// centre and right. Parts after the third are not used.
LayoutLine splitLine(std::string_view text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = text.find('|', start);
        parts.push_back(engine::trim(text.substr(start, bar == std::string_view::npos ? text.npos : bar - start)));
        if (bar == std::string_view::npos)
            break;
        start = bar + 1;
    }
    LayoutLine l;
    if (parts.size() == 1) {
        l.left = parts[0];
    } else if (parts.size() == 2) {
        l.left = parts[0];
        l.right = parts[1];
    } else {
        l.left = parts[0];
        l.center = parts[1];
        l.right = parts[2];
    }
    return l;
}

// Writes all three parts even when some are empty: a centre text written as "A | B" would come
// back as the right one.
std::string joinLine(const LayoutLine& l)
{
    return l.left + " | " + l.center + " | " + l.right;
}

const char* alignName(Align a)
{
    switch (a) {
    case Align::Left:
        return "left";
    case Align::Center:
        return "center";
    case Align::Right:
        return "right";
    }
    return "left";
}

// Default stream formatting drops trailing zeros: 10.0 gives "10" and 12.5 gives "12.5", with at
// most six significant digits.
std::string num(double v)
{
    std::ostringstream s;
    s << v;
    return s.str();
}

}  // namespace

// One column with a head text is enough, even if the others have none.
bool ReportLayout::hasNumberingLine() const
{
    return std::any_of(columns.begin(), columns.end(), [](const LayoutColumn& c) { return !c.head.empty(); });
}

// The first word of a line picks the branch. A setting given twice keeps its last value, while
// also, heading, pageheader, pagefooter, column, item and caption add an entry each time.
// Statements may come in any order, because the checks that compare them with each other wait
// until all lines are read.
ReportLayout parseLayout(std::string_view text, const std::string& name, const std::string& source)
{
    ReportLayout l;
    l.name = name;
    Parser p{source};
    std::size_t pos = 0;
    // A byte order mark left in place would stick to the first word, and that keyword would not be
    // recognised.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        pos = 3;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the line in the file.
        ++p.lineNo;
        // words() splits at blanks and tabs only, so with CRLF line ends the "\r" would become
        // part of the last word, and "blank\r" would be refused.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const auto w = words(line);
        // w[0][0] exists because words() yields no empty word. A '#' counts after leading blanks
        // too, but further along a line it is ordinary text.
        if (w.empty() || w[0][0] == '#')
            continue;
        const std::string_view key = w[0];
        const std::string rest = std::string(afterWords(line, 1));
        // Must be called before w[1] to w[n] are read. The keyword is a word as well, so need(4)
        // asks for five.
        auto need = [&](std::size_t n) {
            if (w.size() < n + 1)
                p.fail(std::string(key) + " 缺少参数");
        };
        if (key == "table") {
            need(1);
            l.table = std::string(w[1]);
        } else if (key == "also") {
            need(2);
            l.also.push_back({std::string(w[1]), std::string(w[2])});
        } else if (key == "title") {
            l.title = unescape(rest);
        } else if (key == "form") {
            l.form = rest;
        } else if (key == "orientation") {
            need(1);
            l.landscape = p.choice(w[1], "landscape", "portrait");
        } else if (key == "paper") {
            need(1);
            static const char* papers[] = {"A3", "A4", "A5", "B4", "B5", "Letter"};
            // The comparison is exact, so "a4" is refused.
            if (std::find(std::begin(papers), std::end(papers), w[1]) == std::end(papers))
                p.fail("未知纸张: " + std::string(w[1]));
            l.paper = std::string(w[1]);
        } else if (key == "margins") {
            need(4);
            l.marginTop = p.number(w[1]);
            l.marginRight = p.number(w[2]);
            l.marginBottom = p.number(w[3]);
            l.marginLeft = p.number(w[4]);
        } else if (key == "font") {
            need(1);
            l.fontSize = p.number(w[1]);
        } else if (key == "titlefont") {
            need(1);
            l.titleFontSize = p.number(w[1]);
        } else if (key == "headfont") {
            need(1);
            l.headFontSize = p.number(w[1]);
        } else if (key == "rowheight") {
            need(1);
            l.rowHeight = p.number(w[1]);
            if (l.rowHeight <= 0)
                p.fail("行高应大于零");
        } else if (key == "captionheight") {
            need(1);
            l.captionHeight = p.number(w[1]);
            if (l.captionHeight <= 0)
                p.fail("标题行高应大于零");
        } else if (key == "zero") {
            need(1);
            l.zeroBlank = p.choice(w[1], "blank", "show");
        } else if (key == "titlepages") {
            need(1);
            l.titleEveryPage = p.choice(w[1], "all", "first");
        } else if (key == "heading") {
            l.headings.push_back(splitLine(rest));
        } else if (key == "pageheader") {
            l.pageHeader.push_back(splitLine(rest));
        } else if (key == "pagefooter") {
            l.pageFooter.push_back(splitLine(rest));
        } else if (key == "column") {
            need(2);
            LayoutColumn c;
            // Lower case makes the spelling in the file irrelevant; formatLayout() writes the
            // lowered name.
            c.field = engine::asciiLower(w[1]);
            c.width = p.number(w[2]);
            if (c.width <= 0)
                p.fail("栏宽应大于零");
            // Options may stand in any order. They are split at blanks, so a head text cannot hold
            // one: in "head=A B" the "B" is taken as an option of its own and refused.
            for (std::size_t i = 3; i < w.size(); ++i) {
                const std::string_view o = w[i];
                if (o == "left")
                    c.align = Align::Left;
                else if (o == "center")
                    c.align = Align::Center;
                else if (o == "right")
                    c.align = Align::Right;
                else if (o.substr(0, 5) == "head=")
                    c.head = std::string(o.substr(5));
                else if (o.substr(0, 4) == "dec=")
                    c.decimals = p.integer(o.substr(4));
                else if (o.substr(0, 5) == "zero=")
                    c.zeroBlank = p.choice(o.substr(5), "blank", "show");
                else
                    p.fail("无法识别的栏目选项: " + std::string(o));
            }
            l.columns.push_back(std::move(c));
        } else if (key == "item") {
            std::vector<std::string> parts;
            std::size_t start = 0;
            // Runs at least once, so parts[0] exists even for a bare "item". "A | {x} | 3" gives
            // three parts.
            for (;;) {
                const std::size_t bar = rest.find('|', start);
                parts.push_back(engine::trim(std::string_view(rest).substr(start, bar == std::string::npos ? rest.npos : bar - start)));
                if (bar == std::string::npos)
                    break;
                start = bar + 1;
            }
            if (parts.size() > 3)
                p.fail("item 的参数过多");
            // Only the label is unescaped; the text is kept as written, and formatLayout() puts it
            // back the same way. A missing text is empty.
            LayoutItem item{unescape(parts[0]), parts.size() > 1 ? parts[1] : std::string(), 1};
            if (parts.size() > 2) {
                item.lines = p.integer(parts[2]);
                if (item.lines < 1)
                    p.fail("行数应大于零");
            }
            l.items.push_back(std::move(item));
        } else if (key == "itemwidth") {
            need(1);
            l.itemWidth = p.number(w[1]);
            if (l.itemWidth <= 0)
                p.fail("栏宽应大于零");
        } else if (key == "captionrows") {
            need(1);
            l.captionRows = p.integer(w[1]);
        } else if (key == "caption") {
            need(4);
            LayoutCaption c{p.integer(w[1]), p.integer(w[2]), p.integer(w[3]), p.integer(w[4]),
                            unescape(afterWords(line, 5))};
            // The upper limit for the columns cannot be tested yet, as column statements may still
            // follow.
            if (c.row < 0 || c.col < 0 || c.rowSpan < 1 || c.colSpan < 1)
                p.fail("表头单元的位置或跨度无效");
            l.caption.push_back(std::move(c));
        } else {
            p.fail("无法识别: " + std::string(key));
        }
    }
    // What follows concerns the layout as a whole, so these errors are thrown directly, without
    // the line number that fail() would add.
    p.lineNo = 0;
    if (l.table.empty())
        throw ReportError("报表格式文件 " + source + " 没有指定打印表 (table)");
    if (l.columns.empty() && l.items.empty())
        throw ReportError("报表格式文件 " + source + " 没有栏目 (column)");
    // captionrows is only a least number: a label at row 1 spanning 2 raises it to 3. A label at
    // column 2 spanning 3 needs 5 columns, and a layout without columns can have no label at all,
    // since a span is at least 1.
    for (const LayoutCaption& c : l.caption) {
        l.captionRows = std::max(l.captionRows, c.row + c.rowSpan);
        if (c.col + c.colSpan > static_cast<int>(l.columns.size()))
            throw ReportError("报表格式文件 " + source + " 的表头单元“" + c.text + "”超出栏目范围");
    }
    return l;
}

// Settings with a default are written out even when unchanged, apart from the item width, which
// goes with the items. The name is not written, as it comes from the file name, and comments of a
// file read earlier are gone because ReportLayout does not hold them.
std::string formatLayout(const ReportLayout& l)
{
    std::ostringstream o;
    o << "table " << l.table << "\n";
    for (const auto& a : l.also)
        o << "also " << a.alias << " " << a.path << "\n";
    if (!l.title.empty())
        o << "title " << escape(l.title) << "\n";
    if (!l.form.empty())
        o << "form " << l.form << "\n";
    o << "orientation " << (l.landscape ? "landscape" : "portrait") << "\n";
    o << "paper " << l.paper << "\n";
    o << "margins " << num(l.marginTop) << " " << num(l.marginRight) << " " << num(l.marginBottom) << " "
      << num(l.marginLeft) << "\n";
    o << "font " << num(l.fontSize) << "\n";
    o << "titlefont " << num(l.titleFontSize) << "\n";
    o << "headfont " << num(l.headFontSize) << "\n";
    o << "rowheight " << num(l.rowHeight) << "\n";
    o << "captionheight " << num(l.captionHeight) << "\n";
    o << "zero " << (l.zeroBlank ? "blank" : "show") << "\n";
    o << "titlepages " << (l.titleEveryPage ? "all" : "first") << "\n";
    for (const auto& h : l.headings)
        o << "heading " << joinLine(h) << "\n";
    for (const auto& h : l.pageHeader)
        o << "pageheader " << joinLine(h) << "\n";
    for (const auto& h : l.pageFooter)
        o << "pagefooter " << joinLine(h) << "\n";
    if (!l.items.empty()) {
        o << "\nitemwidth " << num(l.itemWidth) << "\n";
        for (const auto& i : l.items) {
            o << "item " << escape(i.label) << " | " << i.text;
            if (i.lines > 1)
                o << " | " << i.lines;
            o << "\n";
        }
    }
    o << "\n";
    for (const auto& c : l.columns) {
        o << "column " << c.field << " " << num(c.width);
        // Left out when unset, so that the column goes on following its field type after a reload.
        if (c.align)
            o << " " << alignName(*c.align);
        if (!c.head.empty())
            o << " head=" << c.head;
        // 0 is a real setting, no decimals, and must be written; only the negative default is left
        // out.
        if (c.decimals >= 0)
            o << " dec=" << c.decimals;
        // Tests whether the option was set, not its value: a column set to false is written as
        // "zero=show", an unset one not at all.
        if (c.zeroBlank)
            o << " zero=" << (*c.zeroBlank ? "blank" : "show");
        o << "\n";
    }
    // Caption lines without any label are kept too, by the count alone.
    if (l.captionRows > 0 || !l.caption.empty()) {
        o << "\ncaptionrows " << l.captionRows << "\n";
        for (const auto& c : l.caption)
            o << "caption " << c.row << " " << c.col << " " << c.rowSpan << " " << c.colSpan
              << (c.text.empty() ? "" : " " + escape(c.text)) << "\n";
    }
    return o.str();
}

// Reduces a path to the lower case stem: "reports/PGJJ231.QVR" gives "pgjj231".
std::string layoutName(std::string_view name)
{
    std::string n(engine::trim(name));
    // On POSIX systems a backslash is an ordinary character of a file name, so filename() would
    // otherwise return a backslash path whole.
    std::replace(n.begin(), n.end(), '\\', '/');
    fs::path p(n);
    std::string stem = p.filename().string();
    // Strictly more than 4, so a name that is nothing but the extension is not cut down to an
    // empty one.
    if (stem.size() > 4 && engine::asciiLower(stem.substr(stem.size() - 4)) == kExtension)
        stem.resize(stem.size() - 4);
    return engine::asciiLower(stem);
}

// Returns a path whether or not the file exists; the caller finds out by opening it.
fs::path layoutPath(std::string_view name)
{
    const std::string n = layoutName(name);
    const fs::path dir = engine::reportsDir();
    const fs::path exact = dir / (n + kExtension);
    if (fs::exists(exact))
        return exact;
    // Any letter case of the file name.
    std::error_code ec;
    // With `ec` given, a folder that cannot be opened yields an empty loop instead of an
    // exception. n is already lower case, so only the file name found needs lowering.
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (engine::asciiLower(e.path().filename().string()) == n + kExtension)
            return e.path();
    // With no match the lower case path is returned, the place where loadLayout() writes a
    // generated layout.
    return exact;
}

void writeLayoutFile(const fs::path& path, std::string_view text)
{
    // Rethrown as ReportError, so that callers see a failed write as the same kind of error as a
    // bad layout.
    try {
        engine::replaceFile(path, text);
    } catch (const engine::TableError& e) {
        throw ReportError(e.what());
    }
}

ReportLayout loadLayout(std::string_view name)
{
    const std::string n = layoutName(name);
    // Catches a blank name and a path ending in a slash, whose last part is empty, before a path
    // is built from the bare extension.
    if (n.empty())
        throw ReportError("没有指定报表格式文件");
    const fs::path path = layoutPath(n);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // A layout made from a record layout is written on its first run.
        if (std::optional<std::string> text = generatedLayoutText(n)) {
            // The file is written before the text is parsed, so a failed write ends the load. The
            // text is then parsed from memory, not read again.
            writeLayoutFile(path, *text);
            return parseLayout(*text, n, "reports/" + path.filename().string());
        }
        throw LayoutMissing(n, "报表格式文件 reports/" + path.filename().string() + " 不存在");
    }
    // The braces matter: with parentheses this line would declare a function instead of reading
    // the stream.
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return parseLayout(text, n, "reports/" + path.filename().string());
}

}  // namespace qv::report
