# Fails when a file of the core library includes a Qt header: the core must build and run without Qt.
file(GLOB_RECURSE sources
    ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp
    ${ROOT}/keywords/*.h ${ROOT}/keywords/*.cpp
    ${ROOT}/editor/*.h ${ROOT}/editor/*.cpp
    ${ROOT}/highlight/*.h ${ROOT}/highlight/*.cpp
    ${ROOT}/lint/*.h ${ROOT}/lint/*.cpp
    ${ROOT}/keyeditor/*.h ${ROOT}/keyeditor/*.cpp
    ${ROOT}/output/*.h ${ROOT}/output/*.cpp)
set(offenders "")
foreach(source IN LISTS sources)
    file(STRINGS ${source} hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]|qt)")
    if(hits)
        list(APPEND offenders "${source}: ${hits}")
    endif()
endforeach()
if(offenders)
    message(FATAL_ERROR "Qt headers in the core:\n${offenders}")
endif()
list(LENGTH sources count)
message(STATUS "${count} core files, none includes Qt")
