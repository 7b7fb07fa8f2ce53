#pragma once
// The one choice between the plain row kernels and those written for the processor's wider
// vectors, which give the same bytes. Internal to the engine.

namespace varnelo {

// True when this build has kernels for the processor's vectors (AVX2 on x86-64), the
// processor runs them and the plain kernels are not forced.
bool UseVectorKernels();

// While on, every operation takes the plain kernels; the tests compare both builds with it.
void ForcePlainKernels(bool on);

}  // namespace varnelo
