# The Windows program and its release archive: varnok.exe with varnok.chm beside it.
add_executable(varnok WIN32 app/main.cpp)
varnok_add_win32_resources(varnok)
add_dependencies(varnok varnok_help)
target_compile_options(varnok PRIVATE ${VARNOK_WARNINGS})
target_link_libraries(varnok PRIVATE varnok_lib)

install(TARGETS varnok RUNTIME DESTINATION .)
install(FILES ${CMAKE_BINARY_DIR}/varnok.chm DESTINATION .)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/cmake/windows-readme.txt DESTINATION . RENAME readme.txt)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/THIRD-PARTY-NOTICES DESTINATION . RENAME THIRD-PARTY-NOTICES.txt)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(VARNOK_WINDOWS_ARCH win64)
else()
  set(VARNOK_WINDOWS_ARCH win32)
endif()
# The zip (cpack -G ZIP) for those who want no installer, and a setup program
# (cpack -G NSIS): varnok.exe and its help under Program Files, a Start-menu shortcut, an
# uninstaller listed in Apps; /S installs and uninstalls without a question.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME varnok)
set(CPACK_PACKAGE_VENDOR Varnok)
set(CPACK_PACKAGE_FILE_NAME varnok-${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}-${VARNOK_WINDOWS_ARCH})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)  # the debug information stays in the build folder
set(CPACK_PACKAGE_INSTALL_DIRECTORY Varnok)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Varnok)
set(CPACK_PACKAGE_EXECUTABLES varnok Varnok)  # the Start-menu shortcut, with the program's icon
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_PACKAGE_NAME Varnok)
set(CPACK_NSIS_DISPLAY_NAME Varnok)
set(CPACK_NSIS_INSTALLED_ICON_NAME varnok.exe)
set(CPACK_NSIS_MUI_ICON ${CMAKE_CURRENT_SOURCE_DIR}/ui/resources/icon128.ico)
set(CPACK_NSIS_MUI_UNIICON ${CMAKE_CURRENT_SOURCE_DIR}/ui/resources/icon128.ico)
set(CPACK_NSIS_URL_INFO_ABOUT https://varnok.example.org)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
# A 64-bit program is installed by a 64-bit setup program, into the 64-bit Program Files
# and registry; NSIS makes a 32-bit one unless told.
if(VARNOK_WINDOWS_ARCH STREQUAL win64)
  set(CPACK_NSIS_DEFINES "Target amd64-unicode")
else()
  set(CPACK_NSIS_DEFINES "Unicode true")
endif()
include(CPack)
