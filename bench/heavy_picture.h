// The heavy picture of the benchmarks, examples/deep_band.toml: a cube
// around a = 0, b = 0 where most samples never escape, with an iteration
// limit of 400 and only the escapes from 30 steps on plotted, so that nearly
// every sample is tested. At 1024 x 768 (PLEN 256) it takes 3.3 billion
// orbit steps.
#pragma once

#include "common/state.h"

inline const PictureParams kHeavyPicture = {{-2048}, 1,   {-2048}, 1,     {-2048},
                                            1,       {0}, {4096},  400,   30,
                                            false,   10,  "",      false, OrbitRule::MinusA};
