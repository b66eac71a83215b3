# Sanitizer builds (VELMORA_SANITIZE=address,undefined or thread): the checks for every target,
# and the default options every program of the build carries.
if(NOT VELMORA_SANITIZE)
  return()
endif()

add_compile_options(-fsanitize=${VELMORA_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
add_link_options(-fsanitize=${VELMORA_SANITIZE})
if(VELMORA_SANITIZE MATCHES "address")
  # No sized delete in our code: AddressSanitizer's size check on delete is off (see
  # sanitizers/sanitizerDefaults.cpp.in), so the sized form would go unchecked.
  add_compile_options(-fno-sized-deallocation)
endif()
# -O1 and line tables only: the checks and their reports stay as good, and compiling the
# sanitized trees costs far less than at -O2 with full debug information.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-O1 -gline-tables-only)
else()
  add_compile_options(-O1 -g1)
endif()
# clang puts its sanitizer runtime into programs only, which leaves the core library (linked with
# --no-undefined) without it; the shared runtime serves both, found by RPATH. ThreadSanitizer's
# shared runtime crashes before main (its interceptors are called before it has started), so a
# thread build keeps the static one.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND VELMORA_SANITIZE MATCHES "address")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} --print-runtime-dir
                  OUTPUT_VARIABLE sanitizer_runtime_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
  add_link_options(-shared-libsan -Wl,-rpath,${sanitizer_runtime_dir})
endif()

set(VELMORA_LSAN_SUPPRESSIONS ${CMAKE_CURRENT_LIST_DIR}/sanitizers/lsan.supp)
configure_file(${CMAKE_CURRENT_LIST_DIR}/sanitizers/sanitizerDefaults.cpp.in
               ${CMAKE_BINARY_DIR}/generated/sanitizerDefaults.cpp @ONLY)
add_library(velmora_sanitizer_defaults OBJECT ${CMAKE_BINARY_DIR}/generated/sanitizerDefaults.cpp)
target_link_libraries(velmora_sanitizer_defaults PUBLIC ${CMAKE_DL_LIBS})
# Programs export their dlclose, so that it stands in for the C library's in every library.
target_link_options(velmora_sanitizer_defaults INTERFACE -Wl,--export-dynamic-symbol=dlclose)

# Links the default options into every program defined so far (call it after all folders).
function(velmora_add_sanitizer_defaults)
  velmora_collect_targets(targets ${PROJECT_SOURCE_DIR})
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_link_libraries(${target} PRIVATE velmora_sanitizer_defaults)
    endif()
  endforeach()
endfunction()
