// The text of the PDF files we write: Qt maps each glyph of an embedded font
// back to the lowest code point that the font's cmap sends to that glyph. The
// CJK fonts draw a radical and its ideograph with one glyph and the blank with
// the glyph of the tab, so "页" would read as the radical "⻚", "大" as "⼤" and
// a blank as a tab. finishPdf rewrites those entries of the ToUnicode maps
// in place (every code is four hex digits, so no offset of the file moves).
#include "report/document.h"

#include "engine/table.h"

#include <QFont>
#include <QRawFont>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unordered_map>

namespace qv::report::detail {

namespace {

void addCodesOf(const QFont& font, std::map<char16_t, char16_t>& out)
{
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return;
    const auto glyphsOf = [&](char16_t from, char16_t to) {
        QString s;
        for (char32_t c = from; c <= to; ++c)
            s.append(QChar(static_cast<char16_t>(c)));
        return raw.glyphIndexesForString(s);
    };
    const quint32 blank = glyphsOf(u' ', u' ').value(0);
    const QList<quint32> controls = glyphsOf(0x01, 0x1F);
    for (qsizetype i = 0; i < controls.size(); ++i)
        if (blank != 0 && controls[i] == blank)
            out.emplace(static_cast<char16_t>(0x01 + i), u' ');

    constexpr char16_t kFirstIdeograph = 0x4E00, kLastIdeograph = 0x9FFF;
    std::unordered_map<quint32, char16_t> ideograph;
    const QList<quint32> ideographs = glyphsOf(kFirstIdeograph, kLastIdeograph);
    for (qsizetype i = 0; i < ideographs.size(); ++i)
        if (ideographs[i] != 0)
            ideograph.emplace(ideographs[i], static_cast<char16_t>(kFirstIdeograph + i));
    // CJK radicals supplement, Kangxi radicals, CJK strokes.
    for (const auto& [from, to] : {std::pair<char16_t, char16_t>{0x2E80, 0x2FDF}, {0x31C0, 0x31EF}}) {
        const QList<quint32> glyphs = glyphsOf(from, to);
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            if (auto it = ideograph.find(glyphs[i]); glyphs[i] != 0 && it != ideograph.end())
                out.emplace(static_cast<char16_t>(from + i), it->second);
    }
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A <XXXX> token at `at` (four hex digits): its value, else -1.
int code4(const std::string& s, std::size_t at)
{
    if (at + 6 > s.size() || s[at] != '<' || s[at + 5] != '>')
        return -1;
    int v = 0;
    for (std::size_t i = 1; i <= 4; ++i) {
        const int d = hexDigit(s[at + i]);
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

bool mendCode(std::string& s, std::size_t at)
{
    const int v = code4(s, at);
    if (v < 0)
        return false;
    const auto& codes = preferredCodes();
    const auto it = codes.find(static_cast<char16_t>(v));
    if (it == codes.end())
        return false;
    char hex[5];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(it->second));
    s.replace(at + 1, 4, hex, 4);
    return true;
}

// Mends one line [pos, eol) of a bfrange section: "<lo> <hi> <dst>" (a
// single glyph only: a run of glyphs maps to a run of codes) or
// "<lo> <hi> [<dst> ...]".
bool mendRange(std::string& s, std::size_t pos, std::size_t eol)
{
    std::vector<std::size_t> tokens;
    std::size_t array = std::string::npos;
    for (std::size_t i = pos; i < eol; ++i) {
        if (s[i] == '<')
            tokens.push_back(i);
        else if (s[i] == '[' && array == std::string::npos)
            array = tokens.size();
    }
    bool changed = false;
    if (array == 2) {
        for (std::size_t t = 2; t < tokens.size(); ++t)
            changed = mendCode(s, tokens[t]) || changed;
    } else if (tokens.size() == 3 && code4(s, tokens[0]) >= 0 && code4(s, tokens[0]) == code4(s, tokens[1])) {
        changed = mendCode(s, tokens[2]);
    }
    return changed;
}

// Mends one line "<src> <dst>" [pos, eol) of a bfchar section.
bool mendChar(std::string& s, std::size_t pos, std::size_t eol)
{
    const std::size_t dst = s.find('<', s.find('>', pos));
    return dst != std::string::npos && dst < eol && mendCode(s, dst);
}

// Mends each line of a section [begin, end); a mend keeps the text's length.
bool mendLines(std::string& s, std::size_t begin, std::size_t end, bool (*mend)(std::string&, std::size_t, std::size_t))
{
    bool changed = false;
    std::size_t pos = begin;
    while (pos < end) {
        std::size_t eol = s.find('\n', pos);
        if (eol == std::string::npos || eol > end)
            eol = end;
        changed = mend(s, pos, eol) || changed;
        pos = eol + 1;
    }
    return changed;
}

bool mendSections(std::string& s, std::size_t from, std::size_t to, const char* open, const char* close,
                  bool (*mend)(std::string&, std::size_t, std::size_t))
{
    bool changed = false;
    std::size_t pos = from;
    while ((pos = s.find(open, pos)) != std::string::npos && pos < to) {
        const std::size_t body = pos + std::char_traits<char>::length(open);
        const std::size_t end = s.find(close, body);
        if (end == std::string::npos || end > to)
            break;
        changed = mendLines(s, body, end, mend) || changed;
        pos = end;
    }
    return changed;
}

}  // namespace

const std::map<char16_t, char16_t>& preferredCodes()
{
    static const std::map<char16_t, char16_t> codes = [] {
        std::map<char16_t, char16_t> out;
        for (const QFont& f : {reportFont(bodyFontFamily(), 9), reportFont(bodyFontFamily(), 9, true),
                               reportFont(monoFontFamily(), 9)})
            addCodesOf(f, out);
        return out;
    }();
    return codes;
}

namespace {

// Whether a PDF file ends as Qt ends every file it writes whole.
bool whole(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s.ends_with("%%EOF");
}

// Why a file stopped short: what writes of more at its end say (a full
// disk, a file too large); 0 when they go through now.
int whyCut(const fs::path& file)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const std::string more(64 << 10, '\n');
    int err = 0;
    for (std::size_t left = more.size(); left > 0 && !err;) {  // a write cut short is tried again for the error
        const ssize_t w = ::write(fd, more.data(), left);
        if (w > 0)
            left -= static_cast<std::size_t>(w);
        else if (w == 0 || errno != EINTR)
            err = w == 0 ? EIO : errno;
    }
    ::close(fd);
    return err;
}

}  // namespace

void dropCutPdf(const fs::path& pdf)
{
    std::error_code ec;
    if (!fs::exists(pdf, ec))
        return;
    const int err = whyCut(pdf);
    fs::remove(pdf, ec);
    if (err)
        throw ReportError("无法写入 PDF 文件 " + pdf.string() + "（" + engine::systemErrorText(err) + "）");
}

void finishPdf(const fs::path& pdf)
{
    std::string s;
    {
        std::ifstream in(pdf, std::ios::binary);
        if (!in)
            throw ReportError("无法读取 PDF 文件 " + pdf.string());
        s.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Qt does not say when it cannot write the whole file; half a print is
    // no print.
    if (!whole(s)) {
        dropCutPdf(pdf);
        throw ReportError("无法写入 PDF 文件 " + pdf.string() + "（文件没有写完整）");
    }
    bool changed = false;
    static const std::string kStart = "/CMapName /Adobe-Identity-UCS";
    std::size_t pos = 0;
    while ((pos = s.find(kStart, pos)) != std::string::npos) {
        const std::size_t end = s.find("endcmap", pos);
        if (end == std::string::npos)
            break;
        changed = mendSections(s, pos, end, "beginbfrange", "endbfrange", mendRange) || changed;
        changed = mendSections(s, pos, end, "beginbfchar", "endbfchar", mendChar) || changed;
        pos = end;
    }
    if (!changed)
        return;
    try {
        engine::replaceFile(pdf, s);
    } catch (const engine::TableError& e) {
        throw ReportError(e.what());
    }
}

}  // namespace qv::report::detail
