#pragma once
// Where the test programs find the tools and put their scratch files.

#include <string>
#include <string_view>

namespace corvelle::e2e {

// The built programs live together: `name` in the folder of the running exe.
std::string ToolPath(std::string_view name);

// A fresh file name in the temporary folder, unique within this run; nothing
// is created.
std::string TempFilePath(std::string_view stem, std::string_view extension);

// UTF-8 <-> UTF-16, for paths and texts that cross the W API.
std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);

}  // namespace corvelle::e2e
