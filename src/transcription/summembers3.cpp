// The members of the summary tables 311 to 331: each repeats the
// classification of its summary builder over the college per-major tables
// (gjj212, gjj213, gjj214) and, for 314 and 324, the institution list; the
// national members of 314 and 324 repeat the national builders.
#include "transcription/sumtrans.h"

namespace qv::transcription {

namespace {

struct Declared {
    const char* table;
    bool national;
};

const Declared kMembers[] = {
    {"gjz311", false}, {"gjz312", false}, {"gjz313", false}, {"gjz314", false}, {"gjz314", true},
    {"gjz315", false}, {"gjz321", false}, {"gjz322", false}, {"gjz323", false}, {"gjz324", false},
    {"gjz324", true},  {"gjz331", false},
};

}  // namespace

void registerCollegeSummaryPrograms()
{
    for (const Declared& d : kMembers)
        registerSummaryMember(builderMember(d.table, d.national, NationalName::Row));
}

}  // namespace qv::transcription
