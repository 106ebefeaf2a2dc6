#pragma once

// The commands of vexa-reg. Each takes the arguments after its name, prints its result and returns the
// exit status (0 done, 1 failed or cancelled).

#include <string_view>
#include <vector>

namespace vexa::reg {

using Arguments = std::vector<std::string_view>;

int runQuery(const Arguments& arguments);
int runAdd(const Arguments& arguments);
int runDelete(const Arguments& arguments);
int runExport(const Arguments& arguments);
int runImport(const Arguments& arguments);

} // namespace vexa::reg
