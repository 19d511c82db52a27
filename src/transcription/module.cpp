#include "transcription/module.h"

namespace qv::transcription {

void registerModule()
{
    registerPrograms();
    registerBaseWindows();
    registerSummaryWindows();
}

}  // namespace qv::transcription
