# What `cmake --install` puts where, and the Debian package CPack builds from
# it: the program and raw2png in bin, the data in share/lumivane/data (where
# the program looks when neither the working folder nor the executable's
# folder has data/), a man page made from --help, the desktop entry and icon.
include(GNUInstallDirs)

set(LUMIVANE_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/lumivane/data)
# The program finds its installed data from where it is (so a package
# unpacked anywhere works) and from the prefix it was built for.
file(RELATIVE_PATH LUMIVANE_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_DATADIR}/lumivane/data)
set_property(SOURCE src/core/data_folder.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  LUMIVANE_INSTALLED_DATA="${CMAKE_INSTALL_FULL_DATADIR}/lumivane/data"
  LUMIVANE_INSTALLED_DATA_FROM_BIN="${LUMIVANE_DATA_FROM_BIN}")

install(TARGETS lumivane raw2png RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY data/ DESTINATION ${LUMIVANE_DATA_DESTINATION} PATTERN init.txt EXCLUDE)

if(UNIX AND NOT CMAKE_CROSSCOMPILING)
  # The man page is --help and --version as help2man lays them out.
  find_program(HELP2MAN help2man)
  option(LUMIVANE_REQUIRE_MANPAGE "Fail the configuration when help2man is missing (packages)" OFF)
  if(HELP2MAN)
    # Compressed, as Debian keeps its man pages.
    set(manpage ${CMAKE_CURRENT_BINARY_DIR}/lumivane.1.gz)
    add_custom_command(OUTPUT ${manpage}
      COMMAND ${HELP2MAN} --no-info --section=1
        "--name=environment mapping with sphere maps" --output=lumivane.1 $<TARGET_FILE:lumivane>
      COMMAND gzip -9nf lumivane.1
      DEPENDS lumivane
      COMMENT "Writing the man page from lumivane --help"
      VERBATIM)
    add_custom_target(manpage ALL DEPENDS ${manpage})
    install(FILES ${manpage} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  elseif(LUMIVANE_REQUIRE_MANPAGE)
    message(FATAL_ERROR "help2man is needed for the man page (apt-get install help2man)")
  else()
    message(STATUS "help2man not found: no man page is made or installed")
  endif()

  set(icon ${CMAKE_CURRENT_BINARY_DIR}/lumivane.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND lumivane-icon ${icon}
    DEPENDS lumivane-icon
    COMMENT "Writing the program's icon"
    VERBATIM)
  add_custom_target(icon ALL DEPENDS ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
  install(FILES packaging/lumivane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()

# cpack -G DEB (scripts/package.sh): one package whose runtime libraries come
# in by dependency. dpkg-shlibdeps finds the linked ones; what SDL loads at run
# time (libGL for GLX on X, libEGL offscreen) and Mesa's drivers behind them
# are named here.
set(CPACK_PACKAGE_NAME lumivane)
set(CPACK_PACKAGE_VENDOR "Lumivane")
set(CPACK_PACKAGE_CONTACT "Lumivane developers <lumivane@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "environment mapping with sphere maps")
set(CPACK_PACKAGE_DESCRIPTION
  "An interactive OpenGL demonstration of environment mapping with sphere maps: a mirror-like object inside a textured cube. It also computes sphere maps itself, per texel through OpenGL or by casting rays on the CPU, and turns skyboxes and panoramas into sphere maps.")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libglx-mesa0, libegl1, libegl-mesa0, libgl1-mesa-dri")
set(CPACK_STRIP_FILES ON)
include(CPack)

# The package's own test (scripts/package.sh --test): the .deb installed into
# a scratch root and run there.
option(LUMIVANE_PACKAGE_TEST "Test the .deb that cpack makes in this build (ctest -L package)" OFF)
if(LUMIVANE_PACKAGE_TEST)
  enable_testing()
  add_test(NAME deb_install_test
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/package/deb_install_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(deb_install_test PROPERTIES LABELS package TIMEOUT 120)
endif()
