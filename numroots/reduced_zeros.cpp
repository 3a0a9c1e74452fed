// Placeholder until the zeros phase lands.
#include "numroots/reduction.hpp"
void reducedSystemZeros(ReductionState<double>&, double*, double*) {}
void reducedSystemZeros(ReductionState<cplx>&, double*, double*) {}
