// Loading a layout's print table and painting its pages.
#include "report/document.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "engine/text.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace qv::report {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

std::string firstFamily(std::initializer_list<const char*> wanted)
{
    const QStringList families = QFontDatabase::families();
    for (const char* w : wanted)
        if (families.contains(QString::fromUtf8(w)))
            return w;
    return QFont().family().toStdString();
}

}  // namespace

std::string bodyFontFamily()
{
    static const std::string f = firstFamily({"Noto Sans CJK SC", "Noto Serif CJK SC", "WenQuanYi Micro Hei"});
    return f;
}

std::string monoFontFamily()
{
    static const std::string f =
        firstFamily({"Noto Sans Mono CJK SC", "WenQuanYi Zen Hei Mono", "Noto Sans CJK SC", "WenQuanYi Micro Hei"});
    return f;
}

namespace detail {

QFont reportFont(const std::string& family, double points, bool bold)
{
    QFont f(QString::fromStdString(family));
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferNoShaping));
    return f;
}

namespace {

constexpr double kMmPerPoint = 25.4 / 72.0;
constexpr double kLineFactor = 1.5;  // line height over font size
constexpr double kGap = 1.5;         // mm between blocks
constexpr double kPad = 0.8;         // mm inside a cell

double lineMm(double points) { return points * kMmPerPoint * kLineFactor; }

bool isNumeric(engine::FieldType t)
{
    using engine::FieldType;
    return t == FieldType::Numeric || t == FieldType::Float || t == FieldType::Integer ||
           t == FieldType::Currency || t == FieldType::Double;
}

std::string cellText(const engine::Record& r, const engine::Field& f, int index, const LayoutColumn& c,
                     bool zeroBlank)
{
    switch (f.type) {
    case engine::FieldType::Numeric:
    case engine::FieldType::Float:
    case engine::FieldType::Integer:
    case engine::FieldType::Currency: {
        const engine::Decimal v = r.num(index);
        if (v.isZero() && zeroBlank)
            return {};
        return v.toString(c.decimals >= 0 ? c.decimals : f.decimals);
    }
    case engine::FieldType::Char:
        return engine::trimRight(r.text(index));  // leading blanks indent row names
    case engine::FieldType::Memo:
        return r.memo(index);
    default:
        return engine::trim(r.display(index));
    }
}

// Placeholders {name} of a heading text.
std::vector<std::string> placeholders(const std::string& s)
{
    std::vector<std::string> out;
    std::size_t pos = 0;
    while ((pos = s.find('{', pos)) != std::string::npos) {
        const std::size_t end = s.find('}', pos);
        if (end == std::string::npos)
            break;
        out.push_back(s.substr(pos + 1, end - pos - 1));
        pos = end + 1;
    }
    return out;
}

std::string expand(const std::string& s, const std::map<std::string, std::string>& values, int page, int pages)
{
    std::string out;
    std::size_t pos = 0;
    while (pos < s.size()) {
        const std::size_t open = s.find('{', pos);
        const std::size_t close = open == std::string::npos ? std::string::npos : s.find('}', open);
        if (close == std::string::npos) {
            out += s.substr(pos);
            break;
        }
        out += s.substr(pos, open - pos);
        const std::string key = s.substr(open + 1, close - open - 1);
        if (key == "page")
            out += std::to_string(page);
        else if (key == "pages")
            out += std::to_string(pages);
        else if (auto it = values.find(key); it != values.end())
            out += it->second;
        pos = close + 1;
    }
    return out;
}

void readFirstRecord(engine::Table& t, const std::string& prefix, std::map<std::string, std::string>& values,
                     std::set<std::string>& zeros)
{
    std::size_t first = 0;
    while (first < t.size() && t.record(first).deleted())
        ++first;
    const auto& fields = t.structure();
    for (std::size_t f = 0; f < fields.size(); ++f) {
        std::string v;
        if (first < t.size()) {
            const engine::Record r = t.record(first);
            v = fields[f].type == engine::FieldType::Memo ? r.memo(static_cast<int>(f))
                                                         : engine::trim(r.display(static_cast<int>(f)));
            if (isNumeric(fields[f].type) && r.num(static_cast<int>(f)).isZero())
                zeros.insert(prefix + fields[f].name);
        }
        values[prefix + fields[f].name] = v;
    }
}

QPageSize::PageSizeId paperId(const std::string& paper)
{
    if (paper == "A3")
        return QPageSize::A3;
    if (paper == "A5")
        return QPageSize::A5;
    if (paper == "B4")
        return QPageSize::B4;
    if (paper == "B5")
        return QPageSize::B5;
    if (paper == "Letter")
        return QPageSize::Letter;
    return QPageSize::A4;
}

// Millimetres to device units of the page being painted.
struct Units {
    double perMm;
    double operator()(double mm) const { return mm * perMm; }
    QRectF rect(double x, double y, double w, double h) const { return {x * perMm, y * perMm, w * perMm, h * perMm}; }
};

Units unitsOf(QPagedPaintDevice& device) { return {device.logicalDpiX() / 25.4}; }

// Draws `text` in `r`, shrinking the font until every line fits.
void fitText(QPainter& p, const QRectF& r, const QString& text, QFont f, int flags)
{
    const QStringList lines = text.split('\n');
    QFontMetricsF fm(f, p.device());
    double wide = 0;
    for (const QString& l : lines)
        wide = std::max(wide, fm.horizontalAdvance(l));
    const double tall = fm.height() * lines.size();
    const double avail = std::max(1.0, r.width());
    double scale = 1.0;
    if (wide > avail)
        scale = avail / wide;
    if (tall * scale > r.height())
        scale = r.height() / tall;
    if (scale < 1.0) {
        f.setPointSizeF(std::max(2.0, f.pointSizeF() * scale * 0.98));
    }
    p.setFont(f);
    p.drawText(r, flags, text);
}

// Draws `text` word-wrapped from the top left of `r`, shrinking the font
// until it fits.
void fitWrapped(QPainter& p, const QRectF& r, const QString& text, QFont f)
{
    constexpr int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    for (int i = 0; i < 12; ++i) {
        const QFontMetricsF fm(f, p.device());
        if (fm.boundingRect(r, flags, text).height() <= r.height() || f.pointSizeF() <= 4)
            break;
        f.setPointSizeF(std::max(4.0, f.pointSizeF() * 0.85));
    }
    p.setFont(f);
    p.drawText(r, flags, text);
}

class TableDocument : public Document {
public:
    TableDocument(ReportLayout l, Sheet s) : l_(std::move(l)), s_(std::move(s))
    {
        const QPageLayout pl = pageLayout();
        const QRectF paint = pl.paintRect(QPageLayout::Millimeter);
        width_ = paint.width();
        height_ = paint.height();
        double sum = 0;
        for (const auto& c : l_.columns)
            sum += c.width;
        scale_ = sum > width_ ? width_ / sum : 1.0;
        left_ = (width_ - sum * scale_) / 2;
        double x = left_;
        for (const auto& c : l_.columns) {
            xs_.push_back(x);
            x += c.width * scale_;
        }
        xs_.push_back(x);
        if (l_.columns.empty())
            xs_ = {0, width_};  // a record form: headings span the page

        titleLines_ = l_.title.empty() && l_.form.empty() ? 0 : std::max<int>(1, q(l_.title).split('\n').size());
        const double top = l_.pageHeader.size() * lineMm(l_.headFontSize);
        const double titleBlock = titleLines_ * lineMm(l_.titleFontSize) + l_.headings.size() * lineMm(l_.headFontSize);
        grid_ = l_.captionRows * l_.captionHeight + (l_.hasNumberingLine() ? l_.rowHeight : 0);
        const double footer = l_.pageFooter.size() * lineMm(l_.headFontSize);
        itemsTop_ = top + titleBlock + (titleBlock > 0 ? kGap : 0);
        double items = 0;
        for (const LayoutItem& i : l_.items)
            items += i.lines * l_.rowHeight;
        // Record-form lines span the grid, or the page when the grid is narrower.
        itemLeft_ = 0;
        itemRight_ = width_;
        if (!l_.columns.empty() && xs_.back() - xs_.front() >= 2 * std::min(l_.itemWidth, width_ / 2)) {
            itemLeft_ = xs_.front();
            itemRight_ = xs_.back();
        }
        firstTop_ = itemsTop_ + items + (items > 0 ? kGap : 0);
        otherTop_ = l_.titleEveryPage ? itemsTop_ : top;
        const double bottom = height_ - footer - (footer > 0 ? kGap : 0);
        firstRows_ = std::max(1, static_cast<int>(std::floor((bottom - firstTop_ - grid_) / l_.rowHeight + 1e-6)));
        otherRows_ = std::max(1, static_cast<int>(std::floor((bottom - otherTop_ - grid_) / l_.rowHeight + 1e-6)));
        // Record-form lines print a zero blank where the layout says so.
        itemValues_ = s_.values;
        if (l_.zeroBlank)
            for (const std::string& z : s_.zeros)
                itemValues_[z].clear();
        const int n = l_.columns.empty() ? 0 : static_cast<int>(s_.rows.size());
        pages_ = n <= firstRows_ ? 1 : 1 + (n - firstRows_ + otherRows_ - 1) / otherRows_;
    }

    QPageLayout pageLayout() const override
    {
        return QPageLayout(QPageSize(paperId(l_.paper)),
                           l_.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                           QMarginsF(l_.marginLeft, l_.marginTop, l_.marginRight, l_.marginBottom),
                           QPageLayout::Millimeter);
    }

    int pageCount() const override { return pages_; }
    std::string title() const override { return l_.name; }

    void paintPage(QPainter& p, QPagedPaintDevice& device, int page) const override
    {
        const Units u = unitsOf(device);
        const std::string& family = bodyFontFamily();
        const QFont body = reportFont(family, l_.fontSize);
        const QFont head = reportFont(family, l_.headFontSize);
        QPen pen(Qt::black);
        pen.setWidthF(u(0.2));
        p.setPen(pen);

        double y = 0;
        const double headLine = lineMm(l_.headFontSize);
        for (const LayoutLine& line : l_.pageHeader) {
            drawLine(p, u, line, y, headLine, head, page);
            y += headLine;
        }
        if (page == 0 || l_.titleEveryPage) {
            const double titleH = titleLines_ * lineMm(l_.titleFontSize);
            if (titleLines_ > 0) {
                const QRectF r = u.rect(0, y, width_, titleH);
                fitText(p, r, q(l_.title), reportFont(family, l_.titleFontSize, true), Qt::AlignCenter);
                if (!l_.form.empty())
                    fitText(p, u.rect(xs_.front(), y, width_, titleH), q(l_.form), head,
                            Qt::AlignLeft | Qt::AlignBottom);
            }
            y += titleH;
            for (const LayoutLine& line : l_.headings) {
                drawLine(p, u, line, y, headLine, head, page, xs_.front(), xs_.back());
                y += headLine;
            }
        }
        if (page == 0 && !l_.items.empty()) {
            double iy = itemsTop_;
            const double labelW = std::min(l_.itemWidth, (itemRight_ - itemLeft_) / 2);
            for (const LayoutItem& item : l_.items) {
                const double h = item.lines * l_.rowHeight;
                const QRectF label = u.rect(itemLeft_, iy, labelW, h);
                const QRectF value = u.rect(itemLeft_ + labelW, iy, itemRight_ - itemLeft_ - labelW, h);
                p.drawRect(label);
                p.drawRect(value);
                fitText(p, label.adjusted(u(kPad), 0, -u(kPad), 0), q(item.label), head,
                        Qt::AlignLeft | Qt::AlignVCenter);
                const QString text = q(expand(item.text, itemValues_, 1, pages_));
                if (!text.isEmpty()) {
                    const QRectF inner = value.adjusted(u(kPad), 0, -u(kPad), 0);
                    if (item.lines > 1)
                        fitWrapped(p, inner.adjusted(0, u(kPad), 0, -u(kPad)), text, body);
                    else
                        fitText(p, inner, text, body, Qt::AlignLeft | Qt::AlignVCenter);
                }
                iy += h;
            }
            p.setFont(body);
        }
        if (l_.columns.empty())
            return footerLines(p, u, head, page);
        y = page == 0 ? firstTop_ : otherTop_;

        // Caption block, then the numbering line.
        for (const LayoutCaption& c : l_.caption) {
            const QRectF r = u.rect(xs_[c.col], y + c.row * l_.captionHeight, xs_[c.col + c.colSpan] - xs_[c.col],
                                    c.rowSpan * l_.captionHeight);
            p.drawRect(r);
            fitText(p, r.adjusted(u(kPad), 0, -u(kPad), 0), q(c.text), head, Qt::AlignCenter);
        }
        y += l_.captionRows * l_.captionHeight;
        if (l_.hasNumberingLine()) {
            for (std::size_t c = 0; c < l_.columns.size(); ++c) {
                const QRectF r = u.rect(xs_[c], y, xs_[c + 1] - xs_[c], l_.rowHeight);
                p.drawRect(r);
                fitText(p, r, q(l_.columns[c].head), head, Qt::AlignCenter);
            }
            y += l_.rowHeight;
        }

        // Body lines of this page.
        const int first = page == 0 ? 0 : firstRows_ + (page - 1) * otherRows_;
        const int count = page == 0 ? firstRows_ : otherRows_;
        const int last = std::min<int>(first + count, static_cast<int>(s_.rows.size()));
        p.setFont(body);
        const QFontMetricsF fm(body, p.device());
        for (int i = first; i < last; ++i) {
            const auto& row = s_.rows[static_cast<std::size_t>(i)];
            for (std::size_t c = 0; c < l_.columns.size(); ++c) {
                const QRectF r = u.rect(xs_[c], y, xs_[c + 1] - xs_[c], l_.rowHeight);
                p.drawRect(r);
                const QString text = q(row[c]);
                if (text.isEmpty())
                    continue;
                const QRectF inner = r.adjusted(u(kPad), 0, -u(kPad), 0);
                const int flags = alignFlags(s_.align[c]) | Qt::AlignVCenter;
                if (fm.horizontalAdvance(text) > inner.width()) {
                    fitText(p, inner, text, body, flags);
                    p.setFont(body);
                } else {
                    p.drawText(inner, flags, text);
                }
            }
            y += l_.rowHeight;
        }

        footerLines(p, u, head, page);
    }

private:
    void footerLines(QPainter& p, const Units& u, const QFont& head, int page) const
    {
        const double headLine = lineMm(l_.headFontSize);
        double fy = height_ - l_.pageFooter.size() * headLine;
        for (const LayoutLine& line : l_.pageFooter) {
            drawLine(p, u, line, fy, headLine, head, page);
            fy += headLine;
        }
    }

    static int alignFlags(Align a)
    {
        switch (a) {
        case Align::Left:
            return Qt::AlignLeft;
        case Align::Center:
            return Qt::AlignHCenter;
        case Align::Right:
            return Qt::AlignRight;
        }
        return Qt::AlignLeft;
    }

    void drawLine(QPainter& p, const Units& u, const LayoutLine& line, double y, double h, const QFont& f, int page,
                  double x0 = 0, double x1 = -1) const
    {
        if (x1 < 0)
            x1 = width_;
        const QRectF r = u.rect(x0, y, x1 - x0, h);
        p.setFont(f);
        const auto text = [&](const std::string& s) { return q(expand(s, s_.values, page + 1, pages_)); };
        if (!line.left.empty())
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text(line.left));
        if (!line.center.empty())
            p.drawText(r, Qt::AlignHCenter | Qt::AlignVCenter, text(line.center));
        if (!line.right.empty())
            p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, text(line.right));
    }

    ReportLayout l_;
    Sheet s_;
    std::map<std::string, std::string> itemValues_;
    double width_ = 0, height_ = 0, scale_ = 1, left_ = 0;
    std::vector<double> xs_;
    int titleLines_ = 0;
    double itemsTop_ = 0, itemLeft_ = 0, itemRight_ = 0;
    double firstTop_ = 0, otherTop_ = 0, grid_ = 0;
    int firstRows_ = 1, otherRows_ = 1, pages_ = 1;
};

// Plain lines in a monospaced font; the font shrinks so that the longest
// line fits the width, down to a floor, and landscape is taken when needed.
class TextDocument : public Document {
public:
    static constexpr double kPoints = 10;
    static constexpr double kMinPoints = 6;
    static constexpr double kMargin = 12;

    TextDocument(std::vector<std::string> lines, std::string title) : lines_(std::move(lines)), title_(std::move(title))
    {
        int widest = 0;
        for (const auto& l : lines_)
            widest = std::max(widest, engine::gbkWidth(l));
        // A monospaced CJK font gives a byte half an em.
        const double charMm = kPoints * kMmPerPoint / 2;
        landscape_ = widest * charMm > 210 - 2 * kMargin;
        const QRectF paint = pageLayout().paintRect(QPageLayout::Millimeter);
        points_ = kPoints;
        if (widest > 0 && widest * charMm > paint.width())
            points_ = std::max(kMinPoints, kPoints * paint.width() / (widest * charMm));
        perPage_ = std::max(1, static_cast<int>(std::floor(paint.height() / lineMm(points_))));
        const int n = static_cast<int>(lines_.size());
        pages_ = std::max(1, (n + perPage_ - 1) / perPage_);
    }

    QPageLayout pageLayout() const override
    {
        return QPageLayout(QPageSize(QPageSize::A4), landscape_ ? QPageLayout::Landscape : QPageLayout::Portrait,
                           QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Millimeter);
    }
    int pageCount() const override { return pages_; }
    std::string title() const override { return title_; }

    void paintPage(QPainter& p, QPagedPaintDevice& device, int page) const override
    {
        const Units u = unitsOf(device);
        QFont f = reportFont(monoFontFamily(), points_);
        f.setStyleHint(QFont::Monospace);
        f.setFixedPitch(true);
        p.setFont(f);
        p.setPen(Qt::black);
        const double h = lineMm(points_);
        const double w = pageLayout().paintRect(QPageLayout::Millimeter).width();
        const int first = page * perPage_;
        const int last = std::min<int>(first + perPage_, static_cast<int>(lines_.size()));
        double y = 0;
        for (int i = first; i < last; ++i) {
            const std::string& line = lines_[static_cast<std::size_t>(i)];
            if (!line.empty())
                p.drawText(u.rect(0, y, w, h), Qt::AlignLeft | Qt::AlignVCenter, q(line));
            y += h;
        }
    }

private:
    std::vector<std::string> lines_;
    std::string title_;
    bool landscape_ = false;
    double points_ = kPoints;
    int perPage_ = 1;
    int pages_ = 1;
};

}  // namespace

Sheet loadSheet(const ReportLayout& l)
{
    const std::string layoutFile = "reports/" + l.name + ".qvr";
    engine::Table t = engine::Table::open(engine::resolve(l.table));
    Sheet s;
    std::vector<int> index;
    std::vector<bool> zero;
    for (const LayoutColumn& c : l.columns) {
        const int f = t.fieldIndex(c.field);
        if (f < 0)
            throw ReportError("报表格式文件 " + layoutFile + " 的栏目 " + c.field + " 不是表 " + l.table + " 的字段");
        index.push_back(f);
        const engine::Field& field = t.structure()[static_cast<std::size_t>(f)];
        s.align.push_back(c.align ? *c.align : isNumeric(field.type) ? Align::Right : Align::Left);
        zero.push_back(c.zeroBlank.value_or(l.zeroBlank));
    }
    readFirstRecord(t, "", s.values, s.zeros);
    for (const ExtraTable& e : l.also) {
        engine::Table extra = engine::Table::open(engine::resolve(e.path));
        readFirstRecord(extra, e.alias + ".", s.values, s.zeros);
    }
    const auto check = [&](const std::vector<LayoutLine>& lines) {
        for (const LayoutLine& line : lines)
            for (const std::string* part : {&line.left, &line.center, &line.right})
                for (const std::string& key : placeholders(*part))
                    if (key != "page" && key != "pages" && !s.values.count(key))
                        throw ReportError("报表格式文件 " + layoutFile + " 的 {" + key + "} 不是表 " + l.table +
                                          " 的字段");
    };
    check(l.headings);
    check(l.pageHeader);
    check(l.pageFooter);
    for (const LayoutItem& item : l.items)
        check({LayoutLine{item.text, "", ""}});

    s.rows.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        const engine::Record r = t.record(i);
        if (r.deleted())
            continue;
        std::vector<std::string> row;
        row.reserve(l.columns.size());
        for (std::size_t c = 0; c < l.columns.size(); ++c)
            row.push_back(cellText(r, t.structure()[static_cast<std::size_t>(index[c])], index[c], l.columns[c],
                                   zero[c]));
        s.rows.push_back(std::move(row));
    }
    return s;
}

std::unique_ptr<Document> tableDocument(ReportLayout layout, Sheet sheet)
{
    return std::make_unique<TableDocument>(std::move(layout), std::move(sheet));
}

std::unique_ptr<Document> textDocument(std::vector<std::string> lines, std::string title)
{
    return std::make_unique<TextDocument>(std::move(lines), std::move(title));
}

}  // namespace detail

}  // namespace qv::report
