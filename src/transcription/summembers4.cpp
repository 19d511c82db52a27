// The members of the summary tables 411 to 922: each repeats the
// classification of its summary builder; those of 67 and 68 also say the
// rows of a filling kind that none of their blocks takes.
#include "transcription/sumtrans.h"

#include "summary/builders.h"

#include <memory>
#include <optional>
#include <utility>

namespace qv::transcription {

namespace {

using summary::Builder;

constexpr NationalName kRow = NationalName::Row;
constexpr NationalName kTotal = NationalName::RowAndTotal;

struct Declared {
    const char* table;  // "gjz4211"
    NationalName name;
    bool rowsSaid = false;  // the rows that no block takes are said (67, 68)
};

// In the order of the full run.
const Declared kMembers[] = {
    {"gjz411", kRow},        {"gjz4121", kRow},       {"gjz4122", kRow},  {"gjz4123", kRow},  {"gjz4211", kTotal},
    {"gjz4212", kTotal},     {"gjz4213", kTotal},     {"gjz422", kTotal}, {"gjz43", kRow},    {"gjz511", kRow},
    {"gjz512", kRow},        {"gjz521", kTotal},      {"gjz522", kTotal}, {"gjz523", kRow},   {"gjz524", kTotal},
    {"gjz531", kRow},        {"gjz532", kRow},        {"gjz533", kRow},   {"gjz534", kRow},   {"gjz54", kRow},
    {"gjz611", kRow},        {"gjz612", kRow},        {"gjz613", kRow},   {"gjz614", kRow},   {"gjz62", kRow},
    {"gjz631", kRow},        {"gjz632", kRow},        {"gjz633", kRow},   {"gjz634", kRow},   {"gjz641", kRow},
    {"gjz642", kRow},        {"gjz643", kRow},        {"gjz644", kRow},   {"gjz651", kRow},   {"gjz652", kRow},
    {"gjz653", kRow},        {"gjz654", kRow},        {"gjz661", kRow},   {"gjz662", kRow},   {"gjz663", kRow},
    {"gjz664", kRow},        {"gjz67", kRow, true},   {"gjz68", kRow, true}, {"gjz691", kRow}, {"gjz692", kRow},
    {"gjz693", kRow},        {"gjz711", kRow},        {"gjz712", kRow},   {"gjz721", kRow},   {"gjz722", kRow},
    {"gjz723", kRow},        {"gjz724", kRow},        {"gjz91", kRow},    {"gjz921", kRow},   {"gjz922", kRow},
};

// The builder's classification of kind blocks (m base rows for each of the
// kinds '1', '5', '6'), with a line for every record of a filling kind whose
// row number is none of the m: the builder leaves it out without a word.
std::function<const Builder&()> withRowsSaid(std::string program)
{
    auto made = std::make_shared<std::optional<Builder>>();
    return [program = std::move(program), made]() -> const Builder& {
        if (!*made) {
            Builder b = summary::builderOf(program);
            const int m = b.accRows / 3;
            const auto outside = [m](const summary::Rec& r) {
                const int n = r.rowNumber();
                return summary::fillingKind(r.kind()) >= 0 && (n < 1 || n > m);
            };
            const auto line = [](const summary::Rec& r) { return summary::schoolLine(r, "的编号==>超界"); };
            b.tests.push_back(summary::Warn{0, outside, line});
            *made = std::move(b);
        }
        return **made;
    };
}

}  // namespace

void registerSummaryPrograms411to922()
{
    for (const Declared& d : kMembers) {
        const std::string builder = "gen" + std::string(d.table);
        auto classification = d.rowsSaid ? withRowsSaid(builder) : builderClassification(builder);
        registerSummaryMember({"ggl" + std::string(d.table), std::move(classification), d.name});
    }
}

}  // namespace qv::transcription
