// The byte layout of a sealed file, shared by the writer and the reader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "zumSealedFile/zumSealedFile.h"

namespace zumSealedFile::layout {

inline constexpr std::string_view kMagic = "VMNMBKUP";
inline constexpr std::string_view kKdfName = "scrypt";
inline constexpr std::string_view kCipherName = "AES-256-GCM";
inline constexpr size_t kSaltBytes = 16;
inline constexpr size_t kNonceBytes = 12;
inline constexpr size_t kCheckBytes = 16;
inline constexpr size_t kKeyBytes = 32;
inline constexpr size_t kTagBytes = 16;

// Whether the parameters are within the reader's bounds.
bool KdfWithinBounds(const KdfParams& params);

// Everything before the ciphertext; it is the cipher's associated data.
std::string EncodeHeader(const KdfParams& params, std::string_view salt, std::string_view nonce,
                         std::string_view check, uint64_t contentBytes);

}  // namespace zumSealedFile::layout
