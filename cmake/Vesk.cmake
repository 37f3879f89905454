# Helpers shared by every area of the build.

macro(vesk_add_area_if_present dir)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_BINARY_DIR}/${dir})
  endif()
endmacro()

# Precompiled Qt headers, built once and reused by every library and test. Off by default when
# a compiler launcher (ccache) is in use, which caches those builds better by itself.
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(VESK_PCH_DEFAULT OFF)
else()
  set(VESK_PCH_DEFAULT ON)
endif()
option(VESK_PCH "Precompile the Qt headers every area includes" ${VESK_PCH_DEFAULT})
set(VESK_PCH_HEADERS
  <functional> <memory> <optional> <vector> <algorithm>
  <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QList> <QtCore/QHash>
  <QtCore/QVariant> <QtCore/QPointer> <QtCore/QTimer> <QtCore/QDateTime> <QtCore/QUrl>
  <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QJsonDocument>
  <QtGui/QPainter> <QtGui/QPainterPath> <QtGui/QColor> <QtGui/QFont> <QtGui/QPixmap> <QtGui/QImage>
  <QtWidgets/QWidget> <QtWidgets/QLabel> <QtWidgets/QBoxLayout> <QtWidgets/QAbstractButton>
  <QtWidgets/QScrollArea> <QtWidgets/QLineEdit>
  <QCoroTask>)

# The target whose precompiled header the others reuse. It takes only the include folders of
# the Qt modules it reads (not their definitions), so every library and test, with whatever Qt
# modules it links, can use it.
function(vesk_add_pch_target)
  if(NOT VESK_PCH)
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/vesk_pch.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Compiles the shared precompiled header.\n")
  endif()
  add_library(vesk_pch OBJECT ${source})
  set_target_properties(vesk_pch PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
  foreach(dep Qt6::Core Qt6::Gui Qt6::Widgets QCoro6::Core)
    target_include_directories(vesk_pch SYSTEM PRIVATE $<TARGET_PROPERTY:${dep},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  # Qt's own definition for optimised builds, which every user of Qt Core has.
  target_compile_definitions(vesk_pch PRIVATE $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG>)
  target_precompile_headers(vesk_pch PRIVATE ${VESK_PCH_HEADERS})
endfunction()

function(vesk_use_pch target)
  if(VESK_PCH AND TARGET vesk_pch)
    target_precompile_headers(${target} REUSE_FROM vesk_pch)
  endif()
endfunction()

# vesk_add_library(NAME SOURCES ... [LIBS ...])
# A static library for one area, seen by others as vesk::NAME, with src/ on the include path.
function(vesk_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(vesk_${name} STATIC ${ARG_SOURCES})
  add_library(vesk::${name} ALIAS vesk_${name})
  target_include_directories(vesk_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(vesk_${name} PUBLIC ${ARG_LIBS})
  vesk_use_pch(vesk_${name})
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
  vesk_use_pch(${name})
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
