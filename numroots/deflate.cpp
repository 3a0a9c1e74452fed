// Placeholder until the scaling and deflation phase lands: gain = d, no states reduced.
#include "numroots/reduction.hpp"
void deflateSystem(ReductionState<double>& st) { st.gain = cplx(st.sys[0], 0.0); st.h = 0; }
void deflateSystem(ReductionState<cplx>& st) { st.gain = st.sys[0]; st.h = 0; }
