// SHA-256 of a byte string (FIPS 180-4), for the few places that must keep a
// secret's check value rather than the secret: the administrator password.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest Sha256(const void* data, size_t size);
