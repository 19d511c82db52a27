// Loading a layout's print table and painting its pages.
#include "report/document.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "engine/text.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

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

const QPaintDevice& measuringDevice()
{
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_Mono);
        const int dpm = static_cast<int>(kMeasureDpi / 0.0254 + 0.5);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return image;
}

QFont reportFont(const std::string& family, double points, bool bold)
{
    QFont f(QString::fromStdString(family));
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferNoShaping));
    return f;
}

namespace {

// While set, every text and body line a page draws is listed here.
DrawnPage* recording = nullptr;

}  // namespace

void drawText(QPainter& p, const QRectF& r, int flags, const QString& text)
{
    p.drawText(r, flags, text);
    if (recording && !text.trimmed().isEmpty())
        recording->texts.push_back({p.boundingRect(r, flags, text), r, text.toStdString(), p.font().pointSizeF()});
}

void recordLine(const QRectF& r)
{
    if (recording)
        recording->lines.push_back(r);
}

std::vector<std::pair<std::size_t, std::size_t>> columnParts(const std::vector<double>& widths,
                                                             std::size_t rowColumns, const std::vector<bool>& opens,
                                                             double pageWidth)
{
    const std::size_t n = widths.size();
    double sum = 0, rowWidth = 0;
    for (std::size_t c = 0; c < n; ++c) {
        sum += widths[c];
        if (c < rowColumns)
            rowWidth += widths[c];
    }
    if (sum * kLeastScale <= pageWidth || rowColumns >= n || rowWidth > pageWidth / 2)
        return {{std::min(rowColumns, n), n}};
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::size_t first = rowColumns;
    while (first < n) {
        double w = rowWidth;
        std::size_t end = first, lastOpen = first;
        while (end < n && w + widths[end] <= pageWidth) {
            w += widths[end];
            ++end;
            if (end == n || opens[end])
                lastOpen = end;
        }
        if (end == first)
            end = first + 1;  // one column wider than the page
        else if (end < n && lastOpen > first)
            end = lastOpen;
        ranges.push_back({first, end});
        first = end;
    }
    return ranges;
}

std::vector<double> centredEdges(const std::vector<double>& widths, double pageWidth, double scale)
{
    double w = 0;
    for (double c : widths)
        w += c;
    double x = (pageWidth - w * scale) / 2;
    std::vector<double> xs;
    for (double c : widths) {
        xs.push_back(x);
        x += c * scale;
    }
    xs.push_back(x);
    return xs;
}

std::vector<double> fittedWidths(const std::vector<double>& widths, const std::vector<double>& least,
                                 double pageWidth)
{
    const std::size_t n = widths.size();
    std::vector<bool> held(n, false);
    double scale = 1;
    for (bool more = true; more;) {
        double fixed = 0, free = 0;
        for (std::size_t c = 0; c < n; ++c) {
            if (held[c])
                fixed += least[c];
            else
                free += widths[c];
        }
        scale = free > 0 && fixed + free > pageWidth ? std::max(0.0, (pageWidth - fixed) / free) : 1.0;
        more = false;
        for (std::size_t c = 0; c < n; ++c)
            if (!held[c] && widths[c] * scale < least[c])
                held[c] = more = true;
    }
    std::vector<double> out(n);
    double sum = 0;
    for (std::size_t c = 0; c < n; ++c) {
        out[c] = held[c] ? least[c] : widths[c] * scale;
        sum += out[c];
    }
    if (sum > pageWidth)
        for (double& w : out)
            w *= pageWidth / sum;
    return out;
}

PageBreaks pageBreaks(const std::vector<std::string>& names, int written,
                      const std::function<int(int start, std::size_t page)>& room, double least)
{
    const int n = static_cast<int>(names.size());
    std::vector<int> cost(static_cast<std::size_t>(std::max(n, 1)), 0);
    std::vector<std::size_t> open;  // depths of the lines the current line is under
    for (int i = 0; i < n; ++i) {
        const std::size_t d = names[static_cast<std::size_t>(i)].find_first_not_of(' ');
        if (d == std::string::npos) {  // a blank line parts nothing
            open.clear();
            continue;
        }
        while (!open.empty() && open.back() >= d)
            open.pop_back();
        cost[static_cast<std::size_t>(i)] = static_cast<int>(open.size());
        open.push_back(d);
    }
    constexpr int kAlone = 3;       // fewest lines a page carries on
    constexpr int kAloneBlank = 4;  // fewest lines of the room to write in a page carries on
    PageBreaks out{{0}, {1.0}};
    int start = 0;
    while (true) {
        const int fits = std::max(1, room(start, out.starts.size() - 1));
        const int rest = n - start;
        if (rest <= fits)
            break;
        int latest = start + fits;
        if (latest >= written && rest * least <= fits + 1e-9) {
            out.heights.back() = static_cast<double>(fits) / rest;
            break;
        }
        const int alone = latest >= written ? kAloneBlank : kAlone;
        if (n - latest < alone)
            latest = std::max(start + 1, n - alone);
        const int earliest = std::max(start + 1, std::min(latest, start + (2 * fits + 2) / 3));
        int best = latest;
        for (int b = latest; b >= earliest; --b)
            if (cost[static_cast<std::size_t>(b)] < cost[static_cast<std::size_t>(best)])
                best = b;
        out.starts.push_back(best);
        out.heights.push_back(1.0);
        start = best;
    }
    return out;
}

namespace {

constexpr double kMmPerPoint = 25.4 / 72.0;
constexpr double kLineFactor = 1.5;  // line height over font size
constexpr double kGap = 1.5;         // mm between blocks
constexpr double kPad = 0.8;         // mm inside a cell
constexpr double kLeastLineHeight = 0.8;  // of a line's height, a page fitted to its blank lines
constexpr double kFitShrink = 0.98;       // a text fitted to its box, of the size it would just fit at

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

// The size `text` (its lines broken at "\n") is drawn at in `r` in the font
// `f`: its own when it fits, else the size every line just fits at, by
// kFitShrink smaller, but not below kLeastPoints where it fits at that.
double fittedPoints(const QPaintDevice* device, const QRectF& r, const QString& text, const QFont& f)
{
    const QStringList lines = text.split('\n');
    const QFontMetricsF fm(f, device);
    double wide = 0;
    for (const QString& l : lines)
        wide = std::max(wide, fm.horizontalAdvance(l));
    const double tall = fm.height() * lines.size();
    double scale = 1.0;
    if (wide > std::max(1.0, r.width()))
        scale = std::max(1.0, r.width()) / wide;
    if (tall * scale > r.height())
        scale = r.height() / tall;
    if (scale >= 1.0)
        return f.pointSizeF();
    const double exact = f.pointSizeF() * scale;
    return std::max(2.0, exact >= kLeastPoints ? std::max(kLeastPoints, exact * kFitShrink) : exact * kFitShrink);
}

// Draws `text` in `r`, shrinking the font until every line fits.
void fitText(QPainter& p, const QRectF& r, const QString& text, QFont f, int flags)
{
    f.setPointSizeF(fittedPoints(p.device(), r, text, f));
    p.setFont(f);
    drawText(p, r, flags, text);
}

bool opensPhrase(QChar c) { return QStringLiteral("（《「『【〔〈“‘([{").contains(c); }
bool closesPhrase(QChar c) { return QStringLiteral("，。、；：？！）》」』】〕〉”’…·,.;:?!)]}%").contains(c); }
bool wide(QChar c) { return c.unicode() >= 0x2E80; }

// A text broken into two lines where it may break (between wide
// characters, after a blank; never before a closing mark nor after an
// opening one), at the break that leaves the wider of its lines narrowest;
// both lines keep its leading blanks. Nothing when it cannot break.
std::optional<std::pair<QString, QString>> brokenInTwo(const QString& text, const QFontMetricsF& fm)
{
    qsizetype indent = 0;
    while (indent < text.size() && text[indent] == ' ')
        ++indent;
    const QString lead = text.left(indent);
    std::optional<std::pair<QString, QString>> best;
    double narrowest = 0;
    for (qsizetype i = indent + 1; i < text.size(); ++i) {
        const QChar before = text[i - 1], after = text[i];
        const bool may = after != ' ' && !after.isLowSurrogate() && !closesPhrase(after) && !opensPhrase(before) &&
                         (before == ' ' || wide(before) || wide(after));
        if (!may)
            continue;
        QString first = text.left(i), second = lead + text.mid(i);
        while (first.endsWith(' '))
            first.chop(1);
        if (first.size() <= indent)
            continue;
        const double w = std::max(fm.horizontalAdvance(first), fm.horizontalAdvance(second));
        if (!best || w < narrowest) {
            best = std::pair{first, second};
            narrowest = w;
        }
    }
    return best;
}

// The width (device units of `fm`) a text takes in the fewest lines it may
// take, up to `lines` (1 or 2).
double widthIn(const QString& text, const QFontMetricsF& fm, int lines)
{
    const double one = fm.horizontalAdvance(text);
    if (lines < 2)
        return one;
    const auto two = brokenInTwo(text, fm);
    return two ? std::min(one, std::max(fm.horizontalAdvance(two->first), fm.horizontalAdvance(two->second))) : one;
}

// Draws `text` in `r` on two lines, each in its half of `r`, when on one
// line it would shrink below kLeastPoints and it breaks into lines that
// fit at that: at the size its wider line fits at, no larger than the font
// nor than two lines stand in `r` at, and never below kLeastPoints. False,
// drawing nothing, when it stays on one line.
bool fitTwoLines(QPainter& p, const QRectF& r, const QString& text, QFont f, int flags)
{
    if (fittedPoints(p.device(), r, text, f) >= kLeastPoints)
        return false;
    const QFontMetricsF fm(f, p.device());
    const auto two = brokenInTwo(text, fm);
    if (!two)
        return false;
    const double wider = std::max(fm.horizontalAdvance(two->first), fm.horizontalAdvance(two->second));
    const double across = wider <= r.width() ? f.pointSizeF() : f.pointSizeF() * r.width() / wider;
    if (across < kLeastPoints)
        return false;
    const double tall = f.pointSizeF() * r.height() / (2 * fm.height());
    f.setPointSizeF(std::max(kLeastPoints, std::min({across * (across < f.pointSizeF() ? kFitShrink : 1.0), tall,
                                                     f.pointSizeF()})));
    p.setFont(f);
    const double half = r.height() / 2;
    drawText(p, QRectF(r.left(), r.top(), r.width(), half), flags, two->first);
    drawText(p, QRectF(r.left(), r.top() + half, r.width(), half), flags, two->second);
    return true;
}

constexpr int kWrapFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// The size `text` word-wrapped in a box of `box` (device units of the
// measuring device) is drawn at: the font's own when it fits, else smaller
// by steps until it does, but not below `least`; nothing when it does not
// fit at that.
std::optional<double> wrappedPoints(const QSizeF& box, const QString& text, QFont f, double least)
{
    const QRectF r(QPointF(0, 0), box);
    for (;;) {
        const QRectF drawn = QFontMetricsF(f, &measuringDevice()).boundingRect(r, kWrapFlags, text);
        if (drawn.height() <= r.height() && drawn.width() <= r.width())
            return f.pointSizeF();
        if (f.pointSizeF() <= least)
            return std::nullopt;
        f.setPointSizeF(std::max(least, f.pointSizeF() * 0.85));
    }
}

// The lines of `text` wrapped to `width` (device units of the measuring
// device) in the font `f`, as drawText wraps it ("\r" a blank, "\n" a line
// end), but a word wider than the line broken where it reaches the end;
// the blanks that end a line left out.
std::vector<QString> wrappedLines(const QString& text, const QFont& f, double width)
{
    QString s = text;
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(s, f, &measuringDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    std::vector<QString> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString piece = s.mid(line.textStart(), line.textLength());
        while (!piece.isEmpty() && (piece.back() == QChar::LineSeparator || piece.back().isSpace()))
            piece.chop(1);
        lines.push_back(piece);
    }
    layout.endLayout();
    return lines;
}

class TableDocument : public Document {
public:
    TableDocument(ReportLayout l, Sheet s) : l_(std::move(l)), s_(std::move(s))
    {
        const QPageLayout pl = pageLayout();
        const QRectF paint = pl.paintRect(QPageLayout::Millimeter);
        width_ = paint.width();
        height_ = paint.height();
        splitColumns();
        const std::vector<double>& xs = parts_.front().xs;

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
        if (!l_.columns.empty() && xs.back() - xs.front() >= 2 * std::min(l_.itemWidth, width_ / 2)) {
            itemLeft_ = xs.front();
            itemRight_ = xs.back();
        }
        firstTop_ = itemsTop_ + items + (items > 0 ? kGap : 0);
        otherTop_ = l_.titleEveryPage ? itemsTop_ : top;
        bottom_ = height_ - footer - (footer > 0 ? kGap : 0);
        firstRows_ = std::max(1, static_cast<int>(std::floor((bottom_ - firstTop_ - grid_) / l_.rowHeight + 1e-6)));
        otherRows_ = std::max(1, static_cast<int>(std::floor((bottom_ - otherTop_ - grid_) / l_.rowHeight + 1e-6)));
        // Record-form lines print a zero blank where the layout says so.
        itemValues_ = s_.values;
        if (l_.zeroBlank)
            for (const std::string& z : s_.zeros)
                itemValues_[z].clear();
        paginate(l_.columns.empty() ? 0 : static_cast<int>(s_.rows.size()));
        flowItems();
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

    void paintPage(QPainter& p, QPagedPaintDevice& device, int sheet) const override
    {
        // A sheet shows one part of the columns of one page of lines; the
        // sheets after the table's run on the memos too long for their boxes.
        const int parts = static_cast<int>(parts_.size());
        const bool further = sheet >= gridSheets_;
        const Part& part = parts_[further ? 0 : static_cast<std::size_t>(sheet % parts)];
        const std::vector<double>& xs = part.xs;
        const int page = sheet / parts;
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
            drawLine(p, u, line, y, headLine, head, sheet);
            y += headLine;
        }
        if (sheet == 0 || l_.titleEveryPage) {
            const double titleH = titleLines_ * lineMm(l_.titleFontSize);
            if (titleLines_ > 0) {
                // The form number stands at the left of the grid; the title is
                // centred on the page clear of it, else beside it.
                double formRight = 0;
                if (!l_.form.empty()) {
                    const QRectF r = u.rect(xs.front(), y, width_ - xs.front(), titleH);
                    fitText(p, r, q(l_.form), head, Qt::AlignLeft | Qt::AlignBottom);
                    formRight = xs.front() + QFontMetricsF(head, p.device()).horizontalAdvance(q(l_.form)) / u.perMm +
                                2 * kGap;
                }
                const QFont titleFont = reportFont(family, l_.titleFontSize, true);
                double wide = 0;
                for (const QString& line : q(l_.title).split('\n'))
                    wide = std::max(wide, QFontMetricsF(titleFont, p.device()).horizontalAdvance(line) / u.perMm);
                const double centred = width_ - 2 * formRight;
                const QRectF r = wide <= centred ? u.rect(formRight, y, centred, titleH)
                                                 : u.rect(formRight, y, width_ - formRight, titleH);
                fitText(p, r, q(l_.title), titleFont, Qt::AlignCenter);
            }
            y += titleH;
            for (const LayoutLine& line : l_.headings) {
                const auto [x0, x1] = headingEdges(p, u, line, head, sheet, xs);
                drawLine(p, u, line, y, headLine, head, sheet, x0, x1);
                y += headLine;
            }
        }
        if (further) {
            // The item on a page of its own, its box down to the foot.
            const auto& [index, share] = further_[static_cast<std::size_t>(sheet - gridSheets_)];
            const QRectF inner = itemBoxes(p, u, l_.items[index], otherTop_, furtherRows_ * l_.rowHeight, head);
            memoLines(p, u, memos_.at(index), share, inner.adjusted(0, u(kPad), 0, -u(kPad)), body);
            return footerLines(p, u, head, sheet);
        }
        if (sheet == 0 && !l_.items.empty()) {
            double iy = itemsTop_;
            for (std::size_t i = 0; i < l_.items.size(); ++i) {
                const LayoutItem& item = l_.items[i];
                const double h = item.lines * l_.rowHeight;
                const QRectF inner = itemBoxes(p, u, item, iy, h, head);
                const QString text = q(expand(item.text, itemValues_, 1, pages_));
                if (!text.isEmpty()) {
                    if (item.lines == 1) {
                        fitText(p, inner, text, body, Qt::AlignLeft | Qt::AlignVCenter);
                    } else if (const Memo& m = memos_.at(i); m.lines.empty()) {
                        QFont f = body;
                        f.setPointSizeF(m.points);
                        p.setFont(f);
                        drawText(p, inner.adjusted(0, u(kPad), 0, -u(kPad)), kWrapFlags, text);
                    } else {
                        memoLines(p, u, m, 0, inner.adjusted(0, u(kPad), 0, -u(kPad)), body);
                    }
                }
                iy += h;
            }
            p.setFont(body);
        }
        if (l_.columns.empty())
            return footerLines(p, u, head, sheet);
        y = page == 0 ? firstTop_ : otherTop_;

        // Caption block, then the numbering line.
        for (const LayoutCaption& c : part.caption) {
            const QRectF r = u.rect(xs[c.col], y + c.row * l_.captionHeight, xs[c.col + c.colSpan] - xs[c.col],
                                    c.rowSpan * l_.captionHeight);
            p.drawRect(r);
            fitText(p, r.adjusted(u(kPad), 0, -u(kPad), 0), q(c.text), head, Qt::AlignCenter);
        }
        y += l_.captionRows * l_.captionHeight;
        if (l_.hasNumberingLine()) {
            for (std::size_t k = 0; k < part.cols.size(); ++k) {
                const QRectF r = u.rect(xs[k], y, xs[k + 1] - xs[k], l_.rowHeight);
                p.drawRect(r);
                fitText(p, r, q(l_.columns[part.cols[k]].head), head, Qt::AlignCenter);
            }
            y += l_.rowHeight;
        }

        // Body lines of this page.
        const int first = starts_[static_cast<std::size_t>(page)];
        const int last = page + 1 < static_cast<int>(starts_.size()) ? starts_[static_cast<std::size_t>(page) + 1]
                                                                      : static_cast<int>(s_.rows.size());
        const double rowHeight = l_.rowHeight * heights_[static_cast<std::size_t>(page)];
        p.setFont(body);
        const QFontMetricsF fm(body, p.device());
        for (int i = first; i < last; ++i) {
            const auto& row = s_.rows[static_cast<std::size_t>(i)];
            recordLine(u.rect(xs.front(), y, xs.back() - xs.front(), rowHeight));
            for (std::size_t k = 0; k < part.cols.size(); ++k) {
                const std::size_t c = part.cols[k];
                const QRectF r = u.rect(xs[k], y, xs[k + 1] - xs[k], rowHeight);
                p.drawRect(r);
                const QString text = q(row[c]);
                if (text.isEmpty())
                    continue;
                const QRectF inner = r.adjusted(u(kPad), 0, -u(kPad), 0);
                const int flags = alignFlags(s_.align[c]) | Qt::AlignVCenter;
                if (fm.horizontalAdvance(text) > inner.width()) {
                    if (s_.align[c] == Align::Right || !fitTwoLines(p, inner, text, body, flags))
                        fitText(p, inner, text, body, flags);
                    p.setFont(body);
                } else {
                    drawText(p, inner, flags, text);
                }
            }
            y += rowHeight;
        }

        footerLines(p, u, head, sheet);
    }

private:
    // How an item of several lines (a memo) is drawn: word-wrapped in its
    // box at `points`; or, where it does not fit there at kLeastPoints, in
    // `lines` of that size, `starts` the first line in the form's box and
    // on each further page.
    struct Memo {
        double points = 0;
        std::vector<QString> lines;
        std::vector<int> starts;
        double pitch = 0, lineHeight = 0;  // mm
    };

    double labelWidth() const { return std::min(l_.itemWidth, (itemRight_ - itemLeft_) / 2); }

    // Draws the boxes of an item from `top`, `height` tall, and its label;
    // returns the inside of its text's box (device units).
    QRectF itemBoxes(QPainter& p, const Units& u, const LayoutItem& item, double top, double height,
                     const QFont& head) const
    {
        const double labelW = labelWidth();
        const QRectF label = u.rect(itemLeft_, top, labelW, height);
        const QRectF value = u.rect(itemLeft_ + labelW, top, itemRight_ - itemLeft_ - labelW, height);
        p.drawRect(label);
        p.drawRect(value);
        fitText(p, label.adjusted(u(kPad), 0, -u(kPad), 0), q(item.label), head, Qt::AlignLeft | Qt::AlignVCenter);
        return value.adjusted(u(kPad), 0, -u(kPad), 0);
    }

    // Draws the lines of page `page` (0: the form's box) of a memo, one
    // under the other from the top of `r`.
    static void memoLines(QPainter& p, const Units& u, const Memo& m, std::size_t page, const QRectF& r, QFont f)
    {
        f.setPointSizeF(m.points);
        p.setFont(f);
        const int first = m.starts[page];
        const int last = page + 1 < m.starts.size() ? m.starts[page + 1] : static_cast<int>(m.lines.size());
        for (int i = first; i < last; ++i)
            drawText(p, QRectF(r.left(), r.top() + u((i - first) * m.pitch), r.width(), u(m.lineHeight)),
                     Qt::AlignLeft | Qt::AlignTop, m.lines[static_cast<std::size_t>(i)]);
    }

    // The memos of the record form: each drawn at the size that fits its
    // box, not below kLeastPoints; what does not fit at that runs on over
    // pages of their own after the table's, each the item alone, its box
    // down to the foot of the page.
    void flowItems()
    {
        constexpr double perMm = kMeasureDpi / 25.4;
        const double width = itemRight_ - itemLeft_ - labelWidth() - 2 * kPad;
        const QFont body = reportFont(bodyFontFamily(), l_.fontSize);
        const double least = std::min(l_.fontSize, kLeastPoints);
        furtherRows_ = std::max(1, static_cast<int>(std::floor((bottom_ - otherTop_) / l_.rowHeight + 1e-6)));
        for (std::size_t i = 0; i < l_.items.size(); ++i) {
            const LayoutItem& item = l_.items[i];
            if (item.lines < 2)
                continue;
            const QString text = q(expand(item.text, itemValues_, 1, pages_));
            const double tall = item.lines * l_.rowHeight - 2 * kPad;
            Memo& m = memos_[i];
            if (const auto points = wrappedPoints(QSizeF(width * perMm, tall * perMm), text, body, least)) {
                m.points = *points;
                continue;
            }
            QFont f = body;
            f.setPointSizeF(least);
            const QFontMetricsF fm(f, &measuringDevice());
            m.points = least;
            m.pitch = fm.lineSpacing() / perMm;
            m.lineHeight = fm.height() / perMm;
            m.lines = wrappedLines(text, f, width * perMm);
            while (!m.lines.empty() && m.lines.back().trimmed().isEmpty())
                m.lines.pop_back();
            const auto holds = [&](double boxHeight) {
                return std::max(1, static_cast<int>(std::floor((boxHeight - m.lineHeight) / m.pitch + 1e-9)) + 1);
            };
            const int further = holds(furtherRows_ * l_.rowHeight - 2 * kPad);
            m.starts = {0};
            for (int at = holds(tall); at < static_cast<int>(m.lines.size()); at += further) {
                m.starts.push_back(at);
                further_.push_back({i, m.starts.size() - 1});
            }
        }
        pages_ += static_cast<int>(further_.size());
    }

    bool blankLine(int row) const
    {
        const auto& cells = s_.rows[static_cast<std::size_t>(row)];
        return std::all_of(cells.begin(), cells.end(),
                           [](const std::string& c) { return c.find_first_not_of(' ') == std::string::npos; });
    }

    // Where each page's lines start (row names are indented under the row
    // they belong to). The blank lines at the end that run over a page may
    // stay on it, its lines drawn shorter: no shorter than a line of the
    // body font, nor than kLeastLineHeight of their height.
    void paginate(int n)
    {
        int written = n;
        while (written > 0 && blankLine(written - 1))
            --written;
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i)
            names.push_back(s_.rows[static_cast<std::size_t>(i)].front());
        const double least = std::min(1.0, std::max(kLeastLineHeight, lineMm(l_.fontSize) / l_.rowHeight));
        const PageBreaks b = pageBreaks(
            names, written, [this](int, std::size_t page) { return page == 0 ? firstRows_ : otherRows_; }, least);
        starts_ = b.starts;
        heights_ = b.heights;
        gridSheets_ = static_cast<int>(starts_.size() * parts_.size());
        pages_ = gridSheets_;
    }

    // The columns of a sheet: the row columns (the text columns before the
    // first figures) and the figures that fit beside them.
    struct Part {
        std::vector<std::size_t> cols;
        std::vector<double> xs;  // left edges, then the right edge
        std::vector<LayoutCaption> caption;
    };

    // A form a little wider than the page is shrunk to it, no column below
    // what its widest text needs; one that would shrink too far prints its
    // figure columns in parts, each on a sheet of its own beside the row
    // columns, broken where a caption group ends when one does.
    void splitColumns()
    {
        const std::size_t n = l_.columns.size();
        if (n == 0) {
            parts_ = {Part{{}, {0, width_}, {}}};  // a record form: headings span the page
            return;
        }
        std::size_t rowCols = 0;
        while (rowCols < n && s_.align[rowCols] != Align::Right)
            ++rowCols;
        std::vector<double> widths;
        for (const auto& c : l_.columns)
            widths.push_back(c.width);
        const std::vector<double> oneLine = leastWidths(1);
        std::optional<std::vector<double>> twoLines;  // measured when a part needs them
        // Column c may start a part when no caption label spans c-1 and c.
        std::vector<bool> opens(n + 1, true);
        for (const LayoutCaption& c : l_.caption)
            for (int k = c.col + 1; k < c.col + c.colSpan; ++k)
                if (k >= 0 && static_cast<std::size_t>(k) <= n)
                    opens[static_cast<std::size_t>(k)] = false;
        for (const auto& [first, end] : columnParts(widths, rowCols, opens, width_)) {
            Part part;
            for (std::size_t c = 0; c < rowCols; ++c)
                part.cols.push_back(c);
            for (std::size_t c = first; c < end; ++c)
                part.cols.push_back(c);
            // Labels clipped to the part's columns, counted within it.
            for (const LayoutCaption& c : l_.caption) {
                int from = -1, count = 0;
                for (std::size_t k = 0; k < part.cols.size(); ++k) {
                    const int col = static_cast<int>(part.cols[k]);
                    if (col >= c.col && col < c.col + c.colSpan) {
                        if (from < 0)
                            from = static_cast<int>(k);
                        ++count;
                    }
                }
                if (from >= 0)
                    part.caption.push_back({c.row, from, c.rowSpan, count, c.text});
            }
            std::vector<double> partWidths, partLeast;
            for (std::size_t c : part.cols) {
                partWidths.push_back(l_.columns[c].width);
                partLeast.push_back(oneLine[c]);
            }
            headLeast(part, partLeast);
            // Names too long for the page on one line take two.
            double sum = 0;
            for (double w : partLeast)
                sum += w;
            if (sum > width_) {
                if (!twoLines)
                    twoLines = leastWidths(2);
                for (std::size_t k = 0; k < part.cols.size(); ++k)
                    partLeast[k] = (*twoLines)[part.cols[k]];
                headLeast(part, partLeast);
            }
            part.xs = centredEdges(fittedLabels(part, partWidths, partLeast), width_, 1.0);
            parts_.push_back(std::move(part));
        }
    }

    // The width (mm) a head text needs in its box to be drawn no smaller
    // than kLeastPoints: its widest line fitted to the box, and `pad` on
    // each side.
    double headWidth(const std::string& text, double pad) const
    {
        const QFontMetricsF fm(reportFont(bodyFontFamily(), l_.headFontSize), &measuringDevice());
        const double ratio = std::min(1.0, kLeastPoints / (l_.headFontSize * kFitShrink));
        double wide = 0;
        for (const QString& line : q(text).split('\n'))
            wide = std::max(wide, fm.horizontalAdvance(line));
        return wide > 0 ? wide / (kMeasureDpi / 25.4) * ratio + 2 * pad : 0;
    }

    // Widens the least widths of a part's columns to their heads: the
    // numbering line and the caption labels over one column.
    void headLeast(const Part& part, std::vector<double>& least) const
    {
        for (std::size_t k = 0; k < part.cols.size(); ++k)
            least[k] = std::max(least[k], headWidth(l_.columns[part.cols[k]].head, 0));
        for (const LayoutCaption& c : part.caption)
            if (c.colSpan == 1)
                least[static_cast<std::size_t>(c.col)] =
                    std::max(least[static_cast<std::size_t>(c.col)], headWidth(c.text, kPad));
    }

    // The part's columns fitted to the page, each caption label over
    // several columns as wide as its text needs: those that lack it take
    // the columns under them wider together, as far as the page holds.
    std::vector<double> fittedLabels(const Part& part, const std::vector<double>& widths,
                                     std::vector<double> least) const
    {
        std::vector<double> fitted = fittedWidths(widths, least, width_);
        for (int round = 0; round < 8; ++round) {
            bool widened = false;
            for (const LayoutCaption& c : part.caption) {
                if (c.colSpan < 2)
                    continue;
                const double need = headWidth(c.text, kPad);
                double have = 0;
                for (int k = c.col; k < c.col + c.colSpan; ++k)
                    have += fitted[static_cast<std::size_t>(k)];
                if (have >= need - 1e-9 || have <= 0)
                    continue;
                for (int k = c.col; k < c.col + c.colSpan; ++k)
                    least[static_cast<std::size_t>(k)] = std::max(
                        least[static_cast<std::size_t>(k)], fitted[static_cast<std::size_t>(k)] * need / have);
                widened = true;
            }
            double sum = 0;
            for (double w : least)
                sum += w;
            if (!widened || sum > width_)
                break;
            fitted = fittedWidths(widths, least, width_);
        }
        return fitted;
    }

    // The width (mm) each column needs for its widest text, fitted to it,
    // to be drawn no smaller than kLeastPoints, in up to `lines` lines (the
    // text columns; figures take one).
    std::vector<double> leastWidths(int lines) const
    {
        const QFontMetricsF fm(reportFont(bodyFontFamily(), l_.fontSize), &measuringDevice());
        const double ratio = std::min(1.0, kLeastPoints / (l_.fontSize * kFitShrink));
        std::vector<double> least(l_.columns.size(), 0);
        for (const auto& row : s_.rows)
            for (std::size_t c = 0; c < row.size(); ++c)
                if (!row[c].empty())
                    least[c] = std::max(least[c], widthIn(q(row[c]), fm, s_.align[c] == Align::Right ? 1 : lines));
        for (double& w : least)
            if (w > 0)
                w = w / (kMeasureDpi / 25.4) * ratio + 2 * kPad;
        return least;
    }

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

    // Where a heading line stands (mm): over the grid, or from its left
    // edge to the page's when its texts are wider than the grid, or across
    // the page.
    std::pair<double, double> headingEdges(QPainter& p, const Units& u, const LayoutLine& line, const QFont& f,
                                           int page, const std::vector<double>& xs) const
    {
        const QFontMetricsF fm(f, p.device());
        double wide = 0;
        int texts = 0;
        for (const std::string* part : {&line.left, &line.center, &line.right})
            if (!part->empty()) {
                wide += fm.horizontalAdvance(q(expand(*part, s_.values, page + 1, pages_))) / u.perMm;
                ++texts;
            }
        wide += std::max(0, texts - 1) * 2 * kGap;
        if (wide <= xs.back() - xs.front())
            return {xs.front(), xs.back()};
        if (wide <= width_ - xs.front())
            return {xs.front(), width_};
        return {0, width_};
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
            drawText(p, r, Qt::AlignLeft | Qt::AlignVCenter, text(line.left));
        if (!line.center.empty())
            drawText(p, r, Qt::AlignHCenter | Qt::AlignVCenter, text(line.center));
        if (!line.right.empty())
            drawText(p, r, Qt::AlignRight | Qt::AlignVCenter, text(line.right));
    }

    ReportLayout l_;
    Sheet s_;
    std::map<std::string, std::string> itemValues_;
    double width_ = 0, height_ = 0;
    std::vector<Part> parts_;
    int titleLines_ = 0;
    double itemsTop_ = 0, itemLeft_ = 0, itemRight_ = 0;
    double firstTop_ = 0, otherTop_ = 0, grid_ = 0;
    double bottom_ = 0;
    int firstRows_ = 1, otherRows_ = 1, furtherRows_ = 1, gridSheets_ = 1, pages_ = 1;
    std::map<std::size_t, Memo> memos_;                         // by item
    std::vector<std::pair<std::size_t, std::size_t>> further_;  // the pages after the table's: item, page of it
    std::vector<int> starts_{0};
    std::vector<double> heights_{1.0};  // by page, of its lines
};

// Plain lines in a monospaced font; the font shrinks so that the longest
// line fits the width, down to a floor, and landscape is taken when needed.
// A line still too wide goes on in the next line of the page. Every
// character stands in the columns its GBK bytes count (a byte half an em):
// one the font draws narrower or wider ("—") is fitted to them, so that
// columns of counts line up whatever the font.
class TextDocument : public Document {
public:
    static constexpr double kPoints = 10;
    static constexpr double kMinPoints = 6;
    static constexpr double kMargin = 12;

    TextDocument(std::vector<std::string> lines, std::string title) : title_(std::move(title))
    {
        int widest = 0;
        for (const auto& l : lines)
            widest = std::max(widest, engine::gbkWidth(l));
        landscape_ = widest * columnMm(kPoints) > 210 - 2 * kMargin;
        const QRectF paint = pageLayout().paintRect(QPageLayout::Millimeter);
        points_ = kPoints;
        if (widest > 0 && widest * columnMm(kPoints) > paint.width())
            points_ = std::max(kMinPoints, kPoints * paint.width() / (widest * columnMm(kPoints)));
        const int columns = std::max(1, static_cast<int>(std::floor(paint.width() / columnMm(points_) + 1e-6)));
        for (std::string& l : lines)
            wrap(std::move(l), columns);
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
        const QFontMetricsF fm(f, p.device());
        const double h = lineMm(points_);
        const double column = u(columnMm(points_));
        const int first = page * perPage_;
        const int last = std::min<int>(first + perPage_, static_cast<int>(lines_.size()));
        double y = 0;
        for (int i = first; i < last; ++i) {
            const QRectF line = u.rect(0, y, 0, h);
            y += h;
            // Runs of characters drawn at their width go out whole; the others
            // one by one, scaled to their columns.
            QString run;
            double runX = 0, x = 0, drift = 0;
            const auto flush = [&] {
                if (!run.isEmpty())
                    p.drawText(QPointF(runX, line.center().y() + (fm.ascent() - fm.descent()) / 2), run);
                run.clear();
                drift = 0;
            };
            for (const QString& ch : characters(lines_[static_cast<std::size_t>(i)])) {
                const int cols = engine::gbkWidth(ch.toStdString());
                const double want = cols * column;
                const double drawn = fm.horizontalAdvance(ch);
                if (std::abs(drawn - want) <= want * 0.02) {
                    // A run goes on while it stays within a quarter column.
                    if (std::abs(drift + drawn - want) > column / 4)
                        flush();
                    if (run.isEmpty())
                        runX = x;
                    run += ch;
                    drift += drawn - want;
                } else if (ch == QStringLiteral(" ")) {
                    flush();
                } else {
                    flush();
                    p.save();
                    p.translate(x, line.center().y() + (fm.ascent() - fm.descent()) / 2);
                    if (drawn > 0)
                        p.scale(want / drawn, 1.0);
                    p.drawText(QPointF(0, 0), ch);
                    p.restore();
                }
                x += want;
            }
            flush();
        }
    }

private:
    // Half an em: the columns of one GBK byte.
    static double columnMm(double points) { return points * kMmPerPoint / 2; }

    static std::vector<QString> characters(const std::string& utf8)
    {
        std::vector<QString> out;
        const QString s = q(utf8);
        for (qsizetype i = 0; i < s.size(); ++i) {
            const qsizetype n = s[i].isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
            out.push_back(s.mid(i, n));
            i += n - 1;
        }
        return out;
    }

    // Adds the line, broken into pieces of at most `columns` bytes.
    void wrap(std::string line, int columns)
    {
        while (engine::gbkWidth(line) > columns) {
            std::string head = engine::gbkSubstr(line, 1, columns);
            const int taken = engine::gbkWidth(head);
            if (taken == 0)
                break;
            std::string rest = engine::gbkSubstr(line, taken + 1, engine::gbkWidth(line) - taken);
            lines_.push_back(engine::trimRight(head));
            line = std::move(rest);
        }
        lines_.push_back(std::move(line));
    }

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

DrawnPage paintRecorded(const Document& doc, QPainter& painter, QPagedPaintDevice& device, int page)
{
    DrawnPage out;
    recording = &out;
    try {
        doc.paintPage(painter, device, page);
    } catch (...) {
        recording = nullptr;
        throw;
    }
    recording = nullptr;
    return out;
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
