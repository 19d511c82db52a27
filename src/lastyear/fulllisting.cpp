#include "lastyear/fulllisting.h"

#include "engine/text.h"
#include "model/layout.h"
#include "model/progs.h"

#include <stdexcept>

namespace qv::lastyear {

namespace {

using Kind = ListingSection::Kind;

std::string text(const Decimal& v, bool twoDecimals)
{
    return twoDecimals ? fixed(v, 14, 2) : fixed(v, 10, 0);
}

const std::string& changed(const Identity& id, Kind kind)
{
    switch (kind) {
    case Kind::TypeChanged: return id.type;
    case Kind::CategoryChanged: return id.category;
    default: return id.sponsor;
    }
}

void countRows(const FullListing& l, const Comparison& cmp, std::vector<ListingRow>& out)
{
    auto counted = [](const CountRow& c, const Identity& id) {
        return id.present() && admits(c.kinds, id.code) && c.counts(id);
    };
    int number = 1;
    for (const CountRow& c : l.counts) {
        std::int64_t now = 0, last = 0;
        for (const Row& r : cmp.rows) {
            now += counted(c, r.now);
            last += counted(c, r.last);
        }
        ListingRow row;
        row.number = number++;
        row.content = c.label;
        row.last = fixed(Decimal(last), 10);
        row.now = fixed(Decimal(now), 10);
        out.push_back(std::move(row));
    }
}

void sectionRows(const ListingSection& s, int number, const Comparison& cmp,
                 std::vector<ListingRow>& out)
{
    auto school = [&](const Identity& id, std::string last, std::string now) {
        ListingRow row;
        row.number = number;
        row.code = id.code;
        row.name = id.name;
        row.content = s.label;
        row.last = std::move(last);
        row.now = std::move(now);
        return row;
    };
    const bool figures = s.kind == Kind::Consistency || s.kind == Kind::Indicator;
    const std::size_t figure = figures ? figureSlot(s.figure) : 0;
    const bool less = s.kind == Kind::Consistency && !s.less.empty();
    const std::size_t lessSlot = less ? figureSlot(s.less) : 0;
    const std::size_t against = s.kind == Kind::Consistency ? figureSlot(s.against) : figure;

    for (const Row& r : cmp.rows) {
        switch (s.kind) {
        case Kind::New:
            if (r.isNew() && admits(s.kinds, r.now.code))
                out.push_back(school(r.now, "无", "有"));
            break;
        case Kind::Closed:
            if (r.closed() && admits(s.kinds, r.last.code))
                out.push_back(school(r.last, "有", "无"));
            break;
        case Kind::TypeChanged:
        case Kind::CategoryChanged:
        case Kind::SponsorChanged:
            if (r.inBoth() && admits(s.kinds, r.now.code) && changed(r.now, s.kind) != changed(r.last, s.kind))
                out.push_back(school(r.now, changed(r.last, s.kind), changed(r.now, s.kind)));
            break;
        case Kind::Consistency: {
            if (!r.inBoth() || !admits(s.kinds, r.now.code))
                break;
            const Decimal now = less ? r.c[figure] - r.c[lessSlot] : r.c[figure];
            const Decimal& last = r.h[against];
            if (now != last)
                out.push_back(school(r.now, text(last, s.twoDecimals), text(now, s.twoDecimals)));
            break;
        }
        case Kind::Indicator: {
            if (!r.inBoth() || !admits(s.kinds, r.now.code))
                break;
            // A zero is counted as 1 on either side, and shown as counted.
            const Growth g{r.c[figure], r.h[figure]};
            ListingRow row = school(r.now, text(g.countedLast(), s.twoDecimals), text(g.countedNow(), s.twoDecimals));
            row.difference = g.difference();
            row.rate = g.rate(2);
            out.push_back(std::move(row));
            break;
        }
        }
    }
}

// A figure's text into 上年 or 本年; one wider than the field is an error, never cut.
void put(engine::Record& r, int field, const std::string& value)
{
    const engine::Field& f = r.table().structure()[static_cast<std::size_t>(field)];
    if (engine::gbkWidth(engine::trimRight(value)) > f.width)
        throw engine::TableError("表 sndz 第 " + std::to_string(r.index() + 1) + " 行的字段 " + f.name + " 放不下 \"" +
                                 value + "\"（宽度 " + std::to_string(f.width) + "）");
    r.setText(field, value);
}

}  // namespace

std::vector<ListingRow> listingRows(const FullListing& l, const Comparison& cmp)
{
    std::vector<ListingRow> out;
    if (cmp.stopped()) {
        ListingRow stop;
        stop.content = cmp.stop;
        out.push_back(std::move(stop));
        return out;
    }
    countRows(l, cmp, out);
    int number = l.firstSection - 1;
    for (const ListingSection& s : l.sections) {
        if (!s.sharesNumber)
            ++number;
        sectionRows(s, number, cmp, out);
    }
    return out;
}

int FullListing::lastSection() const
{
    int number = firstSection - 1;
    for (const ListingSection& s : sections)
        number += s.sharesNumber ? 0 : 1;
    return number;
}

bool isStopRow(const engine::Record& row)
{
    const engine::Table& t = row.table();
    return row.blank(t.field("编号")) && row.trimmed(t.field("学校代码")).empty();
}

bool runFullListing(const FullListing& l)
{
    if (l.appends) {
        engine::Table listing = model::openTable("sndz");
        for (std::size_t i = 0; i < listing.size(); ++i)
            if (isStopRow(listing.record(i)))
                return false;  // the run before stopped: its stop row stays the whole listing
    }
    const Comparison cmp = compare(l.sources);
    writeComparisonTable(cmp, comparisonTablePath());
    const std::vector<ListingRow> rows = listingRows(l, cmp);

    engine::Table t = model::openOutput(model::tablePath("sndz"),
                                        l.appends ? model::OutputRecords::Kept : model::OutputRecords::Emptied);
    const int number = t.field("编号"), code = t.field("学校代码"), name = t.field("学校名称"),
              content = t.field("内容"), last = t.field("上年"), now = t.field("本年"), difference = t.field("差"),
              rate = t.field("增长率");
    for (const ListingRow& row : rows) {
        engine::Record r = t.appendBlank();
        if (row.number)
            r.setNum(number, Decimal(*row.number));
        r.setText(code, row.code);
        r.setText(name, row.name);
        r.setText(content, row.content);  // a stop line of a very long path is cut
        put(r, last, row.last);
        put(r, now, row.now);
        if (row.difference)
            r.setNum(difference, *row.difference);
        if (row.rate)
            r.setNum(rate, *row.rate);
    }
    t.save();
    return !cmp.stopped();
}

const FullListing& fullListing(std::string_view program)
{
    for (const FullListing& l : fullListings())
        if (l.program == program)
            return l;
    throw progs::Missing("程序 " + std::string(program) + " 尚未提供");
}

}  // namespace qv::lastyear
