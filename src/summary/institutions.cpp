// gjz12: the institutions by kind and school type in eight sponsor columns,
// counted from the institution list, and its national variant.
#include "summary/builders.h"

namespace qv::summary {

ListSpec graduateInstitutions()
{
    return ListSpec{{{"gjj231", rowIn({"01", "02", "03"})}, {"gjj261", rowIs("01")}, {"gjj31", rowIs("01")}, {"gjj42", rowIs("01")}},
                    true, "graduates"};
}

namespace {

// The sponsor column of a code: 3 Harnel, 4 other central, 6 local
// education, 7 local other, 8 private; 0 out of range.
int sponsorColumn(std::string_view xxjbz)
{
    switch (sponsorOf(xxjbz)) {
    case Sponsor::Harnel: return 3;
    case Sponsor::OtherCentral: return 4;
    case Sponsor::LocalEducation: return 6;
    case Sponsor::LocalOther: return 7;
    case Sponsor::Private: return 8;
    case Sponsor::None: return 0;
    }
    return 0;
}

// Three tests per school: its kind and type, its graduate students, type 14.
// A test adds 1 in its rows only while no earlier test of the school failed;
// each test whose sponsor is out of range writes its line.
void countInstitutions(const Builder&, const std::vector<Institution>& list, Accumulator& acc,
                       std::vector<std::string>& lines)
{
    for (const Institution& s : list) {
        const std::string bxlx = s.bxlx.substr(0, 2);
        const int col = sponsorColumn(s.xxjbz);
        const std::string sponsorLine = "GJJ231->学校(" + asText(s.xxdm) + ")的学校举办者码==>超界";
        bool failed = false;
        const auto count = [&](std::initializer_list<int> rows) {
            if (col == 0) {
                lines.push_back(sponsorLine);
                failed = true;
                return;
            }
            if (!failed)
                for (int r : rows)
                    acc.add(r, col, 1);
        };
        switch (s.kind()) {
        case '8': count({1}); break;
        case '1':
            if (oneOf(bxlx, {"11", "12"}))
                count({2});
            else if (bxlx == "22")
                count({2, 8});
            else if (oneOf(bxlx, {"13", "14"}))
                count({3});
            else
                failed = true;
            break;
        case '5':
            if (oneOf(bxlx, {"41", "42", "43", "44", "45", "46"}))
                count({4});
            else
                failed = true;
            break;
        case '6': count({5}); break;
        default:
            lines.push_back("GJJ231->学校(" + asText(s.xxdm) + ")的学校代码==>超界");
            failed = true;
            break;
        }
        if (s.kind() == '1' && !s.x16.isZero() && bxlx != "21")
            count({6});
        if (s.kind() == '1' && bxlx == "14")
            count({7});
    }
    // The central, local and whole columns.
    for (int r = 1; r <= acc.rows(); ++r) {
        acc.add(r, 2, acc.at(r, 3) + acc.at(r, 4));
        acc.add(r, 5, acc.at(r, 6) + acc.at(r, 7));
        acc.add(r, 1, acc.at(r, 2) + acc.at(r, 5) + acc.at(r, 8));
    }
}

Builder counts(const Member& m)
{
    Builder b = memberBase(m, 10, 8);
    b.accRows = 8;
    b.list = graduateInstitutions();
    b.listPass = countInstitutions;
    b.writes = {{1, 6, 5}, {6, 6, 1}, {1, 1, 1}, {2, 3, 1}, {2, 2, 1}, {8, 8, 1}, {3, 3, 1}, {7, 7, 1}, {4, 4, 1}, {5, 5, 1}};
    return b;
}

}  // namespace

const Family& institutionCounts()
{
    static const Family f({{"gjz12", 0}, {"gjz12", 0, true}}, counts);
    return f;
}

}  // namespace qv::summary
