// An install root with five schools, the rows that name them in the school
// sources, and helpers to write base rows and read the transcription tables
// back as short texts.
#pragma once

#include "engine/table.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/msglog.h"
#include "shell/control.h"
#include "shell/fixture.h"
#include "transcription/basetrans.h"
#include "transcription/module.h"

#include <map>
#include <string>
#include <vector>

namespace qv::transcription::test {

struct School {
    std::string code, name, type, sponsor, province = "11";
};

// 甲 (type 11, sponsor 360) in gjj231, 乙 (12, 911) in gjj261, 丙 (11, 911)
// in gjj31, 丁 (type 99 and sponsor blank, in no code list) in gjj42; 戊
// (12, 360) in no school source; 己 only in a row of gjj231 other than '01'.
inline const School kA{"10001", "甲大学", "11", "360"};
inline const School kB{"10002", "乙学院", "12", "911"};
inline const School kC{"10003", "丙大学", "11", "911"};
inline const School kD{"10004", "丁学校", "99", ""};
inline const School kE{"10005", "戊学院", "12", "360", "12"};
inline const School kF{"10006", "己学院", "11", "360"};

using Cells = std::map<int, long long>;  // x<i> -> value

class Transcription : public qv::test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        registerModule();
        level("1", "1");
        row("gjj231", kA, "01", "", {});
        row("gjj231", kF, "02", "", {});
        row("gjj261", kB, "01", "", {});
        row("gjj31", kC, "01", "", {});
        row("gjj42", kD, "01", "", {});
    }

    static void level(const std::string& level, const std::string& grouping)
    {
        shell::setControl("flag1", {{"level1", level}, {"djgllevel", grouping}});
    }

    // Appends a row to a base table: `key` is bh or zydm, `label` bhname or zydmname2.
    static void row(const std::string& table, const School& s, const std::string& key, const std::string& label,
                    const Cells& cells)
    {
        engine::Table t = model::openTable(table);
        engine::Record r = t.appendBlank();
        r.setText("xxdm", s.code);
        r.setText("xxmc", s.name);
        r.setText("provcode", s.province);
        r.setText("bxlx", s.type);
        r.setText("xxjbz", s.sponsor);
        const bool majors = t.hasField("zydm");
        r.setText(majors ? "zydm" : "bh", key);
        r.setText(majors ? "zydmname2" : "bhname", label);
        for (const auto& [i, v] : cells)
            r.setNum("x" + std::to_string(i), engine::Decimal(v));
        t.save();
    }

    static void transcribe(const std::string& table, bool transcription, bool fresh = true)
    {
        for (const BaseTable& t : baseTables())
            if (t.name == table)
                transcribeBase(runOf(t, transcription, fresh));
    }

    // The lines of glgjjNNN: "label|xxdm|row code|x1|x2", trailing blanks removed.
    static std::vector<std::string> lines(const std::string& table)
    {
        engine::Table t = model::openTable("gl" + table);
        const int label = t.fieldIndex("bhname") >= 0 ? t.field("bhname") : t.field("zydmname2");
        std::vector<std::string> out;
        for (std::size_t i = 0; i < t.size(); ++i) {
            engine::Record r = t.record(i);
            out.push_back(engine::trimRight(r.text(label)) + "|" + r.trimmed(2) + "|" + r.trimmed(label + 1) + "|" +
                          r.num("x1").toString() + "|" + r.num("x2").toString());
        }
        return out;
    }

    static std::vector<std::string> field(const std::string& table, const std::string& name)
    {
        engine::Table t = model::openTable("gl" + table);
        std::vector<std::string> out;
        for (std::size_t i = 0; i < t.size(); ++i)
            out.push_back(t.record(i).trimmed(name));
        return out;
    }

    static std::vector<std::string> log() { return model::MessageLog().lines(); }

    static std::string header(const std::string& table)
    {
        return std::string(45, ' ') + "gl" + table + ".dbf ->迭加、过 录 表 生 成 报 告";
    }
};

}  // namespace qv::transcription::test
