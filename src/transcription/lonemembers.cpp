// The members that no run or window starts: the older transcription of 312
// (its lines named by their rows alone), the older one of 921 (its rows
// named from bhgjj2), those of 332 and 333 beside 331, and that of the
// retired summary 92.
#include "transcription/sumtrans.h"

#include "summary/builders.h"

namespace qv::transcription {

void registerLoneSummaryPrograms()
{
    registerLoneMember({.program = "gglgjz312o", .classification = builderClassification("gengjz312"),
                        .mark = UnitMark::None});
    registerLoneMember({.program = "gglgjz921o", .classification = builderClassification("gengjz921"),
                        .mark = UnitMark::Label, .catalogue = "bhgjj2"});
    registerLoneMember(
        {.program = "gglgjz92", .classification = builderClassification("gengjz92"), .mark = UnitMark::Label});
    registerLoneMember({.program = "gglgjz332", .classification = summary::networkOfGroups2And3,
                        .name = NationalName::RowAndTotal, .table = "gjz332"});
    registerLoneMember({.program = "gglgjz333", .classification = builderClassification("gengjz331"),
                        .name = NationalName::RowAndTotal, .table = "gjz333"});
}

}  // namespace qv::transcription
