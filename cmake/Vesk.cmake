# Helpers shared by every area of the build.

macro(vesk_add_area_if_present dir)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_BINARY_DIR}/${dir})
  endif()
endmacro()

# vesk_add_library(NAME SOURCES ... [LIBS ...])
# A static library for one area, seen by others as vesk::NAME, with src/ on the include path.
function(vesk_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(vesk_${name} STATIC ${ARG_SOURCES})
  add_library(vesk::${name} ALIAS vesk_${name})
  target_include_directories(vesk_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(vesk_${name} PUBLIC ${ARG_LIBS})
endfunction()

# vesk_add_test(NAME SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s])
# A Qt Test executable registered with CTest. Widget tests run on the offscreen platform
# unless the test sets another one itself.
function(vesk_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  # Every test program starts with test texts and defaults installed (tests/support).
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vesk_testservices Qt6::Test ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(env "QT_QPA_PLATFORM=offscreen;VESK_REDUCE_MOTION=1;QT_LOGGING_RULES=qt.qpa.*=false")
  list(APPEND env ${ARG_ENV})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${env}")
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()
