#include "printing/discipline.h"
#include "printing/fillers.h"
#include "printing/layouts.h"
#include "printing/numbers.h"

namespace qv::printing {

// The print programs under their names, and the layouts of the print tables.
void registerModule()
{
    registerFillers();
    registerDisciplineBuilders();
    registerTranscriptionPrints();
    registerLayouts();
}

}  // namespace qv::printing
