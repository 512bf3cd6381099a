# Installs the build into a scratch prefix and checks what lands there:
#   cmake -DBUILD_DIR=... -DPREFIX=... -DBINDIR=bin -DDOCDIR=share/doc/velbrin
#         -DREADME=... -DVERSION=... -P install_test.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}")
endif()

file(READ "${README}" original)
file(READ "${PREFIX}/${DOCDIR}/README.md" installed)
if(NOT installed STREQUAL original)
  message(FATAL_ERROR "the installed README differs from ${README}")
endif()

foreach(program velbrin tarnogen)
  set(path "${PREFIX}/${BINDIR}/${program}")
  execute_process(COMMAND "${path}" --version RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "${program} ${VERSION}\n")
    message(FATAL_ERROR "${path} --version: status ${rc}, printed '${out}${err}'")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
