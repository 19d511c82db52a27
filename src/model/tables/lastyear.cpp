// The tables of the comparison with last year's data: the threshold record
// and the full listing.
#include "model/layout_groups.h"

#include <string>

namespace qv::model::tables {

using engine::C;
using engine::N;

void addComparisonLayouts(std::vector<TableLayout>& out)
{
    // Warning growth rates in whole percent: x1-x16 regular and adult
    // institutions, x41-x58 other private institutions, x61-x64 graduate
    // training. Five positions, a sign included.
    TableLayout flag2;
    flag2.name = "flag2";
    flag2.kind = TableKind::Control;
    flag2.folder = "local";
    for (int i : {1, 41, 61}) {
        const int last = i == 1 ? 16 : i == 41 ? 58 : 64;
        for (int k = i; k <= last; ++k)
            flag2.fields.push_back(N("x" + std::to_string(k), 5));
    }
    out.push_back(std::move(flag2));

    // The full listing of format one, refilled by every run. 内容 holds the
    // longest label and a stop line with the table's path.
    TableLayout sndz;
    sndz.name = "sndz";
    sndz.kind = TableKind::Result;
    sndz.folder = "local";
    sndz.fields = {N("编号", 3),  C("学校代码", 5), C("学校名称", 60), C("内容", 160),
                   C("上年", 14), C("本年", 14),    N("差", 18, 2),   N("增长率", 18, 2)};
    out.push_back(std::move(sndz));
}

}  // namespace qv::model::tables
