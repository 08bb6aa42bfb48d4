# Install rules and the Debian package (CPack, DEB). tools/package drives it:
# it configures a release build with TESVINE_PACKAGE_KIND=deb, builds it and runs cpack.

include(GNUInstallDirs)

set(TESVINE_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging/linux)
set(tesvine_app_id com.tesvine.app)

# Debian wants 0755 directories whatever the builder's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS tesvine RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Where the shell looks for it, relative to its own folder (platform/gtk/web_view/web_process_module).
install(TARGETS tesvine_web_process LIBRARY DESTINATION lib/tesvine/web-process
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${TESVINE_PACKAGING_DIR}/${tesvine_app_id}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

configure_file(${TESVINE_PACKAGING_DIR}/${tesvine_app_id}.metainfo.xml
               ${PROJECT_BINARY_DIR}/packaging/${tesvine_app_id}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${tesvine_app_id}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Every size the artwork is drawn at (tools/make-icons), under the theme's name for it.
foreach(icon IN ITEMS "32x32.png:32x32" "128x128.png:128x128" "128x128@2x.png:256x256")
  string(REPLACE ":" ";" icon "${icon}")
  list(GET icon 0 file)
  list(GET icon 1 size)
  install(FILES ${PROJECT_SOURCE_DIR}/icons/${file}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps
          RENAME ${tesvine_app_id}.png)
endforeach()

# Debian's documentation files: the copyright and a compressed changelog.
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/tesvine)
set(changelog_gz ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND gzip -9n -c ${TESVINE_PACKAGING_DIR}/changelog > ${changelog_gz}
  DEPENDS ${TESVINE_PACKAGING_DIR}/changelog
  COMMENT "Compressing the package changelog")
add_custom_target(tesvine_package_changelog ALL DEPENDS ${changelog_gz})
install(FILES ${changelog_gz} DESTINATION ${doc_dir})
install(FILES ${TESVINE_PACKAGING_DIR}/copyright DESTINATION ${doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tesvine)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Tesvine)
set(CPACK_PACKAGE_CONTACT "Tesvine <packages@tesvine.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client of the Tesvine service")
set(CPACK_PACKAGE_DESCRIPTION
    "Tesvine opens the Tesvine service in a window of its own, with a bridge\n\
that lets the service ask for its window, the screens, menus and the\n\
user's folders within a fixed set of permissions.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://app.tesvine.com/")
# The web processes run in the engine's sandbox, whose two helpers the shell itself looks
# for; dpkg-shlibdeps adds the libraries.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "bubblewrap, xdg-dbus-proxy")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)

set(TESVINE_DEB_FILE ${PROJECT_BINARY_DIR}/tesvine_${PROJECT_VERSION}_amd64.deb)
