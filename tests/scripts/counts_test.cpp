// Institution counts by province and by nature category.
#include "fixture.h"

#include "engine/paths.h"
#include "xls/reader.h"

namespace qv::scripts::test {
namespace {

class Counts : public ScriptTest {
protected:
    static fs::path temp(const std::string& name) { return engine::tempDir() / name; }

    // The count line of a province (provcode) or category (xzlb).
    static Cells line(const fs::path& file, const std::string& field, const std::string& value)
    {
        for (const Cells& c : rows(file))
            if (c.at(field) == value)
                return c;
        ADD_FAILURE() << "no line " << value;
        return {};
    }

    // The reporting schools of the fixture, in two provinces.
    static void reportingSchools()
    {
        row("gjj231", {"10001", "11", "11", "360"}, {{"bh", "01"}});
        row("gjj231", {"10002", "11", "22", "911"}, {{"bh", "03"}});
        row("gjj231", {"10003", "12", "14", "999", "13"}, {{"bh", "05"}});
        row("gjj231", {"10004", "12", "11", "360"}, {{"bh", "07"}});  // outside '01' to '05'
        row("gjj231", {"50001", "12", "41", "810"}, {{"bh", "01"}});
        row("gjj261", {"10003", "12", "14", "999", "13"}, {{"bh", "01"}, {"x7", "5"}});
        row("gjj261", {"60001", "11", "52", "999"}, {{"bh", "01"}, {"x7", "3"}});
        row("gjj261", {"50003", "11", "42", "999"}, {{"bh", "01"}});  // x7 0: no diploma mark
        row("gjj31", {"80001", "11", "10", "360"}, {{"bh", "01"}});
        row("gjj31", {"10001", "11", "11", "360"}, {{"bh", "01"}});  // counted once
        row("gjj42", {"50002", "12", "49", "999"}, {{"bh", "01"}});
    }
};

TEST_F(Counts, Datazt3CountsTheReportingSchoolsByProvince)
{
    reportingSchools();
    ASSERT_EQ(run({"datazt3"}), 0) << err.str();
    const fs::path zt6 = temp("zt6.dbf");
    EXPECT_EQ(column(zt6, "provcode"), (std::vector<std::string>{"00", "11", "12"}));
    EXPECT_EQ(column(zt6, "provname"), (std::vector<std::string>{"合计", "省11", "省12"}));
    // the lowest school code of each province gives the name; the national line takes the first
    EXPECT_EQ(column(zt6, "xxmc"), (std::vector<std::string>{nameOf("10001"), nameOf("10001"), nameOf("10003")}));
    EXPECT_EQ(column(zt6, "xz"), (std::vector<std::string>{"xz10001", "xz10001", "xz10003"}));
    // national, 11, 12 (hand-counted)
    const std::map<std::string, std::vector<std::string>> expected = {
        {"kyjgzs", {"1", "1", "0"}},     {"kyjgzy", {"1", "1", "0"}},   {"pgxxzs", {"2", "1", "1"}},
        {"pgzy", {"1", "1", "0"}},       {"pg360", {"1", "1", "0"}},    {"pgdf", {"0", "0", "0"}},
        {"pgdfj", {"0", "0", "0"}},      {"pgmb", {"1", "0", "1"}},     {"pgxlwpks", {"1", "0", "1"}},
        {"pgbkyx", {"1", "1", "0"}},     {"pg14", {"1", "0", "1"}},     {"pg22", {"1", "1", "0"}},
        {"pggz", {"1", "0", "1"}},       {"cgxxzs", {"2", "1", "1"}},   {"cgzy", {"0", "0", "0"}},
        {"cgdf", {"1", "1", "0"}},       {"cgmb", {"1", "1", "0"}},     {"cgxlwpks", {"0", "0", "0"}},
        {"cg41", {"1", "0", "1"}},       {"cg42", {"1", "1", "0"}},     {"cg49", {"1", "0", "1"}},
        {"mbjgzs", {"1", "1", "0"}},     {"mbjg52", {"1", "1", "0"}},   {"mbjgxlwpks", {"1", "1", "0"}},
        {"m52xlwpks", {"1", "1", "0"}},
    };
    for (const auto& [f, v] : expected)
        EXPECT_EQ(column(zt6, f), v) << f;
    // the spreadsheet: field names, then the same lines
    const auto sheet = xls::readFirstSheet(temp("zt6.xls"));
    ASSERT_EQ(sheet.rowCount(), 4);
    EXPECT_EQ(sheet.at(1, 1).text, "xxmc");
    EXPECT_EQ(sheet.at(1, 2).text, "provcode");
    EXPECT_EQ(sheet.at(1, 44).text, "m52xlwpks");
    EXPECT_EQ(sheet.at(2, 2).text, "00");
    EXPECT_DOUBLE_EQ(sheet.at(3, 5).number, 1);  // kyjgzs of province 11
}

TEST_F(Counts, MembersDifferInTheirOwnRules)
{
    reportingSchools();
    // datazt2: local with private in pgdf and cgdf, the other private ones under '9'
    ASSERT_EQ(run({"datazt2"}), 0) << err.str();
    const fs::path zt6 = temp("zt6.dbf");
    EXPECT_EQ(line(zt6, "provcode", "12").at("pgdf"), "1");
    EXPECT_EQ(line(zt6, "provcode", "11").at("cgdf"), "1");
    EXPECT_EQ(line(zt6, "provcode", "00").at("mbjgzs"), "0");
    EXPECT_EQ(line(zt6, "provcode", "12").at("pggz"), "1");  // nature category 13
    EXPECT_EQ(line(zt6, "provcode", "00").at("pgxxzs"), "3");  // only type 21 is left out
    EXPECT_FALSE(rows(zt6).front().count("xxmc"));
    // datazt3mb: its own spreadsheet, the private columns of kind 1
    ASSERT_EQ(run({"datazt3mb"}), 0) << err.str();
    EXPECT_TRUE(fs::exists(temp("zt6mb.xls")));
    EXPECT_EQ(line(zt6, "provcode", "12").at("pgmbzkyx"), "1");
    EXPECT_EQ(line(zt6, "provcode", "12").at("pgmbgz"), "1");
    EXPECT_EQ(line(zt6, "provcode", "00").at("cgmb21"), "0");
}

TEST_F(Counts, CodeTableMembersCountEveryRowBySponsorBand)
{
    // one province, kind 1, type 11, the sponsors at the edges of the bands
    int n = 0;
    for (const char* s : {"810", "910", "", "805", "911", "811", "999"})
        row("gjj11", {std::to_string(10010 + n++), "11", "11", s});
    row("gjj11", {"10100", "11", "21", "911"});  // left out of the counted regular ones
    row("gjj11", {"60001", "11", "51", "999"});
    row("gjj11", {"90001", "", "51", "999"});    // blank province: a line of its own
    ASSERT_EQ(run({"datazt"}), 0) << err.str();
    const fs::path zt6 = temp("zt6.dbf");
    EXPECT_EQ(column(zt6, "provcode"), (std::vector<std::string>{"00", "", "11"}));
    const Cells p11 = line(zt6, "provcode", "11");
    EXPECT_EQ(p11.at("pgxxzs"), "7");
    EXPECT_EQ(p11.at("pgzy"), "2");   // blank and 805
    EXPECT_EQ(p11.at("pgdf"), "3");   // 910, 911, 811
    EXPECT_EQ(p11.at("pgdfj"), "1");  // 911
    EXPECT_EQ(p11.at("pgdff"), "1");  // 811
    EXPECT_EQ(p11.at("pgmb"), "1");
    EXPECT_EQ(p11.at("pg21"), "1");
    EXPECT_EQ(p11.at("mbjg51"), "1");  // kind '6' in datazt
    EXPECT_EQ(p11.at("dwzs"), "9");
    EXPECT_EQ(line(zt6, "provcode", "00").at("dwzs"), "10");
    EXPECT_EQ(line(zt6, "provcode", "").at("dwzs"), "1");
    EXPECT_EQ(line(zt6, "provcode", "").at("mbjg51"), "0");  // kind '9' is nothing here

    // datazta1: Chinese column names, 本科院校 with the independent colleges
    row("gjj11", {"10200", "12", "22", "911"});
    ASSERT_EQ(run({"datazta1"}), 0) << err.str();
    const Cells p12 = line(zt6, "provcode", "12");
    EXPECT_EQ(p12.at("本科院校"), "1");
    EXPECT_EQ(p12.at("独立学院"), "1");
    EXPECT_EQ(p12.at("普高总数"), "1");  // only '21' left out
    EXPECT_EQ(p12.at("普高大地方"), "1");
    EXPECT_EQ(line(zt6, "provcode", "11").at("普高harnel"), "0");
}

TEST_F(Counts, ZtReadsItsOwnFolder)
{
    qv::test::TempDir aaa;
    rowAt(aaa / "gjj11.dbf", {"99999"}, {}, "gjj11");  // the layout only
    rowAt(aaa / "gjj11cr000.dbf", {"90001", "11", "51"}, {}, "gjj11");
    rowAt(aaa / "gjj11cr000.dbf", {"60001", "11", "51"}, {}, "gjj11");
    rowAt(aaa / "gjj11cr000.dbf", {"10001", "11", "11", "911", "13"}, {}, "gjj11");
    ASSERT_EQ(run({"zt", aaa.path().string()}), 0) << err.str();
    const fs::path zt6 = aaa / "zt6.dbf";
    EXPECT_EQ(line(zt6, "provcode", "11").at("mbjg51"), "1");  // '9' counts, '6' does not
    EXPECT_EQ(line(zt6, "provcode", "11").at("pggz"), "1");    // nature category 13
    EXPECT_TRUE(fs::exists(aaa / "zt6.xls"));
    EXPECT_FALSE(fs::exists(temp("zt6.dbf")));
    EXPECT_EQ(run({"zt"}), 2);  // the folder is required
}

TEST_F(Counts, NatureCategoriesOfTheRegularInstitutions)
{
    row("gjj231", {"10001", "11", "11", "360", "01"}, {{"bh", "07"}});
    row("gjj231", {"10002", "11", "13", "911", "01"}, {{"bh", "01"}});
    row("gjj42", {"10003", "12", "21", "911", "02"}, {{"bh", "01"}});
    row("gjj231", {"50001", "11", "41", "911", ""}, {{"bh", "01"}});  // a category row of zeros
    row("gjj231", {"11413", "11", "11", "360", "01"}, {{"bh", "01"}});
    ASSERT_EQ(run({"p19a"}), 0) << err.str();
    const fs::path zt6 = temp("zt6.dbf");
    EXPECT_EQ(column(zt6, "xzlb"), (std::vector<std::string>{"00", "", "01", "02"}));
    // the sum row takes the name of the lowest category's lowest code
    EXPECT_EQ(column(zt6, "xxmc"),
              (std::vector<std::string>{nameOf("50001"), nameOf("50001"), nameOf("10001"), nameOf("10003")}));
    const Cells sum = rows(zt6).front();
    EXPECT_EQ(sum.at("pgxxzs"), "3");
    EXPECT_EQ(sum.at("pgbkyx"), "2");
    EXPECT_EQ(sum.at("pgzkyx"), "1");
    EXPECT_EQ(sum.at("pg21"), "1");
    EXPECT_EQ(sum.at("pgdf"), "1");
    EXPECT_EQ(sum.at("xz01"), "3");
    EXPECT_EQ(sum.at("xz01_bk"), "2");
    EXPECT_EQ(sum.at("xz01_zk"), "1");
    EXPECT_EQ(sum.at("xz02"), "1");  // type 21 counts in its category
    EXPECT_EQ(sum.at("pgxlwpks"), "0");
    for (const auto& [f, v] : rows(zt6)[1]) {
        if (f != "xxmc" && f != "xzlb" && f != "xz")
            EXPECT_EQ(v, "0") << f;
    }
    // the variant leaves the three schools out
    ASSERT_EQ(run({"p019a_06"}), 0) << err.str();
    EXPECT_EQ(rows(zt6).front().at("pgxxzs"), "2");
    EXPECT_EQ(rows(zt6).front().at("xz01"), "2");
}

TEST_F(Counts, NoSchoolGivesTheFieldNamesAlone)
{
    ASSERT_EQ(run({"datazt1"}), 0) << err.str();
    EXPECT_TRUE(rows(temp("zt6.dbf")).empty());
    const auto sheet = xls::readFirstSheet(temp("zt6.xls"));
    EXPECT_EQ(sheet.rowCount(), 1);
    EXPECT_EQ(sheet.at(1, 1).text, "provcode");
}

}  // namespace
}  // namespace qv::scripts::test
