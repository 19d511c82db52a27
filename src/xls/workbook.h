// Writing .xls workbooks (BIFF8 in a compound file): sheets of text, number
// and logical cells with fonts, borders, alignment, number formats, merged
// ranges, column widths and row heights. Rows and columns count from 1.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv::xls {

namespace fs = std::filesystem;

constexpr int kMaxRows = 65536;
constexpr int kMaxColumns = 256;

enum class HAlign { General, Left, Center, Right };
enum class VAlign { Top, Center, Bottom };
enum class Line { None, Thin, Medium, Thick, Double, Dotted, Dashed };

struct Font {
    std::string name = "宋体";  // has the CJK glyphs every Chinese cell needs
    double points = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const Font&, const Font&) = default;
};

struct Style {
    Font font;
    std::string format;  // "" general, "@" text, or a format code ("0.00", "yyyy-mm-dd")
    HAlign halign = HAlign::General;
    VAlign valign = VAlign::Bottom;
    bool wrap = false;
    Line left = Line::None, right = Line::None, top = Line::None, bottom = Line::None;
    friend bool operator==(const Style&, const Style&) = default;

    Style& box(Line l) { left = right = top = bottom = l; return *this; }
};

class Workbook;

class Sheet {
public:
    const std::string& name() const { return name_; }

    // `style` is a handle from Workbook::style(); 0 is the default style.
    void setText(int row, int col, std::string_view utf8, int style = 0);
    void setNumber(int row, int col, double v, int style = 0);
    void setBool(int row, int col, bool v, int style = 0);
    void setBlank(int row, int col, int style);  // formatting without a value
    void merge(int row1, int col1, int row2, int col2);
    void setColumnWidth(int col, double characters);
    void setRowHeight(int row, double points);

    int lastRow() const;  // 0 when empty

private:
    friend class Workbook;
    struct Impl;
    Sheet(Workbook* wb, std::string name);
    Workbook* wb_;
    std::string name_;
    std::shared_ptr<Impl> d_;
};

class Workbook {
public:
    Workbook();
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    Sheet& addSheet(std::string name);
    Sheet& sheet(std::size_t i);
    std::size_t sheetCount() const;

    int style(const Style& s);  // the same style twice gives the same handle

    std::string bytes() const;  // the whole .xls file
    // Written beside `path` and renamed over it; XlsError naming the file on failure.
    void save(const fs::path& path) const;

private:
    friend class Sheet;
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Writes bytes to a file through a new file renamed over the old one
// (engine::replaceFile); a failure is an XlsError naming the file and why.
void writeFileAtomic(const fs::path& path, std::string_view bytes);

}  // namespace qv::xls
