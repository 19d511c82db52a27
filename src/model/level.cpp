#include "model/level.h"

#include "model/layout.h"

namespace qv::model {

Level readLevel()
{
    Level l;
    engine::Table t = openTable("flag1");
    if (t.size() == 0)
        return l;
    engine::Record r = t.record(0);
    l.level = r.trimmed("level1");
    l.dist = r.trimmed("dist1");
    l.distName = r.trimmed("distna1");
    l.school = r.trimmed("xxdm");
    return l;
}

void recordLevelChoice(const Level& level)
{
    std::string mark;
    std::string name;
    if (level.level == "3") {
        mark = "x";
        name = level.school;
    } else if (level.level == "2") {
        mark = "s";
        name = level.dist;
    } else if (level.level == "1") {
        mark = "g";
    }
    engine::Table t = openTable("xxflag1");
    if (t.size() == 0)
        t.appendBlank();
    engine::Record r = t.record(0);
    r.setText("sendbs", mark);
    if (!name.empty() || mark == "g")
        r.setText("sendname", name);
    t.save();
}

LevelChoice recordedLevelChoice()
{
    LevelChoice c;
    engine::Table t = openTable("xxflag1");
    if (t.size() > 0) {
        c.mark = t.record(0).trimmed("sendbs");
        c.name = t.record(0).trimmed("sendname");
    }
    return c;
}

}  // namespace qv::model
