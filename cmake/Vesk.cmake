# Helpers shared by every area of the build.

macro(vesk_add_area_if_present dir)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_BINARY_DIR}/${dir})
  endif()
endmacro()

# gold (shipped with binutils) links the program and its test programs about three times faster than
# the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=gold VESK_HAS_GOLD)
option(VESK_GOLD "Link with gold" ${VESK_HAS_GOLD})
if(VESK_GOLD)
  add_link_options(-fuse-ld=gold)
  # Release: each function in a section of its own, so that vesk_lay_out_start() can put the
  # functions a start runs side by side.
  add_compile_options($<$<CONFIG:Release>:-ffunction-sections>)
endif()

# A start runs a thousand or so of the program's functions, spread over most of its code; every
# page it touches maps its neighbours too, so the start would hold most of the code in memory.
# In a Release link by gold those functions are laid out together, in the order
# app/startup.order lists them (made by tools/startup-order/profile-start.sh; a function it does
# not name, or names no longer, is laid out as before).
function(vesk_lay_out_start target)
  if(VESK_GOLD)
    set(order ${CMAKE_SOURCE_DIR}/app/startup.order)
    target_link_options(${target} PRIVATE $<$<CONFIG:Release>:LINKER:--section-ordering-file,${order}>)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${order})
  endif()
endfunction()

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

# The headers every test program reads on top of those: Qt Test's own core (not its GUI parts,
# which depend on the Qt modules a test links) and networking. Not the application headers:
# each defines qApp as its own class, which must stay the one the test's source includes.
set(VESK_TEST_PCH_HEADERS ${VESK_PCH_HEADERS}
  <QtCore/QDir> <QtCore/QFile> <QtCore/QTemporaryDir> <QtCore/QEventLoop>
  <QtWidgets/QPushButton> <QtWidgets/QTextEdit>
  <QtNetwork/QNetworkAccessManager> <QtNetwork/QNetworkReply> <QtNetwork/QTcpServer>
  <QtNetwork/QTcpSocket>
  <QtTest/qtestcase.h> <QtTest/qtestdata.h> <QtTest/qsignalspy.h>
  <QCoroNetworkReply>)

# vesk_add_pch(TARGET HEADERS ... MODULES ...): a target whose precompiled header the others
# reuse. It takes only the include folders of the modules it reads (not their definitions), so
# every library and test, with whatever Qt modules it links, can use it.
function(vesk_add_pch target)
  cmake_parse_arguments(ARG "" "" "HEADERS;MODULES" ${ARGN})
  set(source ${CMAKE_BINARY_DIR}/${target}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Compiles a shared precompiled header.\n")
  endif()
  add_library(${target} OBJECT ${source})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
  foreach(dep IN LISTS ARG_MODULES)
    target_include_directories(${target} SYSTEM PRIVATE $<TARGET_PROPERTY:${dep},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  # Qt's own definition for optimised builds, which every user of Qt Core has.
  target_compile_definitions(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG>)
  target_precompile_headers(${target} PRIVATE ${ARG_HEADERS})
endfunction()

# The precompiled headers of the libraries (vesk_pch) and of the test programs, benchmarks and
# tools (vesk_test_pch).
function(vesk_add_pch_target)
  if(NOT VESK_PCH)
    return()
  endif()
  vesk_add_pch(vesk_pch HEADERS ${VESK_PCH_HEADERS} MODULES Qt6::Core Qt6::Gui Qt6::Widgets QCoro6::Core)
  vesk_add_pch(vesk_test_pch HEADERS ${VESK_TEST_PCH_HEADERS}
    MODULES Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::Test QCoro6::Core QCoro6::Network)
  target_compile_options(vesk_test_pch PRIVATE ${VESK_TEST_COMPILE_OPTIONS})
endfunction()

# Unity builds compile each area's sources in batches: CI builds every file once, and a batch
# reads the shared headers and emits their inline code once. Off for developers, whose edits
# then recompile a single file.
option(VESK_UNITY_BUILD "Compile each area's sources in batches" OFF)
set(VESK_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of a unity build")
# Sources that do not compile in a batch with the others of their area (a file-local helper of
# the same name, or a name that an earlier source's namespace would take over): each compiles
# on its own. scripts/build.sh builds file by file when a batch still fails.
set(VESK_UNITY_SKIP
  src/books/ui/BookDetailView.cpp
  src/books/ui/CameraPicker.cpp
  src/books/ui/CoverChanger.cpp
  src/books/ui/CreateBookSheet.cpp
  src/home/ui/HomeDashboard.cpp
  src/platform/PushChannel.cpp
  src/profile/ui/ProfileView.cpp
  src/push/ui/PushQuizView.cpp
  src/push/ui/QuizRounds.cpp
  src/reader/ui/PageReaderView.cpp
  src/reader/ui/ReadingTextView.cpp
  src/reader/ui/WordLookupSheet.cpp
  src/training/ui/RecallStepView.cpp
  src/ui/AnswerOption.cpp
  src/ui/GameGate.cpp
  src/ui/GameResultView.cpp
  src/words/ui/SearchView.cpp
)
list(TRANSFORM VESK_UNITY_SKIP PREPEND ${CMAKE_SOURCE_DIR}/)

# vesk_unity_build(TARGET): batches TARGET's sources when unity builds are on.
function(vesk_unity_build target)
  if(VESK_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VESK_UNITY_BATCH_SIZE})
    set_source_files_properties(${VESK_UNITY_SKIP} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    # A batch includes its sources, so GCC takes their file-local types for a header's and
    # warns of every coroutine frame that holds one.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

function(vesk_use_pch target)
  if(VESK_PCH AND TARGET vesk_pch)
    target_precompile_headers(${target} REUSE_FROM vesk_pch)
  endif()
endfunction()

# Settings of the test programs and what only they use (the fake back end, the benchmarks, the
# tools): $VESK_TEST_COMPILE_OPTIONS, and the test programs' precompiled header.
function(vesk_test_target target)
  target_compile_options(${target} PRIVATE ${VESK_TEST_COMPILE_OPTIONS})
  if(NOT (VESK_PCH AND TARGET vesk_test_pch))
    return()
  endif()
  target_precompile_headers(${target} REUSE_FROM vesk_test_pch)
  # Qt Test's header reads these folders (for QFINDTESTDATA, which no test uses); left defined,
  # they would differ from the precompiled header and make the compiler pass it over.
  target_compile_options(${target} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
  # A target whose listed headers declare no meta-object has its moc output in its own sources
  # (or none): its collected moc file is empty and not worth loading the precompiled header for.
  get_target_property(sources ${target} SOURCES)
  get_target_property(automoc ${target} AUTOMOC)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(moc_headers FALSE)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.h$")
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir})
      file(STRINGS ${source} meta REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
      if(meta)
        set(moc_headers TRUE)
      endif()
    endif()
  endforeach()
  if(automoc AND NOT moc_headers)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
      TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

# vesk_test_target for every executable and library defined in DIR and the folders below it.
function(vesk_test_targets_in dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY")
      vesk_test_target(${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    vesk_test_targets_in(${subdir})
  endforeach()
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
  vesk_unity_build(vesk_${name})
endfunction()

# vesk_add_test(NAME SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s])
# A Qt Test executable registered with CTest. Widget tests run on the offscreen platform
# unless the test sets another one itself.
function(vesk_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  # Every test program starts with test texts installed and test defaults made (tests/support).
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vesk_testservices Qt6::Test ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  vesk_test_target(${name})
  vesk_needs_modules(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # The sanitizers' checks make a test several times slower (the linearity checks on long
  # texts most of all): on a busy two-core machine it still ends within its time.
  if(VESK_SANITIZE)
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 2")
  endif()
  # A test function still running 20 s before the program's CTest timeout (a hang early in the
  # run) prints every thread's stack (Qt Test's watchdog) before CTest stops the program.
  math(EXPR function_ms "(${ARG_TIMEOUT} - 20) * 1000")
  set(env "QT_QPA_PLATFORM=offscreen;VESK_REDUCE_MOTION=1;QT_LOGGING_RULES=qt.qpa.*=false;QTEST_FUNCTION_TIMEOUT=${function_ms}")
  list(APPEND env ${ARG_ENV})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${env}")
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# Modules: parts of the program loaded at their first use (platform::ModuleLoader), so that the
# program starts without their libraries. Built beside the program (the build tree's app/) and
# installed into lib/vesk/; VESK_MODULES_FROM_PROGRAM is that folder seen from the program's.
include(GNUInstallDirs)
set(VESK_MODULE_BUILD_DIR ${CMAKE_BINARY_DIR}/app)
set(VESK_MODULE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/vesk)
file(RELATIVE_PATH VESK_MODULES_FROM_PROGRAM
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${VESK_MODULE_INSTALL_DIR})
set_property(GLOBAL PROPERTY VESK_MODULES "")

# vesk_add_module(NAME SOURCES ... [LIBS ...]): the module "vesk-NAME.so" (target
# vesk_NAME_module). It links Qt and outside libraries only, never an area's library: those hold
# the program's single objects (the theme, the texts), which a second copy would split.
function(vesk_add_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(target vesk_${name}_module)
  add_library(${target} MODULE ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME vesk-${name}
    LIBRARY_OUTPUT_DIRECTORY ${VESK_MODULE_BUILD_DIR}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  # Everything it uses comes from its own libraries, nothing from the program that loads it.
  if(NOT VESK_SANITIZE)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  install(TARGETS ${target} LIBRARY DESTINATION ${VESK_MODULE_INSTALL_DIR})
  set_property(GLOBAL APPEND PROPERTY VESK_MODULES ${target})
endfunction()

# Makes TARGET build every module first (the program, and the tests and tools that load them).
function(vesk_needs_modules target)
  get_property(modules GLOBAL PROPERTY VESK_MODULES)
  if(modules)
    add_dependencies(${target} ${modules})
  endif()
endfunction()

# Puts every module beside TARGET's program (links to the built ones), where the program finds its
# own: a benchmark that runs the program's start then loads them as the program does.
function(vesk_modules_beside target)
  vesk_needs_modules(${target})
  get_property(modules GLOBAL PROPERTY VESK_MODULES)
  foreach(module ${modules})
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:${module}>
              $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_NAME:${module}>
      VERBATIM)
  endforeach()
endfunction()
