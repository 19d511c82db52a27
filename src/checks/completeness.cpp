// chkgjint: which schools each of 28 base tables holds. Gathers every school
// with a key row in any of them, counts the schools by kind and school type,
// and then, table by table, gives the same counts over the table's own key
// rows and lists the gathered schools it lacks.
#include "checks/studentchecks.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "engine/text.h"
#include "model/msglog.h"
#include "model/tablelist.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace qv::checks {

namespace {

// The tables in the order of both passes, and whether their key row is
// `zydm` beginning with '001' (else `bh` '01').
struct Table {
    const char* name;
    bool perMajor;
};

constexpr Table kTables[] = {
    {"gjj211", true}, {"gjj212", true}, {"gjj213", true}, {"gjj214", true}, {"gjj221", false}, {"gjj222", false},
    {"gjj231", false}, {"gjj232", false}, {"gjj24", false}, {"gjj25", true}, {"gjj261", false}, {"gjj262", false},
    {"gjj263", false}, {"gjj264", false}, {"gjj27", false}, {"gjj28", false}, {"gjj31", false}, {"gjj32", false},
    {"gjj33", false}, {"gjj34", false}, {"gjj35", false}, {"gjj36", false}, {"gjj37", false}, {"gjj38", false},
    {"gjj411", false}, {"gjj412", false}, {"gjj42", false}, {"gjj91", false},
};

// The fields of a key row the check reads, as stored.
struct KeyRow {
    std::string code, name, bxlx, xxjbz;
};

std::vector<KeyRow> keyRows(engine::Table& t, bool perMajor)
{
    const int key = t.field(perMajor ? "zydm" : "bh");
    const int code = t.field("xxdm"), name = t.field("xxmc"), bxlx = t.field("bxlx"), xxjbz = t.field("xxjbz");
    const auto raw = [&t](std::size_t rec, int f) {
        return std::string_view(t.rawRecord(rec) + t.fieldOffset(f),
                                static_cast<std::size_t>(t.structure()[static_cast<std::size_t>(f)].width));
    };
    const std::string_view want = perMajor ? "001" : "01";
    std::vector<KeyRow> out;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (!engine::eqBegins(raw(i, key), want))
            continue;
        out.push_back({std::string(raw(i, code)), std::string(raw(i, name)), std::string(raw(i, bxlx)),
                       std::string(raw(i, xxjbz))});
    }
    return out;
}

std::string w8(int n)
{
    char b[16];
    std::snprintf(b, sizeof b, "%8d", n);
    return b;
}

// The eleven lines of counts over a set of key rows.
std::vector<std::string> countBlock(const std::vector<const KeyRow*>& rows)
{
    const auto count = [&rows](char kind, std::initializer_list<std::string_view> types, bool priv = false) {
        return static_cast<int>(std::count_if(rows.begin(), rows.end(), [&](const KeyRow* r) {
            if (r->code.empty() || r->code[0] != kind)
                return false;
            if (priv && !engine::eqBegins(r->xxjbz, "999"))
                return false;
            return std::any_of(types.begin(), types.end(), [&](std::string_view t) { return engine::eqBegins(r->bxlx, t); });
        }));
    };
    const int t10 = count('8', {"10"});
    const int t11 = count('1', {"11"}), t12 = count('1', {"12"}), t13 = count('1', {"13"}), t14 = count('1', {"14"});
    const int t21 = count('1', {"21"}), t22 = count('1', {"22"});
    const int t41 = count('5', {"41"}), t42 = count('5', {"42"}), t43 = count('5', {"43"}), t44 = count('5', {"44"});
    const int t45 = count('5', {"45"}), t46 = count('5', {"46"}), t49 = count('5', {"49"});
    const int t51 = count('6', {"51"});
    const int privRegular = count('1', {"11", "12", "13", "14"}, true);
    const int privAdult = count('5', {"41", "42", "43", "44", "45", "46"}, true);
    return {
        "本套数据中收录的单位总数☆☆>[" + w8(static_cast<int>(rows.size())) + "]个    培养研究生的科研机构☆☆☆☆☆>[" +
            w8(t10) + "]所",
        "普通高等学校☆☆☆☆☆☆☆☆>[" + w8(t11 + t12 + t13 + t14) + "]所    其中：民办普通高校◇◇◇◇◇◇>[" +
            w8(privRegular) + "]所  ",
        "  本科院校◇◇◇◇◇◇◇◇◇>[" + w8(t11 + t12) + "]所    专科院校◇◇◇◇◇◇◇◇◇◇◇>[" + w8(t13 + t14) + "]所  ",
        "  其中：高等职业学校◇◇◇◇>[" + w8(t14) + "]所  ",
        "  另有普通高校其他机构◇◇◇>[" + w8(t21 + t22) + "]个    其中：独立学院◇◇◇◇◇◇◇◇>[" + w8(t22) + "]   ",
        "成人高等学校☆☆☆☆☆☆☆☆>[" + w8(t41 + t42 + t43 + t44 + t45 + t46) + "]所    其中：民办成人高校◇◇◇◇◇◇>[" +
            w8(privAdult) + "]所",
        "  职工高校◇◇◇◇◇◇◇◇◇>[" + w8(t41) + "]所    农民高校◇◇◇◇◇◇◇◇◇◇◇>[" + w8(t42) + "]所   ",
        "  管理干部学院◇◇◇◇◇◇◇>[" + w8(t43) + "]所    教育学院◇◇◇◇◇◇◇◇◇◇◇>[" + w8(t44) + "]所   ",
        "  独立函授学院◇◇◇◇◇◇◇>[" + w8(t45) + "]所    广播电视大学◇◇◇◇◇◇◇◇◇>[" + w8(t46) + "]所   ",
        "  另有成人高校其他机构◇◇◇>[" + w8(t49) + "]个 ",
        "民办的其他高等教育机构☆☆☆>[" + w8(t51) + "]所   ",
    };
}

std::vector<const KeyRow*> pointers(const std::vector<KeyRow>& rows)
{
    std::vector<const KeyRow*> out;
    out.reserve(rows.size());
    for (const KeyRow& r : rows)
        out.push_back(&r);
    return out;
}

void appendBlock(model::MessageLog& log, const std::vector<const KeyRow*>& rows)
{
    for (const std::string& l : countBlock(rows))
        log.append(l);
}

std::string utf8(const std::string& raw)
{
    return std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })
               ? raw
               : engine::fromGbk(raw);
}

}  // namespace

void completeness()
{
    model::MessageLog log;
    log.start(40, "《高等教育基层统计报表》数据完整性检测报告");

    // First pass: the key rows of every table.
    constexpr std::size_t n = std::size(kTables);
    std::vector<std::vector<KeyRow>> rows(n);
    for (std::size_t i = 0; i < n; ++i) {
        const fs::path path = engine::dataDir() / kTables[i].name;
        if (!engine::Table::exists(path)) {
            log.append(model::missingFile(path) + "  无法检测");
            log.save();
            return;
        }
        // A table it cannot read stops the check as a missing one does.
        try {
            engine::Table t = engine::Table::open(path);
            rows[i] = keyRows(t, kTables[i].perMajor);
        } catch (const engine::UnfitTable& e) {
            log.append(model::unfitLine(e, "无法检测"));
            log.save();
            return;
        }
    }

    // The gathered set: one school per code, in code order, as its first key
    // row in table order carries it.
    std::vector<const KeyRow*> all;
    for (const auto& r : rows)
        for (const KeyRow& k : r)
            all.push_back(&k);
    std::stable_sort(all.begin(), all.end(), [](const KeyRow* a, const KeyRow* b) { return a->code < b->code; });
    std::vector<const KeyRow*> gathered;
    for (const KeyRow* k : all)
        if (gathered.empty() || gathered.back()->code != k->code)
            gathered.push_back(k);

    log.spacer();
    appendBlock(log, gathered);
    log.spacer();

    // Second pass: each table's counts and the gathered schools it lacks.
    std::string rule;
    for (int i = 0; i < 28; ++i)
        rule += "≈";
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<std::string> codes;
        codes.reserve(rows[i].size());
        for (const KeyRow& k : rows[i])
            codes.push_back(k.code);
        std::sort(codes.begin(), codes.end());

        log.spacer();
        log.append(std::string(kTables[i].name) + ".dbf===>数据完整性检测报告");
        log.append(rule);
        log.spacer();
        log.spacer();
        appendBlock(log, pointers(rows[i]));
        log.spacer();

        bool titled = false;
        for (const KeyRow* g : gathered) {
            if (std::binary_search(codes.begin(), codes.end(), g->code))
                continue;
            if (!titled) {
                log.append("%%本表中不包含下列单位数据，请检查是否合理或遗漏%%");
                titled = true;
            }
            log.append("学校(" + utf8(g->code) + ")┄┄>" + utf8(g->name));
        }
    }
    log.save();
}

}  // namespace qv::checks
