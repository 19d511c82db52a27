// Registration of the exchange and data-management windows and programs.
#pragma once

namespace qv::exchange {

void registerModule();    // windows and programs
void registerPrograms();  // the receive programs alone (no windows)

}  // namespace qv::exchange
