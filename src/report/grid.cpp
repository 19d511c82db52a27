// Painting a grid of cells: rows grown to their text, parts side by side.
#include "report/document.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <map>
#include <set>

namespace qv::report::detail {

namespace {

constexpr double kMargin = 36;  // points, each side
constexpr double kPadX = 1.5;   // points inside a cell, each side
constexpr double kPadY = 0.5;
int alignFlags(const GridCell& c)
{
    const int h = c.align == Align::Center  ? Qt::AlignHCenter
                  : c.align == Align::Right ? Qt::AlignRight
                                            : Qt::AlignLeft;
    const int v = c.valign == VAlign::Top      ? Qt::AlignTop
                  : c.valign == VAlign::Center ? Qt::AlignVCenter
                                               : Qt::AlignBottom;
    return h | v | (c.figure ? 0 : Qt::TextWordWrap);
}

// Each line without its trailing blanks (leading ones indent row names).
QString printed(const std::string& text)
{
    QStringList lines = QString::fromStdString(text).split('\n');
    for (QString& l : lines) {
        qsizetype end = l.size();
        while (end > 0 && l[end - 1].isSpace())
            --end;
        l.truncate(end);
    }
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines.join('\n');
}

class GridDocument : public Document {
public:
    explicit GridDocument(Grid g) : g_(std::move(g))
    {
        // Places beyond the sizes given are hidden.
        for (const GridCell& c : g_.cells) {
            if (c.col + c.colSpan > static_cast<int>(g_.columnWidths.size()))
                g_.columnWidths.resize(static_cast<std::size_t>(c.col + c.colSpan), 0);
            if (c.row + c.rowSpan > static_cast<int>(g_.rowHeights.size()))
                g_.rowHeights.resize(static_cast<std::size_t>(c.row + c.rowSpan), 0);
        }
        std::vector<int> shown;  // the columns that are not hidden
        for (std::size_t c = 0; c < g_.columnWidths.size(); ++c)
            if (g_.columnWidths[c] > 0)
                shown.push_back(static_cast<int>(c));
        nameColumn_ = shown.empty() ? -1 : shown.front();
        landscape_ = width(shown) > paintSize(false).width();
        const QSizeF paint = paintSize(landscape_);
        splitColumns(shown, paint.width());
        placeCells();
        growRows();
        paginate(paint.height());
    }

    QPageLayout pageLayout() const override { return a4(landscape_); }
    int pageCount() const override { return static_cast<int>(starts_.size() * parts_.size()); }
    std::string title() const override { return g_.title; }

    void paintPage(QPainter& p, QPagedPaintDevice& device, int sheet) const override
    {
        // A sheet shows one part of the columns of one page of rows.
        const Part& part = parts_[static_cast<std::size_t>(sheet) % parts_.size()];
        const std::size_t page = static_cast<std::size_t>(sheet) / parts_.size();
        const int first = starts_[page];
        const int last = page + 1 < starts_.size() ? starts_[page + 1] - 1 : rows() - 1;
        const double u = device.logicalDpiX() / 72.0 * scale_;  // device units per sheet point
        QPen pen(Qt::black);
        pen.setWidthF(0.5 * device.logicalDpiX() / 72.0);
        p.setPen(pen);
        // The heading rows, then the page's own; the first page has both in one.
        double top = 0;  // sheet points down the page
        if (page > 0 && heading_ > 0) {
            paintRows(p, part, 0, heading_ - 1, top, u);
            top += y_[static_cast<std::size_t>(heading_)];
        }
        paintRows(p, part, first, last, top, u);
    }

private:
    // One cell's range as a part shows it: where across (sheet points), its
    // text and the size it is drawn in.
    struct Placed {
        std::size_t cell;
        double x, width;
        QString text;
        double points;  // at the grid's scale
        int flags;      // of the alignment and the wrapping
    };
    struct Part {
        std::vector<int> cols;   // columns of the grid
        std::vector<double> xs;  // left edges (sheet points), then the right edge
        std::vector<Placed> placed;
    };

    // Rows `first` to `last` of a part, from `top` (sheet points) down.
    void paintRows(QPainter& p, const Part& part, int first, int last, double top, double u) const
    {
        for (const Placed& placed : part.placed) {
            const GridCell& c = g_.cells[placed.cell];
            const int r1 = std::max(c.row, first), r2 = std::min(c.row + c.rowSpan - 1, last);
            if (r1 > r2)
                continue;
            const double y1 = y_[static_cast<std::size_t>(r1)] - y_[static_cast<std::size_t>(first)] + top;
            const double y2 = y_[static_cast<std::size_t>(r2) + 1] - y_[static_cast<std::size_t>(first)] + top;
            const QRectF box(placed.x * u, y1 * u, placed.width * u, (y2 - y1) * u);
            if (c.top)
                p.drawLine(box.topLeft(), box.topRight());
            if (c.bottom)
                p.drawLine(box.bottomLeft(), box.bottomRight());
            if (c.left)
                p.drawLine(box.topLeft(), box.bottomLeft());
            if (c.right)
                p.drawLine(box.topRight(), box.bottomRight());
            // The text stands on the page of the range's first row.
            if (placed.text.isEmpty() || r1 != c.row)
                continue;
            p.setFont(reportFont(bodyFontFamily(), placed.points, c.bold));
            drawText(p, box.adjusted(kPadX * u, kPadY * u, -kPadX * u, -kPadY * u), placed.flags, placed.text);
        }
    }

    static QPageLayout a4(bool landscape)
    {
        return QPageLayout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                           QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Point);
    }
    static QSizeF paintSize(bool landscape) { return a4(landscape).paintRect(QPageLayout::Point).size(); }

    int rows() const { return static_cast<int>(g_.rowHeights.size()); }

    double width(const std::vector<int>& cols) const
    {
        double w = 0;
        for (int c : cols)
            w += g_.columnWidths[static_cast<std::size_t>(c)];
        return w;
    }

    // The row columns: the shown columns of those the grid names, else
    // those before the first that holds a figure (none when no column does).
    std::size_t rowColumns(const std::vector<int>& shown) const
    {
        int end = g_.rowColumns;
        if (end < 0) {
            for (const GridCell& c : g_.cells)
                if (c.figure && (end < 0 || c.col < end))
                    end = c.col;
            if (end < 0)
                return 0;
        }
        return static_cast<std::size_t>(std::lower_bound(shown.begin(), shown.end(), end) - shown.begin());
    }

    void splitColumns(const std::vector<int>& shown, double pageWidth)
    {
        const std::size_t n = shown.size();
        const std::size_t rowCols = rowColumns(shown);
        std::vector<double> widths;
        for (int c : shown)
            widths.push_back(g_.columnWidths[static_cast<std::size_t>(c)]);
        // A part may start at a column that no merged range spans with the
        // one before it; a range over every column (a title) parts nothing.
        std::vector<bool> opens(n + 1, true);
        for (const GridCell& c : g_.cells) {
            const auto a = std::lower_bound(shown.begin(), shown.end(), c.col) - shown.begin();
            const auto b = std::lower_bound(shown.begin(), shown.end(), c.col + c.colSpan) - shown.begin();
            if (b - a < static_cast<std::ptrdiff_t>(n))
                for (auto k = a + 1; k < b; ++k)
                    opens[static_cast<std::size_t>(k)] = false;
        }
        scale_ = 1;
        for (const auto& [first, end] : columnParts(widths, rowCols, opens, pageWidth)) {
            Part part;
            part.cols.assign(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(rowCols));
            part.cols.insert(part.cols.end(), shown.begin() + static_cast<std::ptrdiff_t>(first),
                             shown.begin() + static_cast<std::ptrdiff_t>(end));
            const double w = width(part.cols);
            if (w > pageWidth)
                scale_ = std::min(scale_, pageWidth / w);
            parts_.push_back(std::move(part));
        }
        // Every part at the scale of the widest, centred.
        for (Part& part : parts_) {
            std::vector<double> partWidths;
            for (int c : part.cols)
                partWidths.push_back(g_.columnWidths[static_cast<std::size_t>(c)]);
            part.xs = centredEdges(partWidths, pageWidth / scale_, 1);
        }
    }

    // The cells each part shows, their texts fitted to their width, and the
    // height each text needs (sheet points).
    void placeCells()
    {
        std::set<std::pair<int, int>> covered;
        for (const GridCell& c : g_.cells)
            for (int r = c.row; r < c.row + c.rowSpan; ++r)
                for (int k = c.col; k < c.col + c.colSpan; ++k)
                    if (r != c.row || k != c.col)
                        covered.insert({r, k});
        need_.assign(g_.cells.size(), 0);
        for (Part& part : parts_)
            for (std::size_t i = 0; i < g_.cells.size(); ++i) {
                const GridCell& c = g_.cells[i];
                if (covered.count({c.row, c.col}) || hidden(c))
                    continue;
                int from = -1, to = -1;
                for (std::size_t k = 0; k < part.cols.size(); ++k)
                    if (part.cols[k] >= c.col && part.cols[k] < c.col + c.colSpan) {
                        if (from < 0)
                            from = static_cast<int>(k);
                        to = static_cast<int>(k);
                    }
                if (from < 0)
                    continue;
                const double x = part.xs[static_cast<std::size_t>(from)];
                Placed placed{i, x, part.xs[static_cast<std::size_t>(to) + 1] - x, printed(c.text), c.points * scale_,
                              alignFlags(c)};
                if (!placed.text.isEmpty()) {
                    const double tall = fit(placed, c, (placed.width - 2 * kPadX) * scale_) / scale_;
                    need_[i] = std::max(need_[i], tall + 2 * kPadY);
                }
                part.placed.push_back(std::move(placed));
            }
    }

    // Every row of the cell's range hidden.
    bool hidden(const GridCell& c) const
    {
        for (int r = c.row; r < c.row + c.rowSpan; ++r)
            if (g_.rowHeights[static_cast<std::size_t>(r)] > 0)
                return false;
        return true;
    }

    // Fits the placed's text to `w` points across: a figure is shrunk to it;
    // a text is wrapped at its word boundaries, else shrunk, down to
    // kLeastScale of its size, and wrapped anywhere at that. Returns the
    // height it takes, in points.
    double fit(Placed& placed, const GridCell& c, double w)
    {
        const double units = kMeasureDpi / 72.0;
        const double across = w * units;
        const double size = placed.points;
        for (int i = 0; i < 8; ++i) {
            const QFontMetricsF& fm = metrics(placed.points, c.bold);
            double wide = 0;
            if (c.figure || !placed.text.contains('\n')) {
                // One line that fits needs no layout.
                wide = fm.horizontalAdvance(placed.text);
                if (wide <= across)
                    return fm.height() / units;
            }
            if (!c.figure) {
                const QRectF used = fm.boundingRect(QRectF(0, 0, across, 1e7), placed.flags, placed.text);
                if (used.width() <= across)
                    return used.height() / units;
                wide = used.width();
            }
            const double smaller = placed.points * across / wide * 0.98;
            if (!c.figure && smaller < size * kLeastScale && !(placed.flags & Qt::TextWrapAnywhere)) {
                placed.flags = (placed.flags & ~Qt::TextWordWrap) | Qt::TextWrapAnywhere;
                placed.points = size * kLeastScale;
            } else {
                placed.points = smaller;
            }
        }
        const QFontMetricsF& fm = metrics(placed.points, c.bold);
        return fm.boundingRect(QRectF(0, 0, across, 1e7), placed.flags, placed.text).height() / units;
    }

    // The metrics of the report font in a size, at the printer's resolution.
    const QFontMetricsF& metrics(double points, bool bold)
    {
        auto it = metrics_.find({points, bold});
        if (it == metrics_.end())
            it = metrics_
                     .emplace(std::pair{points, bold},
                              QFontMetricsF(reportFont(bodyFontFamily(), points, bold), &measuringDevice()))
                     .first;
        return it->second;
    }

    // Rows as tall as the texts that stand in them; a range over several
    // rows shares what it lacks among them. Hidden rows stay hidden.
    void growRows()
    {
        const std::vector<double> given = g_.rowHeights;
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < g_.cells.size(); ++i)
            if (need_[i] > 0)
                order.push_back(i);
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return g_.cells[a].rowSpan < g_.cells[b].rowSpan; });
        for (std::size_t i : order) {
            const GridCell& c = g_.cells[i];
            double have = 0;
            int open = 0;
            for (int r = c.row; r < c.row + c.rowSpan; ++r)
                if (given[static_cast<std::size_t>(r)] > 0) {
                    have += g_.rowHeights[static_cast<std::size_t>(r)];
                    ++open;
                }
            if (open == 0 || have >= need_[i])
                continue;
            for (int r = c.row; r < c.row + c.rowSpan; ++r)
                if (given[static_cast<std::size_t>(r)] > 0)
                    g_.rowHeights[static_cast<std::size_t>(r)] += (need_[i] - have) / open;
        }
    }

    // Page breaks: the first row of each page. The rows under the heading
    // break as the lines of a form, the first column their names; each page
    // holds the heading too.
    void paginate(double pageHeight)
    {
        y_.assign(g_.rowHeights.size() + 1, 0);
        for (std::size_t r = 0; r < g_.rowHeights.size(); ++r)
            y_[r + 1] = y_[r] + g_.rowHeights[r];
        heading_ = std::clamp(g_.headingRows, 0, rows());
        const double room = pageHeight / scale_ - y_[static_cast<std::size_t>(heading_)];
        std::vector<std::string> names(static_cast<std::size_t>(rows() - heading_));
        for (const GridCell& c : g_.cells)
            if (c.row >= heading_ && c.col == nameColumn_)
                names[static_cast<std::size_t>(c.row - heading_)] = c.text;
        const auto fits = [&](int start, std::size_t) {
            const std::size_t top = static_cast<std::size_t>(heading_ + start);
            std::size_t n = 1;
            while (top + n < g_.rowHeights.size() && y_[top + n + 1] - y_[top] <= room)
                ++n;
            return static_cast<int>(n);
        };
        const PageBreaks b = pageBreaks(names, static_cast<int>(names.size()), fits);
        starts_ = {0};
        for (std::size_t p = 1; p < b.starts.size(); ++p)
            starts_.push_back(heading_ + b.starts[p]);
    }

    Grid g_;
    bool landscape_ = false;
    double scale_ = 1;
    std::vector<Part> parts_;
    std::vector<double> need_;  // by cell: the height its text takes
    std::map<std::pair<double, bool>, QFontMetricsF> metrics_;
    std::vector<double> y_;     // top of each row, then the bottom
    int heading_ = 0;           // rows on top of every page
    int nameColumn_ = -1;       // the first shown column
    std::vector<int> starts_{0};
};

}  // namespace

std::unique_ptr<Document> gridDocument(Grid grid)
{
    return std::make_unique<GridDocument>(std::move(grid));
}

}  // namespace qv::report::detail
