// The table list bhgjj1, walked by every run over all base or summary tables.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv::model {

namespace fs = std::filesystem;

// The tables of the list whose tabcode begins with `prefix` ("gjj", "gjz")
// and whose bh is '01', in stored order and lower case (rows marked deleted
// count until the list is packed). Names that are not
// letters and digits alone are passed over: they become file names.
std::vector<std::string> tableList(std::string_view prefix);
// The same from the table list bhgjj1 of another folder.
std::vector<std::string> tableList(const fs::path& listFolder, std::string_view prefix);

// The file of a table in a folder, found in any letter case; folder/<name>.dbf
// when there is none.
fs::path tableFile(const fs::path& folder, std::string_view name);

// The file of a table (`path` without extension) as the lines of a run that
// misses it name it: "<path>.dbf 不存在", or "<path>.dbf 是文件夹，不是表文件"
// where a folder stands in its place.
std::string missingFile(const fs::path& path);

// "<file> 不存在，请将其拷贝到 <folder> 文件夹后再做置换。"
std::string missingFileNotice(const fs::path& file, const fs::path& folder);

}  // namespace qv::model
