# Build settings: values fixed per build, overridable with -D at configure time.
# They reach the code through one generated header, velmora_settings.h.

# The two V3 check values must equal every peer's values (hex, 4 bytes each).
set(VELMORA_V3_BLOCK_CHECK_HEX "5C21A7E3" CACHE STRING "V3 block check value (hex)")
set(VELMORA_V3_STREAM_CHECK_HEX "D9480B6F" CACHE STRING "V3 stream check value (hex)")
# Key of the encrypted preferences cache; fixed so later versions read what earlier ones stored.
set(VELMORA_KVDB_ENCRYPT_KEY_HEX "8c1f5e0a7b3d49e2a6c4f1d87e2b9a35c0d6e4f2a1b8c7d9e3f5a2b4c6d8e0f1"
    CACHE STRING "encryptKey of the encrypted cache store (hex, 32 bytes)")
set(VELMORA_TARGET_DOMAIN "velmora.example" CACHE STRING "Host name of the product website")
# Identity of this build, sent with every update check.
set(VELMORA_COMMIT_ID "7af897f4" CACHE STRING "Short commit id of this build")
set(VELMORA_RELEASE_DATE "2020-03-14" CACHE STRING "Release date of this build (YYYY-MM-DD)")
# Ed25519 public key (hex, 32 bytes) of the publisher whose signed bundles the self-update installs.
# The private key stays with the publisher; see "Making a release" in README.md.
set(VELMORA_PUBLISHER_PUBLIC_KEY_HEX
    "627e7d9b59353b0c83571bf5961355220dd8c8e9be6fabcdbd6057d188445bfc"
    CACHE STRING "Publisher's Ed25519 public key for update bundles (hex)")
set(VELMORA_ROUTER_ADDR "router.velmora.example:443" CACHE STRING "host:port of the routing service")
# Operator's contact and community links.
set(VELMORA_CONTACT_EMAIL "support@velmora.example" CACHE STRING "Contact e-mail address")
set(VELMORA_TELEGRAM_URL "https://t.me/velmora" CACHE STRING "Telegram channel")
set(VELMORA_TWITTER_URL "https://twitter.com/velmora" CACHE STRING "Twitter account page")
set(VELMORA_MEDIUM_URL "https://medium.com/velmora" CACHE STRING "Publication page on Medium")
set(VELMORA_GITHUB_URL "https://github.com/velmora" CACHE STRING "Organisation page on GitHub")

configure_file(${CMAKE_CURRENT_LIST_DIR}/velmora_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/velmora_settings.h @ONLY)
add_library(velmora_settings INTERFACE)
target_include_directories(velmora_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)
