# The web page as part of the native build, when Debian's emscripten is
# here: a build of its own in ${CMAKE_BINARY_DIR}/web-build (it runs this
# build's mkfontrom and mkdemo), the page's four files copied to
# ${CMAKE_BINARY_DIR}/web, where `tvmag site` finds them, and installed to
# share/tviewtm/web.
find_program(TVIEWTM_EMCMAKE emcmake)
find_program(TVIEWTM_EMXX em++)
# (Not in a sanitizer build: the page has no host code to check.)
if(TVIEWTM_EMCMAKE AND TVIEWTM_EMXX AND NOT TVIEWTM_SANITIZE)
  set(web_default ON)
else()
  set(web_default OFF)
endif()
option(TVIEWTM_WEB "Build the web page with emscripten as part of the build" ${web_default})
if(NOT TVIEWTM_WEB)
  return()
endif()
if(NOT TVIEWTM_EMCMAKE OR NOT TVIEWTM_EMXX)
  message(FATAL_ERROR "TVIEWTM_WEB needs emscripten (emcmake, em++): apt-get install emscripten, or -DTVIEWTM_WEB=OFF")
endif()
include(ExternalProject)
# Debian's emscripten optimizer finds acorn through NODE_PATH.
set(web_env ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
# Under make the page's build joins this build's job slots ($(MAKE) marks the
# rule for the jobserver); other generators build it on their own.
if(CMAKE_GENERATOR MATCHES "Makefiles")
  set(web_build ${web_env} $(MAKE) -C <BINARY_DIR> site)
else()
  set(web_build ${web_env} ${CMAKE_COMMAND} --build <BINARY_DIR> --target site)
endif()
set(WEB_FILES index.html front.js tviewtm.js tviewtm.wasm)
set(WEB_OUT ${CMAKE_BINARY_DIR}/web)
set(web_copy)
foreach(f ${WEB_FILES})
  list(APPEND web_copy COMMAND ${CMAKE_COMMAND} -E copy_if_different <BINARY_DIR>/site/${f} ${WEB_OUT}/${f})
endforeach()
ExternalProject_Add(web_page
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/web-build
  CONFIGURE_COMMAND ${web_env} ${TVIEWTM_EMCMAKE} ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR>
                    -DCMAKE_BUILD_TYPE=MinSizeRel "-DCMAKE_CXX_FLAGS_MINSIZEREL=-Oz -DNDEBUG"
                    -DTVIEWTM_HOST_TOOLS=${CMAKE_BINARY_DIR}
  BUILD_COMMAND ${web_build}
  INSTALL_COMMAND ${CMAKE_COMMAND} -E make_directory ${WEB_OUT} ${web_copy}
  BUILD_ALWAYS ON
  USES_TERMINAL_BUILD ON
  DEPENDS mkfontrom mkdemo)
list(TRANSFORM WEB_FILES PREPEND ${WEB_OUT}/)
install(FILES ${WEB_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/tviewtm/web)
