# Fails when the editor's core reaches above its room: a library it links that carries Qt Widgets
# or a windowed platform room, or a source under Editor/ that includes a view, a service or a
# Qt Widgets header.
#   cmake -DLINK_CLOSURE=<libraries> -DEDITOR_DIR=<Sources/OrriloApp/Editor>
#         -DWIDGETS_HEADERS=<QtWidgets include folder> -P EditorCoreBoundary.cmake
cmake_minimum_required(VERSION 3.25)

set(failures "")

foreach(library IN LISTS LINK_CLOSURE)
  if(library MATCHES "Widgets|OrriloAppCore|OrriloPlatformDesktop|OrriloPlatformWindows|OrriloSupport")
    string(APPEND failures "the core links ${library}\n")
  endif()
endforeach()

file(GLOB widgetHeaders RELATIVE "${WIDGETS_HEADERS}" "${WIDGETS_HEADERS}/Q*")
list(FILTER widgetHeaders EXCLUDE REGEX "\\.h$")
if(NOT widgetHeaders)
  string(APPEND failures "no Qt Widgets headers in ${WIDGETS_HEADERS}\n")
endif()

file(GLOB_RECURSE sources "${EDITOR_DIR}/*.h" "${EDITOR_DIR}/*.cpp")
if(NOT sources)
  string(APPEND failures "no sources in ${EDITOR_DIR}\n")
endif()
# Below the core are Qt Gui, the app's plain models and the platform rooms without widgets.
set(allowedProject "^(Editor|Models|OrriloPlatform/(Files|Storage|Imaging|Runtime))/")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include")
  file(RELATIVE_PATH shown "${EDITOR_DIR}/.." "${source}")
  foreach(line IN LISTS includes)
    if(line MATCHES "\"([^\"]+)\"")
      set(header "${CMAKE_MATCH_1}")
      if(NOT header MATCHES "${allowedProject}")
        string(APPEND failures "${shown} includes \"${header}\"\n")
      endif()
    elseif(line MATCHES "<([^>]+)>")
      set(header "${CMAKE_MATCH_1}")
      if(header MATCHES "^QtWidgets" OR header IN_LIST widgetHeaders)
        string(APPEND failures "${shown} includes <${header}>\n")
      endif()
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "The editor core reaches above its room:\n${failures}")
endif()
message(STATUS "The editor core links and includes nothing above its room (${LINK_CLOSURE})")
