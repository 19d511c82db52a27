// Check of the retired ownership table 92: rows '001' (the school's total)
// to '999', numbers in the odd cells; the total row against the others.
// No run includes it.
#include "checks/tables.h"

#include "engine/text.h"

#include <string>

namespace qv::checks::tables {

namespace {

constexpr int kOdd[] = {1, 3, 5, 7, 9, 11, 13};

CheckSpec build()
{
    CheckSpec s;
    s.table = "gjj92";
    s.kinds = "*";
    s.header.tails[0] = "请对码进行置换";
    const RowTest notPrivate = ownTest([](const Row& r) {
        Decimal sum;
        for (int c : kOdd)
            sum += r.x(c);
        const bool other = notPrivateSchool(r);
        return !sum.isZero() && other;
    });
    s.rows = {RowRule{notPrivate, ColSum{}, Op::Always, ColSum{}, "不是民办高校、独立学院，不应填报92表！",
                      RowShape::Bracket}};
    s.accepted = codeRanges({{"001", "999"}});
    s.outOfRange = " 超界";
    s.remember = [](const Row&) { return false; };

    // The first row '001' against the sum of every row not coded '001'.
    s.school.push_back(SchoolFn([](School& school, Context& ctx) {
        Source& src = *school.source;
        bool total = false;
        Decimal t[14], parts[14];
        for (std::size_t rec : school.rows) {
            const bool isTotal = engine::trim(src.text(rec, "bh")) == "001";
            if (isTotal && total)
                continue;  // a second total row is neither
            for (int c : kOdd)
                (isTotal ? t : parts)[c] += src.x(rec, c);
            total = total || isTotal;
        }
        for (int c : kOdd)
            if (t[c] != parts[c])
                ctx.add(ctx.bracket(school.code, "的列" + std::to_string(c) + "中总计" + fill("[{}]不等于分项[{}]！", {t[c], parts[c]})));
    }));
    return s;
}

}  // namespace

const CheckSpec& gjj92()
{
    static const CheckSpec spec = build();
    return spec;
}

}  // namespace qv::checks::tables
