// Pick lists of the department and sponsor editors, the derived sponsor
// list, the department copy, the school-code listings and the viewer's copy.
#include "codes/codetables.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/layout.h"
#include "shell/control.h"
#include "shell/dialogs.h"

#include <system_error>

namespace qv::codes {

using engine::gbkSubstr;
using engine::trim;

// Derives working tables from the code tables: pick lists for the editors, a sponsor list with
// codes in the names, a department copy, the printed school listing and the viewer's copy. Each
// function opens its source, writes the result to a different table and leaves the source
// unchanged. The results are snapshots, so a later change to a code table shows only after the
// function is run again. Here the code field is taken to be the first field of the named layout,
// and rows are carried over by field name.
void buildCodePickList(const fs::path& table, std::string_view layoutName)
{
    engine::Table from = engine::Table::open(table);
    const int code = from.field(model::layout(layoutName).fields.front().name);
    shell::writePickList(from, layoutName, code, {},
                         [](engine::Record& to, const engine::Record& row) { to.assignByName(row); });
}

// Unlike the plain code list, this one keeps only rows whose code isNewMajor accepts, and it
// renames the fields: zydm and zydmname of the catalogue become zydmcode and zydmname of combtem3.
void buildMajorPickList(const fs::path& catalogue)
{
    engine::Table from = engine::Table::open(catalogue);
    const int code = from.field("zydm");
    const int name = from.field("zydmname");
    shell::writePickList(
        from, "combtem3", code, [code](const engine::Record& r) { return isNewMajor(r.text(code)); },
        [code, name](engine::Record& to, const engine::Record& row) {
            to.setText("zydmcode", row.text(code));
            to.setText("zydmname", row.text(name));
        });
}

// Puts the code in front of the name, so code "811" with name "X" is stored as "811X". Starting
// from a fresh copy of xxjbz each time keeps the code from being prefixed twice.
void rebuildSponsorList()
{
    engine::Table from = model::openTable("xxjbz");
    engine::Table to = engine::copyTo(from, model::tablePath("xxjbzcode"));
    const int code = to.field("xxjbz");
    const int name = to.field("xxjbzname");
    for (std::size_t i = 0; i < to.size(); ++i) {
        engine::Record r = to.record(i);
        r.setText(name, r.trimmed(code) + r.trimmed(name));
    }
    to.save();
}

// The viewer's department option reads prov1, so changes in prov_cod reach it through this copy.
void copyDepartments()
{
    engine::Table from = model::openTable("prov_cod");
    engine::copyTo(from, model::tablePath("prov1"));
}

// ---- listings ----

const engine::Structure& pxdmStructure()
{
    static const engine::Structure s = [] {
        if (const model::TableLayout* l = model::findLayout("pxdm"))
            return l->fields;
        // The cut texts: type name 40 bytes, category name 8, sponsor name 26.
        return engine::Structure{
            engine::N("xh", 6),         engine::C("xxdm", 5),      engine::C("xxmc", 60),
            engine::C("provname", 20),  engine::C("lxdh", 20),     engine::C("bxlxname", 40),
            engine::C("xzlbname", 8),   engine::C("xxjbzname", 26), engine::C("yzbm", 6),
            engine::C("czdh", 20),      engine::C("dzxx", 40),     engine::C("tbr", 20),
        };
    }();
    return s;
}

// Returns the number of rows written, or -1 when level1 is not "1", "2" or "3", in which case no
// file is touched. Level 1 lists every school, level 2 filters by dist1 and level 3 by the current
// school.
int fillSchoolListing(const fs::path& codeTable, int format)
{
    const std::string level = shell::controlText("flag1", "level1");
    if (level != "1" && level != "2" && level != "3")
        return -1;
    const std::string dist = shell::controlText("flag1", "dist1");
    const std::string school = shell::controlText("flag1", "xxdm");

    fs::create_directories(engine::tempDir());
    const fs::path scratch = engine::tempDir() / "pxdm";
    // The inner block closes the sorted table before its scratch file is removed.
    int written = 0;
    {
        engine::Table from = engine::Table::open(codeTable);
        engine::Table sorted = engine::sortTo(from, scratch, [](const engine::Record& r) { return r.text("xxdm"); });
        engine::Table print = engine::Table::create(engine::localDir() / "pxdm", pxdmStructure());
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            engine::Record s = sorted.record(i);
            // An empty comparison value selects every row, but in format one
            // an empty current school selects none: no school is chosen.
            if (level == "2" && !dist.empty() && !engine::eqExact(s.trimmed("provcode"), dist))
                continue;
            // With no current school at level 3, format 1 skips every row and returns 0, while
            // another format lists all of them.
            if (level == "3" && (school.empty() ? format == 1 : !engine::eqExact(s.trimmed("xxdm"), school)))
                continue;
            engine::Record p = print.appendBlank();
            // The number rises only for rows that passed the filters, so the printed numbering has
            // no gaps.
            p.setNum("xh", engine::Decimal(++written));
            p.setText("xxdm", s.text("xxdm"));
            p.setText("xxmc", s.text("xxmc"));
            p.setText("lxdh", s.text("lxdh"));
            if (format == 1) {
                p.setText("provname", s.text("provname"));
                // The start positions drop the leading bytes of the stored texts: two for the type
                // and category names, three for the sponsor name. The lengths match the fallback
                // structure's fields.
                p.setText("bxlxname", gbkSubstr(s.text("bxlxname"), 3, 40));
                p.setText("xzlbname", gbkSubstr(s.text("xzlbname"), 3, 8));
                p.setText("xxjbzname", gbkSubstr(s.text("xxjbzname"), 4, 26));
            } else {
                for (const char* f : {"yzbm", "czdh", "dzxx", "tbr"})
                    p.setText(f, s.text(f));
            }
        }
        print.save();
    }
    // With the error code passed, a failed removal does not throw and the finished listing still
    // counts.
    std::error_code ec;
    fs::remove(fs::path(scratch.string() + ".dbf"), ec);
    return written;
}

// ---- the code viewer ----

const std::vector<ViewerOption>& viewerOptions()
{
    static const std::vector<ViewerOption> options = {
        {"学校(机构)代码", "gjj11", "provcode", false, {}},
        {"教育行政管理部门代码", "prov1", "code1", false,
         {{"code1", "单位代码"}, {"name1", "单位名称"}, {"yzbm", "邮政编码"}, {"dwdz", "单位地址"},
          {"lxdh", "电话号码"}, {"dzxx", "单位电子信箱"}, {"dwfzr", "单位负责人"}, {"tbr", "填表人"}}},
        {"学校举办者代码", "xxjbz", "", false, {{"xxjbz", "学校举办者代码"}, {"xxjbzname", "学校举办者名称"}}},
        {"研究生专业代码", "yjzydm", "", false, {{"zydm", "研究生专业代码"}, {"zydmname", "研究生专业名称"}}},
        {"高校专业代码", "gxzydm", "", false,
         {{"zydm", "高校专业代码"}, {"zydmname", "高校专业名称"}, {"zydmdz", "专业代码对照代码"},
          {"zydmnamedz", "专业代码对照名称"}}},
        {"行政区划代码", "dqdm", "distcode", true, {{"distcode", "行政区划代码"}, {"distname", "行政区划名称"}}},
    };
    return options;
}

// Copies the option's rows to the temporary table t1 and returns its path without extension. Each
// call uses the same name, so a new copy takes the place of the last. An option number out of
// range throws.
fs::path viewerCopy(std::size_t option, std::string_view provCode)
{
    const ViewerOption& o = viewerOptions().at(option);
    const std::string prov = trim(provCode);
    engine::Table from = model::openTable(o.table);
    engine::Condition cond;
    // "00" or an option without a province field leaves the condition empty, and all rows are
    // copied. Otherwise "11" keeps "110101" under the prefix match, but only "11" itself under the
    // exact one.
    if (!o.provField.empty() && prov != "00") {
        const int f = from.field(o.provField);
        if (o.provPrefix)
            cond = [f, prov](const engine::Record& r) { return r.text(f).starts_with(prov); };
        else
            cond = [f, prov](const engine::Record& r) { return engine::eqExact(r.trimmed(f), prov); };
    }
    fs::create_directories(engine::tempDir());
    const fs::path to = engine::tempDir() / "t1";
    engine::copyTo(from, to, cond);
    return to;
}

}  // namespace qv::codes
