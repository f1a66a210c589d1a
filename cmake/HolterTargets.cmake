# One static library per subsystem folder. Sources are picked up by glob so
# that adding a unit needs no edit here; the glob does not look into
# subfolders: each subfolder (processing/ui, platform/draw, ...) is a target
# of its own, declared in src/CMakeLists.txt with its own layer's Qt module.
# A declared folder must hold sources, and every holter_* dependency must be
# a library declared before it: a typo or a missing folder stops CMake
# instead of dropping the dependency or the tests silently.
function(holter_subsystem name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  file(GLOB _qrc CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.qrc)
  if(NOT _sources)
    message(FATAL_ERROR "${name}: no sources in ${CMAKE_CURRENT_SOURCE_DIR}/${folder}; "
                        "declare a library only for a folder that holds units")
  endif()
  holter_check_deps(${name} ${ARG_DEPS})
  add_library(${name} STATIC ${_sources} ${_qrc})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY HOLTER_LIBRARIES ${name})
endfunction()

# Stops CMake at a holter_* dependency that names no declared library.
function(holter_check_deps name)
  foreach(dep ${ARGN})
    if(dep MATCHES "^holter_" AND NOT TARGET ${dep})
      message(FATAL_ERROR "${name}: unknown dependency ${dep} (not a declared library, "
                          "or declared after ${name})")
    endif()
  endforeach()
endfunction()

# A test executable per subsystem folder under tests/; like the libraries,
# its folder must hold tests and its libraries must exist. Every test binary
# links the test-support library (tests/support/, declared first).
function(holter_tests name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT _sources)
    message(FATAL_ERROR "${name}: no tests in ${CMAKE_CURRENT_SOURCE_DIR}/${folder}")
  endif()
  holter_check_deps(${name} ${ARG_DEPS})
  add_executable(${name} ${_sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} holter_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  add_dependencies(${name} holter_locale)
  target_compile_definitions(${name} PRIVATE
    HOLTER_TEST_LOCALE_DIR="${HOLTER_LOCALE_DIR}"
    HOLTER_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  # Labelled with their program, so `ctest -L` runs one program's tests,
  # each in a process of its own.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen LABELS ${name})
endfunction()

# Builds tests/support/studyFixture.cpp into `target`: the processed study
# database the window and workflow tests copy, cached in the build tree under
# a key made from the libraries that process it and the fixture's sources
# (cmake/fixtureKey.cmake), so that a change to processing builds it anew.
function(holter_study_fixture target)
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_fixtureKey)
  set(_inputs
    $<TARGET_FILE:holter_processing> $<TARGET_FILE:holter_model> $<TARGET_FILE:holter_platform>
    ${PROJECT_SOURCE_DIR}/tests/support/studyFixture.cpp ${PROJECT_SOURCE_DIR}/tests/support/studyFixture.h
    ${PROJECT_SOURCE_DIR}/tests/support/syntheticEcg.h)
  add_custom_command(OUTPUT ${_dir}/fixtureKey.stamp
    BYPRODUCTS ${_dir}/fixtureKey.h
    COMMAND ${CMAKE_COMMAND} -DHEADER=${_dir}/fixtureKey.h -DSTAMP=${_dir}/fixtureKey.stamp
            "-DINPUTS=${_inputs}" -P ${PROJECT_SOURCE_DIR}/cmake/fixtureKey.cmake
    DEPENDS holter_processing holter_model holter_platform ${_inputs} ${PROJECT_SOURCE_DIR}/cmake/fixtureKey.cmake
    COMMENT "Key of the test studies' cache"
    VERBATIM)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/studyFixture.cpp ${_dir}/fixtureKey.stamp)
  target_include_directories(${target} PRIVATE ${_dir})
  target_compile_definitions(${target} PRIVATE HOLTER_FIXTURE_DIR="${CMAKE_BINARY_DIR}/fixtures")
endfunction()

# Compiles every <lang>/<domain>.po below src_dir into
# out_dir/<lang>/LC_MESSAGES/<domain>.mo, checked by msgfmt -c.
function(holter_catalogs target src_dir out_dir)
  find_program(MSGFMT msgfmt REQUIRED)
  file(GLOB _po CONFIGURE_DEPENDS ${src_dir}/*/*.po)
  set(_outputs)
  foreach(po ${_po})
    get_filename_component(_domain ${po} NAME_WE)
    get_filename_component(_langdir ${po} DIRECTORY)
    get_filename_component(_lang ${_langdir} NAME)
    set(_mo ${out_dir}/${_lang}/LC_MESSAGES/${_domain}.mo)
    add_custom_command(OUTPUT ${_mo}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}/${_lang}/LC_MESSAGES
      COMMAND ${MSGFMT} -c -o ${_mo} ${po}
      DEPENDS ${po}
      COMMENT "msgfmt ${_lang}/${_domain}")
    list(APPEND _outputs ${_mo})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${_outputs})
endfunction()
