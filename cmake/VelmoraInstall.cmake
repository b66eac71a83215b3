# What `cmake --install` lays out, and the Debian package CPack builds from it.
#
#   bin/velmora-node-manager, bin/velmora          the program and the command-line client
#   lib/libvelmora_core.so                         the core behind its exported table
#   lib/velmora/libvelmora*View.so                 web view modules, loaded on first use
#   lib/velmora/libvelmoraVideoPlayer.so           the how-to video's module, loaded on first use
#   lib/velmora/libvelmoraUpdateTransfer.so        the update download's module, loaded on first use
#   lib/velmora/velmora-update-check               the program the window runs its update checks in
#   share/man/man1/velmora.1.gz                    the command-line client's manual page
#   share/bash-completion/completions/velmora      its bash completion
#   share/applications, share/metainfo, share/icons/hicolor/scalable/apps
#
# bin/ and lib/ sit as in the self-update bundle, so one RPATH serves both.
set(VELMORA_APPSTREAM_ID "example.velmora.NodeManager" CACHE STRING
    "AppStream component id (reverse domain name)")
set(velmora_linux_dir ${PROJECT_SOURCE_DIR}/resources/linux)

foreach(program velmora-node-manager velmora)
  if(TARGET ${program})
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
    install(TARGETS ${program} RUNTIME DESTINATION bin)
  endif()
endforeach()
if(TARGET velmora)
  install(FILES ${CMAKE_BINARY_DIR}/core/velmora.1.gz DESTINATION share/man/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/core/cli/velmora-completion.bash
          DESTINATION share/bash-completion/completions RENAME velmora)
endif()
if(TARGET velmora_core)
  install(TARGETS velmora_core LIBRARY DESTINATION lib)
endif()
foreach(module velmoraWebView velmoraReleaseNotesView velmoraVideoPlayer velmoraUpdateTransfer)
  if(TARGET ${module})
    install(TARGETS ${module} LIBRARY DESTINATION lib/velmora)
  endif()
endforeach()
if(TARGET velmora-update-check)
  # Installed in lib/velmora/, and in the self-update bundle's bin/ beside the program.
  set_target_properties(velmora-update-check PROPERTIES INSTALL_RPATH "$ORIGIN/..:$ORIGIN/../lib")
  install(TARGETS velmora-update-check RUNTIME DESTINATION lib/velmora)
endif()

if(TARGET velmora-node-manager)
  install(FILES ${velmora_linux_dir}/velmora-node-manager.desktop DESTINATION share/applications)
  configure_file(${velmora_linux_dir}/velmora-node-manager.metainfo.xml.in
                 ${CMAKE_BINARY_DIR}/generated/${VELMORA_APPSTREAM_ID}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/generated/${VELMORA_APPSTREAM_ID}.metainfo.xml
          DESTINATION share/metainfo)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/AppIcon.svg
          DESTINATION share/icons/hicolor/scalable/apps RENAME velmora-node-manager.svg)
endif()

# "installed" builds what the rules above install and nothing else (no tests), for a build tree
# that only packages.
add_custom_target(installed)
foreach(target velmora-node-manager velmora velmoraManPage velmora_core velmoraWebView
               velmoraReleaseNotesView velmoraVideoPlayer velmoraUpdateTransfer velmora-update-check)
  if(TARGET ${target})
    add_dependencies(installed ${target})
  endif()
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora-node-manager)
set(CPACK_PACKAGE_VENDOR Velmora)
set(CPACK_PACKAGE_CONTACT "${VELMORA_CONTACT_EMAIL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Create and manage your own VPN server")
set(CPACK_PACKAGE_DESCRIPTION
    "Turns a rented virtual server into a VPN server of your own and manages its nodes, with a desktop program and the command-line client velmora.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://${VELMORA_TARGET_DOMAIN}/")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
# Run-time dependencies are read from the installed binaries by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The core opens libcurl on its first HTTPS request (7.87 for the certificate-cache option),
# libsecret on its first keychain call (0.19 for the binary item calls), libssh on its first
# install over SSH (0.8.4 for the host-key fingerprint call) and libzip on the first archive it
# unpacks (1.2 for zip_file_get_error), and the window opens libqrencode for its first QR code,
# so no binary names them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libcurl4 (>= 7.87.0), libsecret-1-0 (>= 0.19), libssh-4 (>= 0.8.4), libzip4 (>= 1.2), libqrencode4 (>= 3.2)")
# Loaded at run time, so no binary names them: the font, the video's decoders, the keyring.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-inter, gstreamer1.0-plugins-good, gstreamer1.0-libav, gnome-keyring")
set(CPACK_STRIP_FILES ON)
include(CPack)
