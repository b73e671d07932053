#pragma once
// libsodium, made ready once per process before its first use (its
// documented rule); safe from any thread.

namespace bukira {

// Throws when the library cannot be made ready (no source of randomness).
void init_sodium();

}  // namespace bukira
