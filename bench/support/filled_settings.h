#pragma once

// A settings store as a user who has set up every key leaves it: each profile named and bound to a
// program, each key of each layer given a function (keys, macros, programs, media and editing commands)
// with its macro and program filled in. Benchmarks that start the programs measure them on this store.

namespace vexa::bench {

// Saves such settings into the user's store (XDG_CONFIG_HOME).
void saveFilledSettings();

} // namespace vexa::bench
