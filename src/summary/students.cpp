// gjz131 to gjz135: the students of every level of study, from the major
// rows of the per-major tables, the school total of 25 and the rows of 261,
// 27 and 28; and gengjz922o, the second builder of gjz131.
#include "summary/builders.h"

namespace qv::summary {

namespace {

enum Source { G211, G212, G213, G214, G25, G261, G27, G28 };

// `second`: the second builder of gjz131, its graduate pass over the
// academic degrees alone and its pass over 25 on the rows numbered 01.
Builder totals(const Member& m, bool second)
{
    Builder b = memberBase(m, 21, 7);
    b.accRows = 17;
    if (!second)  // the same for every kind
        b.classification = "gjz131";
    b.sources = {{"gjj211", F::zydm}, {"gjj212", F::zydmdz}, {"gjj213", F::zydm}, {"gjj214", F::zydm},
                 {"gjj25", F::zydm},  {"gjj261", F::bh},     {"gjj27", F::bh},    {"gjj28", F::bh}};

    // The cells of each source: graduates, degrees, entrants, fresh entrants,
    // spring entrants, in school, expected graduates.
    const Cells graduate = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 6}, {9, 7}};
    const Cells regular = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {12, 7}};
    const Cells adult = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 6}, {12, 7}};
    const Cells network = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}};
    const auto take = [&](int source, Pred when, int acc, Cells cells) {
        b.tests.push_back(Take{source, std::move(when), row(acc), std::move(cells)});
    };
    if (second) {
        take(G211, majorIn({"112", "113", "114"}), 1, graduate);
        take(G211, majorIn({"122", "123", "124"}), 2, graduate);
    } else {
        take(G211, majorIn({"112", "113", "114", "142", "143", "144"}), 1, graduate);
        take(G211, majorIn({"122", "123", "124", "152", "153", "154"}), 2, graduate);
    }
    take(G211, majorIn({"132", "133", "134"}), 3, graduate);
    take(G212, majorIn({"212", "213", "214"}), 4, regular);
    take(G212, majorIn({"222", "223", "224"}), 5, regular);
    take(G213, majorIn({"322", "323", "352", "353", "382", "383"}), 6, adult);
    take(G213, majorIn({"332", "333", "362", "363", "392", "393"}), 7, adult);
    take(G214, majorIn({"452", "453"}), 8, network);
    take(G214, majorIn({"462"}), 9, network);
    if (second)  // gjj25 is keyed by zydm: no row has a bh, and the pass adds nothing
        take(G25, [](const Rec& r) { return r.raw(F::bh).starts_with("01"); }, 10, {{1, 2}, {4, 3}, {7, 6}});
    else
        take(G25, [](const Rec& r) { return r.category() == "001"; }, 10, {{1, 2}, {2, 3}, {3, 6}});
    // Row 01 of 261 in its three categories of students.
    for (int c = 1; c <= 3; ++c)
        take(G261, rowIs("01"), 10 + c, {{c, 1}, {c + 3, 3}, {c + 6, 6}});
    for (int r = 1; r <= 3; ++r)
        take(G27, rowIs("0" + std::to_string(r)), 13 + r, {{1, 1}, {3, 6}});
    take(G28, rowIs("01"), 17, {{1, 1}, {2, 2}, {3, 3}, {4, 5}, {5, 6}});

    b.writes = {{1, 3, 1}, {1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 5, 1}, {4, 4, 1}, {5, 5, 1},
                {6, 7, 1}, {6, 6, 1}, {7, 7, 1}, {8, 9, 1}, {8, 8, 1}, {9, 9, 1}};
    for (int i = 14; i <= 21; ++i)
        b.writes.push_back({i - 4, i - 4, 1});
    return b;
}

}  // namespace

const Family& studentTotals()
{
    static const Family f({{"gjz131", 0}, {"gjz132", '8'}, {"gjz133", '1'}, {"gjz134", '5'}, {"gjz135", '6'}},
                          [](const Member& m) { return totals(m, false); });
    return f;
}

const Builder& secondStudentTotals()
{
    static const Builder b = [] {
        Builder a = totals({"gjz131"}, true);
        a.program = "gengjz922o";
        return a;
    }();
    return b;
}

}  // namespace qv::summary
