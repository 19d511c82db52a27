#include "transcription/basetrans.h"
#include "transcription/module.h"
#include "transcription/sumtrans.h"

namespace qv::transcription {

void registerPrograms()
{
    registerBasePrograms();
    registerSummaryPrograms();
    registerCollegeSummaryPrograms();
}

}  // namespace qv::transcription
