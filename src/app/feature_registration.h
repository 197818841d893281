#pragma once

namespace brovan {

// Installs the hooks through which feature areas extend shared engines (the sync
// engine's change appliers and foreign-key resolvers). Called once at start-up,
// before any view exists.
void registerFeatures();

} // namespace brovan
