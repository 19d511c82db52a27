// gjz11: the cover sheet, one row naming the reporting unit and its
// contacts, copied from the code table of the level of use.
#include "summary/builders.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/layout.h"

#include <array>

namespace qv::summary {

namespace {

// The fields of gjz11 and where each comes from: the department table at
// national and province level, the institution-code table at school level.
constexpr std::array<const char*, 8> kCover = {"provcode", "provname", "yzbm", "dwdz", "lxdh", "dzxx", "dwfzr", "tbr"};
constexpr std::array<const char*, 8> kDepartment = {"code1", "name1", "yzbm", "dwdz", "lxdh", "dzxx", "dwfzr", "tbr"};
constexpr std::array<const char*, 8> kSchool = {"xxdm", "xxmc", "yzbm", "xxdz", "lxdh", "dzxx", "xxxz", "tbr"};

}  // namespace

void coverSheet(bool fresh)
{
    const std::string table = "gjz11";
    const std::string lv = level();
    const bool school = lv == "3";
    const fs::path codes = model::tablePath(school ? "gjj11" : "prov_cod");
    const fs::path output = model::tablePath(table);
    std::vector<std::string> lines;
    for (const fs::path& p : {codes, output})
        if (!engine::Table::exists(p))
            lines.push_back(missingLine(p, table));
    if (!lines.empty()) {
        writeLog(fresh, table, lines);
        return;
    }

    engine::Table out = model::openOutput(output);
    if (lv == "1" || lv == "2" || school) {
        const Stamp unit = unitStamp();
        const std::string key = engine::trim(unit.code);
        const auto& from = school ? kSchool : kDepartment;
        engine::Table t = engine::Table::open(codes);
        const int keyField = t.field(from[0]);
        std::optional<std::size_t> found;
        for (std::size_t i = 0; !key.empty() && i < t.size() && !found; ++i)
            if (t.record(i).trimmed(keyField) == key)
                found = i;
        engine::Record row = out.appendBlank();
        if (found) {
            const engine::Record r = t.record(*found);
            for (std::size_t k = 0; k < kCover.size(); ++k)
                row.setText(kCover[k], r.text(from[k]));
        } else if (key.empty()) {
            lines.push_back(school ? "未选定本校代码，不能生成正确综表!." : "未选定学校(机构)行政辖区，不能生成正确综表!.");
        } else {
            const std::string name = (unit.name.empty() ? key : unit.name) + " ";
            lines.push_back(std::string(school ? "请在学校代码库中输入[" : "请在教育行政管理部门代码库中输入[") + name +
                            "]代码及相关信息!.");
        }
    }
    out.save();
    writeLog(fresh, table, lines);
}

}  // namespace qv::summary
