// The members of the summary tables 12 to 224: each repeats the
// classification of its summary builder, national variants included.
#include "transcription/sumtrans.h"

namespace qv::transcription {

namespace {

struct Declared {
    const char* table;  // "gjz131"
    bool national;      // the national member, repeating the national builder
    NationalName name;
};

constexpr NationalName kRow = NationalName::Row;
constexpr NationalName kTotal = NationalName::RowAndTotal;

const Declared kMembers[] = {
    {"gjz12", false, kTotal},   {"gjz12", true, kTotal},    {"gjz131", false, kTotal}, {"gjz132", false, kTotal},
    {"gjz133", false, kTotal},  {"gjz134", false, kTotal},  {"gjz135", false, kTotal}, {"gjz211", false, kRow},
    {"gjz212", false, kRow},    {"gjz213", false, kRow},    {"gjz211", true, kRow},    {"gjz212", true, kRow},
    {"gjz221", false, kRow},    {"gjz222", false, kRow},    {"gjz223", false, kRow},   {"gjz224", false, kRow},
};

}  // namespace

void registerSummaryPrograms()
{
    for (const Declared& d : kMembers)
        registerSummaryMember(builderMember(d.table, d.national, d.name));
}

}  // namespace qv::transcription
