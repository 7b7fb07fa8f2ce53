#pragma once
// The engine's lifetime. It starts itself before the program's own globals are made and
// shuts down after they are gone, so a program calls neither function; both are there for
// a program that wants to restart the engine from its defaults.

namespace varnelo {

// Settings to their defaults, the dither clamp table, the format registries in their order.
// A call while the engine runs does nothing.
void InitPGraphic();
// Frees the format objects and empties the registries. A call while the engine is down
// does nothing; InitPGraphic starts it again.
void DonePGraphic();

}  // namespace varnelo
