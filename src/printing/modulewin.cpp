#include "printing/printwin.h"

namespace qv::printwin {

void registerModule()
{
    registerListWindows();
    registerDataWindows();
    registerNumberWindows();
}

}  // namespace qv::printwin
