// The full base transcription and overlay over a small synthetic national
// set, with a few rows of the kinds real files hold added (a repeated row, a
// deleted one, codes and names beyond ASCII, bytes that are no GBK, a school
// of no school source, a label cut inside a character): every output table
// and the log must stay byte for byte what they were.
#include "engine/paths.h"
#include "engine/table.h"
#include "model/install.h"
#include "model/layout.h"
#include "model/msglog.h"
#include "shell/control.h"
#include "support/tempdir.h"
#include "synth/synth.h"
#include "transcription/basetrans.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace qv::transcription::test {
namespace {

std::uint64_t fnv(std::string_view bytes, std::uint64_t h = 14695981039346656037ull)
{
    for (unsigned char c : bytes)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

// Appends a copy of record `from` with some texts changed; returns its place.
std::size_t copyRow(const std::string& table, std::size_t from, const std::map<std::string, std::string>& texts)
{
    engine::Table t = model::openTable(table);
    engine::Record r = t.appendBlank();
    r.assignByName(t.record(from));
    for (const auto& [f, v] : texts)
        r.setText(f, v);
    t.save();
    return r.index();
}

// Overwrites the stored bytes of a text field in the table file itself.
void patchBytes(const std::string& table, std::size_t record, const std::string& field, const std::string& bytes)
{
    engine::fs::path file;
    int offset = 0, length = 0, width = 0;
    {
        engine::Table t = model::openTable(table);
        file = t.path();
        offset = t.fieldOffset(t.field(field));
        length = t.recordLength();
        width = t.structure()[static_cast<std::size_t>(t.field(field))].width;
    }
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    unsigned char head[2];
    f.seekg(8);
    f.read(reinterpret_cast<char*>(head), 2);
    const long start = head[0] | head[1] << 8;
    std::string padded = bytes;
    padded.resize(static_cast<std::size_t>(width), ' ');
    f.seekp(start + static_cast<long>(record) * length + offset);
    f.write(padded.data(), static_cast<std::streamsize>(padded.size()));
}

void addRowsOfRealFiles()
{
    // gjj36: its first school's row repeated; rows coded beyond ASCII (their
    // order differs between UTF-8 and GBK); a school of no school source;
    // a deleted row; a school name with bytes that are no GBK.
    copyRow("gjj36", 0, {});
    copyRow("gjj36", 0, {{"bh", "一"}, {"bhname", "甲行"}});
    copyRow("gjj36", 0, {{"bh", "Ａ"}, {"bhname", "乙行"}});
    copyRow("gjj36", 1, {{"xxdm", "99999"}, {"xxmc", "不在名单的学校"}, {"bxlx", "98"}, {"xxjbz", "998"}});
    {
        const std::size_t gone = copyRow("gjj36", 1, {{"x1", "7"}});
        engine::Table t = model::openTable("gjj36");
        t.setDeleted(gone, true);
        t.save();
    }
    const std::size_t odd = copyRow("gjj36", 0, {{"xxdm", "99998"}});
    patchBytes("gjj36", odd, "xxmc", "\x81 \x80\xff\xd2\xbb\xa2\xa0\xd2");
    // A school in a school source alone, named in no other table.
    copyRow("gjj231", 0, {{"xxdm", "99997"}, {"xxmc", "只在源表的学校"}, {"bh", "01"}});
    // gjj212: a summary row repeated, and one of a school of its own.
    {
        engine::Table t = model::openTable("gjj212");
        const int zydm = t.field("zydm");
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t.record(i).trimmed(zydm).size() == 3) {
                copyRow("gjj212", i, {});
                copyRow("gjj212", i, {{"xxdm", "99996"}, {"xxmc", "分专业新校"}});
                break;
            }
    }
    {
        engine::Table t = model::openTable("gjj36");
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t.record(i).trimmed("bh") == "02")
                t.record(i).setText("bhname", "其中：女长长长长长长长长长长长长长长长长长长长长长长长长长长");
        t.save();
    }
    // School types and sponsors named long enough to cut a total line's label inside a character.
    for (const auto& [list, field] : {std::pair{"bxlx", "name1"}, std::pair{"xxjbz", "xxjbzname"}}) {
        engine::Table t = model::openTable(list);
        for (std::size_t i = 0; i < t.size(); i += 2)
            t.record(i).setText(field, "A" + t.record(i).trimmed(field) + "长长长长长长长长长长长长长长长长长长长");
        t.save();
    }
}

// "<run> <table> <records> <checksum>" of every output table, and "<run> log <checksum>".
std::vector<std::string> outputs()
{
    std::vector<std::string> out;
    for (const char* grouping : {"1", "2", "3"})
        for (const bool transcription : {true, false}) {
            shell::setControl("flag1", {{"level1", "1"}, {"djgllevel", grouping}});
            const std::string run = std::string(grouping) + (transcription ? "T" : "O");
            {
                model::LogSession session;
                model::startReport(kHeaderBlanks, "[基表过录表生成报告]");
                for (const BaseTable& t : baseTables())
                    transcribeBase(runOf(t, transcription, false));
                std::uint64_t h = fnv({});
                for (const std::string& l : model::MessageLog().lines())
                    h = fnv(l + "\n", h);
                char line[96];
                std::snprintf(line, sizeof line, "%s log %016llx", run.c_str(), static_cast<unsigned long long>(h));
                out.push_back(line);
            }
            for (const BaseTable& t : baseTables()) {
                engine::Table o = model::openTable("gl" + t.name);
                std::uint64_t h = fnv({});
                for (std::size_t i = 0; i < o.size(); ++i)
                    h = fnv(std::string_view(o.rawRecord(i), static_cast<std::size_t>(o.recordLength())), h);
                char line[96];
                std::snprintf(line, sizeof line, "%s %s %zu %016llx", run.c_str(), t.name.c_str(), o.size(),
                              static_cast<unsigned long long>(h));
                out.push_back(line);
            }
        }
    return out;
}

// What the engine wrote over this set when it still read every field as text
// and sorted every line (a changed line names its run and table).
const std::vector<std::string> kExpected = {
    "1T log 9b3fd900b5d9fd61",
    "1T gjj211 1134 bc139b648b45f7e9",
    "1T gjj212 505 4bde004f555857ec",
    "1T gjj213 1218 250899f2cbd26697",
    "1T gjj214 378 9ae3da055c0d5b38",
    "1T gjj221 840 59e1ed1e856682e9",
    "1T gjj222 1386 8a9bc6e065d36e5c",
    "1T gjj231 378 6221e7d302288d0a",
    "1T gjj232 378 fd78050439ccf7e0",
    "1T gjj24 420 d11c6e11334dbecd",
    "1T gjj25 588 073c4f0212075bd5",
    "1T gjj261 546 956c503aed28bb21",
    "1T gjj262 252 da3d46eee16ff1de",
    "1T gjj263 1386 27a314d4f5b9bfa3",
    "1T gjj264 126 c250837b145a4ee9",
    "1T gjj27 504 9f675a4a89fe011b",
    "1T gjj28 756 f57e22d8477f1e3c",
    "1T gjj31 588 36bf3c4ede194825",
    "1T gjj32 294 0934ae9517344805",
    "1T gjj33 672 9cb27cab735f5f9b",
    "1T gjj34 798 b655f11a7bb01cfa",
    "1T gjj35 756 67ab0afb3961507f",
    "1T gjj36 90 0f103f21d6fc6f1b",
    "1T gjj37 462 3db553a2fff12a1f",
    "1T gjj38 168 855ebf48aad4fc17",
    "1T gjj411 168 6fa38964cad69ee1",
    "1T gjj412 168 9ce98e5b93268a55",
    "1T gjj42 630 d782ec297afa8e54",
    "1O log 9b3fd900b5d9fd61",
    "1O gjj211 27 ccd2c69ca5c8ec62",
    "1O gjj212 12 6f6287c4523252b3",
    "1O gjj213 29 ad5615769b452ee5",
    "1O gjj214 9 78043a481e127acb",
    "1O gjj221 20 8a9bc0fb33164632",
    "1O gjj222 33 69381ca455ca24e3",
    "1O gjj231 9 d912719cf35e9ede",
    "1O gjj232 9 694c2486f4796022",
    "1O gjj24 10 5355854e75fc5293",
    "1O gjj25 14 036f61b9d64cbd24",
    "1O gjj261 13 6fdd36b3d77e94c9",
    "1O gjj262 6 b9696d8c2ca5e3be",
    "1O gjj263 33 a00167a51cbfa6f6",
    "1O gjj264 3 ebf813dde9ab1723",
    "1O gjj27 12 a91a287732fa3d3a",
    "1O gjj28 18 c3b807d553905a33",
    "1O gjj31 14 06dad06ab5973191",
    "1O gjj32 7 1fa1140844e3c7f2",
    "1O gjj33 16 850c8a01987f5878",
    "1O gjj34 19 7ede31bb09bd44f2",
    "1O gjj35 18 0a5589c5d14e719c",
    "1O gjj36 4 7b209cff3f525907",
    "1O gjj37 11 3326c7babc2a489e",
    "1O gjj38 4 59a5adafab05f71b",
    "1O gjj411 4 ee945e030ec8fcb0",
    "1O gjj412 4 18359c31573ae8d6",
    "1O gjj42 15 196d47e7ed61832c",
    "2T log 348d1eac21ffab38",
    "2T gjj211 1431 d3560788f992715c",
    "2T gjj212 637 503de76eb52f6e68",
    "2T gjj213 1537 46684c8b7794cb0a",
    "2T gjj214 477 b9ebd956fb49d236",
    "2T gjj221 1060 c833f510223ae6b7",
    "2T gjj222 1749 28882870b3816a68",
    "2T gjj231 477 8d1c2639fe4c2588",
    "2T gjj232 477 48a12afae9586190",
    "2T gjj24 530 60d98d81ea6c4bce",
    "2T gjj25 742 2cbb1629a5ba171c",
    "2T gjj261 689 d442fef322bde4ff",
    "2T gjj262 318 8420acbfecf6cfa0",
    "2T gjj263 1749 a231aa817c90835d",
    "2T gjj264 159 c0fb5dff4763dcaf",
    "2T gjj27 636 25d1e2438f2ecd0d",
    "2T gjj28 954 8c2d00195aa6aff2",
    "2T gjj31 742 9a488c93c603012b",
    "2T gjj32 371 87e4f210e707337f",
    "2T gjj33 848 e0d8dd69d3a52e9b",
    "2T gjj34 1007 74d0623ff3f9daa2",
    "2T gjj35 954 7fa0f537374311f6",
    "2T gjj36 113 1baccae8ce819491",
    "2T gjj37 583 d912edd26c663f30",
    "2T gjj38 212 db3e18caa6a47922",
    "2T gjj411 212 bd4707401df1d0d5",
    "2T gjj412 212 f45dd40848fa6737",
    "2T gjj42 795 5517215ea4fa0f72",
    "2O log 348d1eac21ffab38",
    "2O gjj211 324 ef84e8d68f5e7fd5",
    "2O gjj212 144 2f1f25f0f73a3a2b",
    "2O gjj213 348 96988c79a211e6c0",
    "2O gjj214 108 a4a86466e674cb05",
    "2O gjj221 240 7ffdbf7fd6b81760",
    "2O gjj222 396 ad62f8ab1121feab",
    "2O gjj231 108 ef0c4431ebb30ef0",
    "2O gjj232 108 4d51032f6434c920",
    "2O gjj24 120 52d660a21f608634",
    "2O gjj25 168 801c58ac3ba5f4ab",
    "2O gjj261 156 77c17670f8812ab7",
    "2O gjj262 72 22c40a37a6c21578",
    "2O gjj263 396 a4775c967647d1f4",
    "2O gjj264 36 6b12cdeeb5f83aa3",
    "2O gjj27 144 1b98472af3cdd33c",
    "2O gjj28 216 4c81939825e148d9",
    "2O gjj31 168 e8088e523fc35925",
    "2O gjj32 84 f1296b0fe68725f8",
    "2O gjj33 192 e38b2400fd32e69a",
    "2O gjj34 228 2eb6d5259cb4acc6",
    "2O gjj35 216 7684ca3769df5023",
    "2O gjj36 27 ad16acad6c706bc3",
    "2O gjj37 132 92146da4230d8cc7",
    "2O gjj38 48 71fedcbc1390565a",
    "2O gjj411 48 d1f4d93d56dea964",
    "2O gjj412 48 6f6f8077d0a4d2da",
    "2O gjj42 180 ded7c7bca64abe00",
    "3T log a5d62a07c5200957",
    "3T gjj211 1755 d8831131e767b4b0",
    "3T gjj212 781 8138971fa13cc611",
    "3T gjj213 1885 b3e4ae8b8fe01b27",
    "3T gjj214 585 eb0cb4597a42bbd3",
    "3T gjj221 1300 643f679d817609f6",
    "3T gjj222 2145 43ba4b9c78c888a9",
    "3T gjj231 585 33aa790f0d96f8be",
    "3T gjj232 585 76c9732e01c44ceb",
    "3T gjj24 650 3660404ad21425bb",
    "3T gjj25 910 21575384043c37bb",
    "3T gjj261 845 444f41aefa56814f",
    "3T gjj262 390 c45e511af079103b",
    "3T gjj263 2145 ec4622f1d1d0b55f",
    "3T gjj264 195 4e5966f11a3175de",
    "3T gjj27 780 b015fa0f71c781f2",
    "3T gjj28 1170 8c975f3a6314e277",
    "3T gjj31 910 89b8e14c1dfa50fb",
    "3T gjj32 455 27bcf05aee36d30e",
    "3T gjj33 1040 f593fa83f042d29a",
    "3T gjj34 1235 9cfeb4ad6d9fbfbf",
    "3T gjj35 1170 45e06996f0c726d7",
    "3T gjj36 137 0d4193c6bff9b11a",
    "3T gjj37 715 7ee0d4946c33df33",
    "3T gjj38 260 9946fabe7a4b522b",
    "3T gjj411 260 585420f407bae153",
    "3T gjj412 260 0721fdb63db7f6ea",
    "3T gjj42 975 ac6dc451459549b5",
    "3O log a5d62a07c5200957",
    "3O gjj211 648 2fbc5b0fbc54bb01",
    "3O gjj212 288 fce0f9ae36c7be72",
    "3O gjj213 696 3bbf24053bc7cb21",
    "3O gjj214 216 50597f82da3445be",
    "3O gjj221 480 2ebfa26a3225d1c7",
    "3O gjj222 792 209959928ff6c30e",
    "3O gjj231 216 fdb0ccbfde8de002",
    "3O gjj232 216 27b3fac21e2d59b7",
    "3O gjj24 240 ce3b607bdf03f0a7",
    "3O gjj25 336 5133da290cbdf80c",
    "3O gjj261 312 eebbf607c341cd41",
    "3O gjj262 144 3ab99c1ea3429c27",
    "3O gjj263 792 92f6c20e1019a90c",
    "3O gjj264 72 66781e2e73cba186",
    "3O gjj27 288 b7705d361a01b3c1",
    "3O gjj28 432 7956ed69beecdb16",
    "3O gjj31 336 6c43b92a525a6d67",
    "3O gjj32 168 6b4eb8d3b86cb939",
    "3O gjj33 384 6a9aa4438f6d4fc9",
    "3O gjj34 456 eb7de35c37a4850d",
    "3O gjj35 432 eff442ddf73e1ec8",
    "3O gjj36 51 7ca1fec94b7ca794",
    "3O gjj37 264 4e5d4a7150fad700",
    "3O gjj38 96 cfc9485ade280c0d",
    "3O gjj411 96 afca031e29061742",
    "3O gjj412 96 14c11b8f35b8e1f3",
    "3O gjj42 360 0e580281bbfd0847",
};

TEST(NationalSet, EveryOutputTableStaysByteForByteWhatItWas)
{
    qv::test::TempDir dir;
    engine::setRoot(dir.path());
    engine::ensureTree();
    model::installShipped();
    synth::makeNational(synth::Options{40, 24, 5, {}});
    synth::markNational();
    addRowsOfRealFiles();

    const std::vector<std::string> got = outputs();
    std::string all;
    for (const std::string& l : got)
        all += "    \"" + l + "\",\n";
    ASSERT_EQ(got.size(), kExpected.size()) << all;
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], kExpected[i]);
}

}  // namespace
}  // namespace qv::transcription::test
