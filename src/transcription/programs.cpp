#include "transcription/basetrans.h"
#include "transcription/module.h"

namespace qv::transcription {

void registerPrograms()
{
    registerBasePrograms();
}

}  // namespace qv::transcription
