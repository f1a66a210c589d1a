# One static library per subsystem folder; sources are picked up by glob so
# that adding a unit needs no edit here.
function(holter_subsystem name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  file(GLOB _qrc CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.qrc)
  if(NOT _sources)
    return()
  endif()
  # A subsystem folder with no units yet has no target to link.
  set(_deps)
  foreach(dep ${ARG_DEPS})
    if(NOT dep MATCHES "^holter_" OR TARGET ${dep})
      list(APPEND _deps ${dep})
    endif()
  endforeach()
  add_library(${name} STATIC ${_sources} ${_qrc})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${_deps})
  set_property(GLOBAL APPEND PROPERTY HOLTER_LIBRARIES ${name})
endfunction()

# A test executable per subsystem folder under tests/.
function(holter_tests name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  foreach(dep ${ARG_DEPS})
    if(dep MATCHES "^holter_" AND NOT TARGET ${dep})
      return()
    endif()
  endforeach()
  add_executable(${name} ${_sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_dependencies(${name} holter_locale)
  target_compile_definitions(${name} PRIVATE
    HOLTER_TEST_LOCALE_DIR="${HOLTER_LOCALE_DIR}"
    HOLTER_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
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
