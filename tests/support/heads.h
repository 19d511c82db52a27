// The labels over the row columns of every base form with a caption block,
// as each form's own description heads them: for each row column, the label
// standing over it and whether that label stands over it alone or over both
// row columns (甲 and 乙). An empty label is a frame without text. Where a
// form names the label as the row number's without placing it (263, 31, 35,
// 411), it stands over the row numbers.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace qv::test {

struct RowHead {
    std::string field;
    std::string text;
    bool alone;
};

inline const std::map<std::string, std::vector<RowHead>>& baseRowHeads()
{
    using V = std::vector<RowHead>;
    const auto both = [](const char* t) { return V{{"bhname", t, false}, {"bh", t, false}}; };
    const auto codes = [](const char* t) { return V{{"bhname", "", true}, {"bh", t, true}}; };
    const auto majors = [](const char* standard, const char* own, const char* years) {
        V v = {{"zydmname1", standard, true}, {"zydmname2", own, true}, {"zydm", "专业代码", true}};
        if (*years)
            v.push_back({"nz", years, true});
        return v;
    };
    static const std::map<std::string, V> heads = {
        {"gjj211", majors("专 业 名 称\n（标准）", "专 业 名 称\n（自主专业）", "年\n制")},
        {"gjj212", majors("专业名称\n（标准）", "专业名称\n（自主专业）", "年制")},
        {"gjj213", majors("专业名称\n（标准）", "专业名称\n（自主专业）", "年制")},
        {"gjj214", majors("专业名称\n（标准）", "专业名称\n（自主专业）", "")},
        {"gjj25", majors("专 业 名 称\n（标准）", "专 业 名 称\n（自主）", "年\n制")},
        {"gjj221", both("编\n号")},
        {"gjj222", codes("编\n号")},
        {"gjj231", both("编\n号")},
        {"gjj232", codes("编\n号")},
        {"gjj24", codes("编号")},
        {"gjj261", codes("编\n号")},
        {"gjj262", codes("编\n号")},
        {"gjj263", codes("编\n号")},
        {"gjj264", both("编号")},
        {"gjj27", both("编号")},
        {"gjj28", both("编\n号")},
        {"gjj31", codes("编\n号")},
        {"gjj32", both("编\n号")},
        {"gjj33", codes("编\n号")},
        {"gjj34", codes("编\n号")},
        {"gjj35", codes("编号")},
        {"gjj36", both("编\n号")},
        {"gjj37", codes("编号")},
        {"gjj38", both("编号")},
        {"gjj411", codes("编\n号")},
        {"gjj412", both("编\n号")},
        {"gjj42", both("编\n号")},
        {"gjj921", {{"bhname", "编号名称", true}, {"bh", "编号", true}}},
        {"gjj922", {{"bhname", "编号名称", true}, {"bh", "编\n号", true}}},
    };
    return heads;
}

}  // namespace qv::test
