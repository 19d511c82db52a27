// The level of use in flag1 and the level choice the send and spreadsheet
// windows hand to their runs through xxflag1.
#pragma once

#include <string>

namespace qv::model {

// flag1: the level of use ('1' national, '2' province, '3' school), the
// jurisdiction and the current school, trimmed.
struct Level {
    std::string level;     // flag1.level1
    std::string dist;      // flag1.dist1
    std::string distName;  // flag1.distna1
    std::string school;    // flag1.xxdm
};
Level readLevel();

// Writes the choice into xxflag1.sendbs and sendname: 'x' and the school at
// school level, 's' and the jurisdiction at province level, 'g' at national
// level (sendname then left as it was); a blank mark for any other level.
void recordLevelChoice(const Level& level);

// The choice read back, trimmed.
struct LevelChoice {
    std::string mark;  // sendbs
    std::string name;  // sendname
};
LevelChoice recordedLevelChoice();

}  // namespace qv::model
