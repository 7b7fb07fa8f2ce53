#pragma once

namespace varnelo {

// Starts the engine: settings to their defaults, the dither clamp table, the format
// registries in their order. Call once before any other use; a second call does nothing.
void InitializeEngine();
// Frees the format objects and the registries. The engine may be started again afterwards.
void FinalizeEngine();

}  // namespace varnelo
