// VantorPolicy.cpp - the two instantiations of the second-pass policy.
//
// Compiled once here so that users of the header (the driver, the tests,
// the fuzz targets) do not instantiate the whole policy themselves.
#include "analysis/VantorPolicy.hpp"

template class VantorPolicy<VantorAndersen>;
template class VantorPolicy<VantorEmptyAlgorithm>;
