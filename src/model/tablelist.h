// The table list bhgjj1, walked by every run over all base or summary tables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv::model {

// The tables of the list whose tabcode begins with `prefix` ("gjj", "gjz")
// and whose bh is '01', in stored order and lower case (rows marked deleted
// count until the list is packed). Names that are not
// letters and digits alone are passed over: they become file names.
std::vector<std::string> tableList(std::string_view prefix);

}  // namespace qv::model
