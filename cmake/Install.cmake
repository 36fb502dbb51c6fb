# Installing and packaging: the programs in bin/ (the radio's media bridge beside the radio),
# desktop entries and icons for the radio and the check tool, and a Debian package (cpack -G
# DEB, or scripts/package) whose dependencies are the runtime packages the programs link
# (dpkg-shlibdeps).
include(GNUInstallDirs)

foreach(program IN ITEMS tessaro tessarodiag tessaro-phone tessaro-phone-all tessaro-mpris)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()

set(tessaro_desktop ${CMAKE_SOURCE_DIR}/resources/desktop)
foreach(app IN ITEMS tessaro tessarodiag)
    install(FILES ${tessaro_desktop}/${app}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    foreach(size IN ITEMS 16 24 32 48 64 128 256)
        install(FILES ${tessaro_desktop}/icons/${app}-${size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${app}.png)
    endforeach()
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME tessaro)
set(CPACK_PACKAGE_VENDOR "Tessaro")
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "FM radio of a touch-screen phone, on a simulated phone or a real tuner")
set(CPACK_PACKAGE_CONTACT "Tessaro developers <tessaro@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The radio's "Tahoma" comes from fonts-wine; DejaVu Sans is its fallback.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wine, fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
