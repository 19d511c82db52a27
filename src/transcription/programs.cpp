#include "transcription/basetrans.h"
#include "transcription/module.h"
#include "transcription/sumtrans.h"

namespace qv::transcription {

void registerPrograms()
{
    registerBasePrograms();
    registerSummaryPrograms();
    registerSummaryPrograms311to331();
    registerSummaryPrograms411to922();
    registerLoneSummaryPrograms();
}

}  // namespace qv::transcription
