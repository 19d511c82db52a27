#include "transcription/module.h"

namespace qv::transcription {

void registerModule()
{
    registerPrograms();
    registerBaseWindows();
}

}  // namespace qv::transcription
