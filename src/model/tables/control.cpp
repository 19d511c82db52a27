#include "model/layout_groups.h"
#include "model/msglog.h"

namespace qv::model::tables {

using engine::C;
using engine::L;
using engine::N;

namespace {

TableLayout control(std::string name, engine::Structure fields)
{
    TableLayout l;
    l.name = std::move(name);
    l.kind = TableKind::Control;
    l.folder = "local";
    l.fields = std::move(fields);
    return l;
}

}  // namespace

void addControlLayouts(std::vector<TableLayout>& out)
{
    // Level of use, jurisdiction (name cut to six bytes), last school picked,
    // the two grouping choices.
    out.push_back(control("flag1", {
        C("level1", 1), C("dist1", 2), C("distna1", 6), C("xxdm", 5), C("level3", 1), C("djgllevel", 1),
    }));

    // Hand-over record. The school fields take the widths of the school
    // header, except where a chooser hands over a longer text: provname the
    // department name, xxjbzname the sponsor text with its code (29) or a
    // sponsor name, bxlxname the school-type text (38). deltab holds a table
    // path; sendname a school or jurisdiction code or a form title.
    out.push_back(control("xxflag1", {
        C("xxdm", 5),       C("xxmc", 60),      C("xxqhm", 6),     C("provcode", 2),  C("provname", 40),
        C("bxlx", 2),       C("xzlb", 2),       C("xxjbz", 3),     C("xxjbzname", 60), C("xz", 10),
        C("combxxdm", 5),   C("bxlxname", 42),  C("xzlbname", 10), L("savecod1"),     C("deltab", 200),
        C("sendbs", 1),     C("sendname", 20),  C("sendtab", 10),  C("combdist", 3),  C("zydmcode", 10),
        C("zydmname", 60),  C("combzydm", 10),
    }));

    // Last values of the bound combos: provname is the jurisdiction line,
    // code followed by name.
    out.push_back(control("xxflag2", {
        C("provname", 42), C("xxdm", 5), C("xxdmcd", 5), C("distcd", 2),
    }));

    // Current school, the form to reopen after a check, print settings.
    out.push_back(control("xxdm1", {
        C("chkxxdm", 5), C("delxxdm", 5), C("xxdm", 5),    C("chkform", 10), C("glbh", 3),
        C("glbh1", 2),   N("copies", 2),  C("chkdist", 3), C("deldist", 3),  C("xxqhm", 3),
    }));

    // Survey year and the following year, both four characters.
    out.push_back(control("year1", {C("year1", 4), C("year2", 4)}));

    // Shell settings: the default printer chosen in the printer setup, the
    // statistics portal, the recipient of the report mail (empty: the mail
    // program asks).
    out.push_back(control("sysset", {C("printer", 120), C("portal", 200), C("mailto", 80)}));

    // The tables the start made afresh, empty, on a root in use, as
    // "data/gjj212", each with the mark of the file it made ("size seconds
    // nanoseconds digest", model/afresh.h; "inode size seconds nanoseconds"
    // in lists of earlier versions); made by the start when it has one.
    TableLayout afresh = control("xxnewtab", {C("tabpath", 60), C("fileid", 80)});
    afresh.kind = TableKind::Other;
    out.push_back(std::move(afresh));

    TableLayout log;
    log.name = "xxerr1";
    log.kind = TableKind::Log;
    log.folder = "local";
    log.fields = {C("xx", MessageLog::kWidth)};
    out.push_back(std::move(log));
}

}  // namespace qv::model::tables
